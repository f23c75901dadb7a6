/*
 * Builds the program's message requests and hands them to the platform's message box. The
 * right-to-left flag is read when each request is built, so a box follows the flag as it stands at
 * that moment, which a complete translation load may have set.
 */
#include "ui/ProgramMessage.h"

#include "platform/Identity.h"
#include "tracks/ProgramState.h"

namespace vantrel::tracks {

platform::MessageRequest ProgramMessage(const QString& text, platform::MessageIcon icon,
                                        platform::MessageButtons buttons, const QString& title) {
    platform::MessageRequest request;
    // An empty title always means the product title, so no box can be shown without one.
    request.title = title.isEmpty() ? platform::kProductTitle : title;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.rightToLeft = programFlags().RightToLeft;
    return request;
}

platform::MessageAnswer AskProgramMessage(QWidget* owner, const QString& text,
                                          platform::MessageIcon icon,
                                          platform::MessageButtons buttons, const QString& title) {
    return platform::showMessage(owner, ProgramMessage(text, icon, buttons, title));
}

} // namespace vantrel::tracks
