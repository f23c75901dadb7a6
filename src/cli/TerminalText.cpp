#include "cli/TerminalText.h"

namespace vantrel::cli {

QString terminalText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == 0) {
            shown += QStringLiteral("\\0");
        } else if (code == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (code == u'\n') {
            shown += QStringLiteral("\\n");
        } else if (code == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (code < 0x20 || code == 0x7F) {
            // ESC (0x1B) becomes \x1b: two lowercase hex digits.
            shown += QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'));
        } else if (code >= 0x80 && code <= 0x9F) {
            // C1 controls: 0x9B alone starts a control sequence on many terminals.
            shown += QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

QByteArray terminalBytes(const QString& text) {
    return terminalText(text).toLocal8Bit();
}

} // namespace vantrel::cli
