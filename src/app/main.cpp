#include "app/ProgramArguments.h"
#include "app/ProgramEntry.h"
#include "platform/ProcessEnd.h"

#include <QApplication>

int main(int argc, char** argv) {
    int status = 0;
    {
        const QApplication application(argc, argv);
        // After QApplication has taken out its own options (-platform, ...).
        status = vantrel::app::RunProgram(vantrel::app::RawArguments(argc, argv));
    }
    vantrel::platform::EndProcess(status);
}
