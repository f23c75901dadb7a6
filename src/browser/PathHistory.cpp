/*
 * Reads the path box's history file, and rewrites it with one folder moved to the top and the list
 * cut to kPathHistoryLines.
 */
#include "browser/PathHistory.h"

#include "browser/TextLines.h"
#include "platform/ProgramHome.h"

namespace vantrel::browser {

QString PathHistoryFile() {
    return platform::programFile(QStringLiteral("PathHistory"));
}

QStringList ReadPathHistory() {
    return ReadTextLines(PathHistoryFile()).value_or(QStringList());
}

void RangeComboLast(const QString& text) {
    // A history that cannot be read or created stays untouched instead of being replaced by a
    // single line.
    const std::optional<QStringList> old = ReadTextLines(PathHistoryFile());
    if (!old) {
        return;
    }
    QStringList lines{text};
    for (const QString& line : *old) {
        if (line != text) {
            lines.append(line);
        }
    }
    WriteTextLines(PathHistoryFile(), lines.mid(0, kPathHistoryLines));
}

} // namespace vantrel::browser
