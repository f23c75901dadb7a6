#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel::cli {

// Text from outside (tags, file names, messages that quote them) as it may
// reach a terminal: every control character is shown as an escape, so that a
// title holding ESC sequences cannot clear or recolour the terminal or write
// its clipboard, and a field stays on its line. A zero, CR, LF and tab show
// as \0 \r \n \t, a backslash as itself, any other control as \xHH (C0, DEL)
// or \u00HH (C1).
QString terminalText(const QString& text);

// The same, in the terminal's encoding, for printf.
QByteArray terminalBytes(const QString& text);

} // namespace vantrel::cli
