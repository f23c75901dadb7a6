#pragma once

#include "platform/MessageBoxes.h"

#include <QString>

class QWidget;

namespace vantrel::tracks {

// A message box of the program: titled with the product title and laid out in
// the reading direction of the loaded translation. `title` replaces the
// product title for the few boxes that show another.
platform::MessageRequest ProgramMessage(const QString& text, platform::MessageIcon icon,
                                        platform::MessageButtons buttons,
                                        const QString& title = QString());

// Shows ProgramMessage(...) over `owner` and returns the pressed button.
platform::MessageAnswer AskProgramMessage(QWidget* owner, const QString& text,
                                          platform::MessageIcon icon,
                                          platform::MessageButtons buttons,
                                          const QString& title = QString());

} // namespace vantrel::tracks
