#include "tracks/TracksListFile.h"

#include "platform/FileSystemServices.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace vantrel::tracks {

namespace {

// Every line the program writes is a full path; a file without one such
// line is not a tracks list, however it is named.
bool couldBePath(const QString& line) {
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:\\\\"));
    const bool absolute = line.startsWith(QLatin1Char('/')) || windowsPath.match(line).hasMatch();
    return absolute && std::none_of(line.cbegin(), line.cend(), [](QChar c) {
               return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
           });
}

} // namespace

bool FitsOnListLine(const QString& path) {
    return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

bool SaveTracksList(TracksModel& tracks, const QString& sPath, const SaveProgress& progress) {
    // Every readable track first, then one safe replace of the file.
    QByteArray content;
    const int startCount = tracks.Rows();
    if (progress.start) {
        progress.start(std::max(startCount, 1));
    }
    int removed = 0;
    int written = 0;
    for (int i = 1; i <= startCount; ++i) {
        const int current = i - removed;
        if (current > tracks.Rows()) {
            break;
        }
        const QString path = tracks.CellText(current, TrackColumn::COL_FILE_AS_SOURCE);
        if (!FitsOnListLine(path)) {
            // Adding refuses such a name; should one come from elsewhere, it
            // stays in the list but never splits a line of the file.
            continue;
        }
        if (platform::FileExists(path)) {
            content += path.toUtf8() + "\r\n";
            ++written;
            if (progress.step) {
                progress.step(written);
            }
        } else {
            tracks.RemoveRow(current);
            ++removed;
        }
    }
    const bool saved = platform::ReplaceFileContents(sPath, content);
    if (progress.end) {
        progress.end();
    }
    if (removed > 0) {
        // The status bar must not go on counting the dropped tracks.
        tracks.TotalTracksTimes();
    }
    return saved;
}

ListFileContent ReadListFile(const QString& sPath) {
    ListFileContent content;
    const std::optional<QByteArray> read = platform::ReadKeptFile(sPath);
    if (!read) {
        return content;
    }
    const QByteArray& bytes = *read;
    content.readable = true;
    if (bytes.contains('\0')) {
        return content;
    }
    for (const QString& line : platform::SplitTextLines(platform::DecodeText(bytes))) {
        if (!line.isEmpty()) {
            content.lines << line;
        }
    }
    content.isList = content.lines.isEmpty() ||
                     std::any_of(content.lines.cbegin(), content.lines.cend(),
                                 [](const QString& line) { return couldBePath(line); });
    if (!content.isList) {
        content.lines.clear();
    }
    return content;
}

QStringList ReadListFileLines(const QString& sPath, bool* readable) {
    ListFileContent content = ReadListFile(sPath);
    if (readable) {
        *readable = content.readable && content.isList;
    }
    return std::move(content.lines);
}

} // namespace vantrel::tracks
