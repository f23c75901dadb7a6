#include "tracks/TracksListFile.h"

#include "platform/FileSystemServices.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"
#include "tracks/TrackSettingsFile.h"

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
    // Every track first, then one safe replace of the file. A track whose
    // file is missing right now (an unplugged stick) is written too: saving
    // never changes the list, and the file may well come back.
    QString content;
    const int count = tracks.Rows();
    if (progress.start) {
        progress.start(std::max(count, 1));
    }
    for (int row = 1; row <= count; ++row) {
        const QString path = tracks.TrackAt(row).source;
        // Adding refuses a name holding a line break; should one come from
        // elsewhere, it stays in the list but never splits a line of the file.
        if (!path.isEmpty() && FitsOnListLine(path)) {
            content += path + QStringLiteral("\r\n");
        }
        if (progress.step) {
            progress.step(row);
        }
    }
    // The list first: a companion that did not follow is then one that
    // disagrees with it, which the next opening ignores.
    const bool saved = platform::ReplaceFileContents(sPath, platform::EncodeText(content)) &&
                       WriteTrackSettings(tracks, sPath);
    if (progress.end) {
        progress.end();
    }
    tracks.RefreshMissingFiles();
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
