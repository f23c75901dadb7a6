#include "ui/InfoMessage.h"

#include "ui/ProgramMessage.h"

#include <QApplication>

namespace vantrel::tracks {

platform::MessageAnswer ShowInfoMessage(const QString& prompt, bool ask, QWidget* parent) {
    if (!parent) {
        parent = QApplication::activeWindow();
    }
    // A question shows the question mark, a statement the information sign.
    return AskProgramMessage(
        parent, prompt, ask ? platform::MessageIcon::Question : platform::MessageIcon::Information,
        ask ? platform::MessageButtons::YesNo : platform::MessageButtons::Ok);
}

} // namespace vantrel::tracks
