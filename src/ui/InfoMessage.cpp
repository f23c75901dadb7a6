#include "ui/InfoMessage.h"

#include "ui/ProgramMessage.h"

#include <QApplication>

namespace vantrel::tracks {

platform::MessageAnswer ShowInfoMessage(const QString& prompt, bool ask, QWidget* parent) {
    if (!parent) {
        parent = QApplication::activeWindow();
    }
    return AskProgramMessage(parent, prompt, platform::MessageIcon::Information,
                             ask ? platform::MessageButtons::YesNo : platform::MessageButtons::Ok);
}

} // namespace vantrel::tracks
