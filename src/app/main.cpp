#include "app/ProgramEntry.h"
#include "platform/ProcessEnd.h"

#include <QApplication>

int main(int argc, char** argv) {
    int status = 0;
    {
        QApplication application(argc, argv);
        status = vantrel::app::RunProgram(application);
    }
    vantrel::platform::EndProcess(status);
}
