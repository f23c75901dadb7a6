/*
 * Reads and writes the browser's line files; a missing file is created empty before it is read.
 */
#include "browser/TextLines.h"

#include "platform/SafeFile.h"
#include "platform/TextFile.h"

#include <QFile>

namespace vantrel::browser {

std::optional<QStringList> ReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        // Created the way every other write goes, so no half file can appear.
        if (!platform::ReplaceFileContents(path, QByteArray())) {
            return std::nullopt;
        }
    }
    bool readable = false;
    // When the file is reported unreadable the result is nullopt, which callers tell apart from an
    // empty list.
    QStringList lines = platform::ReadTextFileLines(path, &readable);
    if (!readable) {
        return std::nullopt;
    }
    return lines;
}

bool WriteTextLines(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        // Every line, the last one included, ends with CR-LF; an empty list writes an empty file.
        text += line + QStringLiteral("\r\n");
    }
    return platform::ReplaceFileContents(path, platform::EncodeText(text));
}

} // namespace vantrel::browser
