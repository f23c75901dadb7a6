#include "tracks/TracksListFile.h"

#include "platform/FileSystemServices.h"
#include "platform/PosixFile.h"
#include "platform/SafeFile.h"
#include "tracks/TrackSettingsFile.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace vantrel::tracks {

namespace {

// No list the program writes comes near this (a disc holds a few thousand
// tracks); a bigger "list" is something else and is not read into memory.
constexpr std::int64_t kMaxListFileBytes = 64 * 1024 * 1024;

// The bytes of a list or text file the program keeps, or nothing when the
// path names no regular file (a device such as /dev/zero would be read until
// memory runs out, a pipe would block) or one beyond the size above.
std::optional<QByteArray> readKeptFile(const QString& path) {
    platform::PosixFile file;
    if (!file.open(path, platform::PosixFile::Mode::ReadOnly)) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxListFileBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAt(0, status.st_size);
    if (file.lastErrno() != 0) {
        return std::nullopt;
    }
    return bytes;
}

QString decodeListText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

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
    QByteArray content;
    const int count = tracks.Rows();
    if (progress.start) {
        progress.start(std::max(count, 1));
    }
    for (int row = 1; row <= count; ++row) {
        const QString path = tracks.CellText(row, TrackColumn::COL_FILE_AS_SOURCE);
        // Adding refuses a name holding a line break; should one come from
        // elsewhere, it stays in the list but never splits a line of the file.
        if (!path.isEmpty() && FitsOnListLine(path)) {
            content += path.toUtf8() + "\r\n";
        }
        if (progress.step) {
            progress.step(row);
        }
    }
    // The list first: a companion that did not follow is then one that
    // disagrees with it, which the next opening ignores.
    const bool saved =
        platform::ReplaceFileContents(sPath, content) && WriteTrackSettings(tracks, sPath);
    if (progress.end) {
        progress.end();
    }
    tracks.RefreshMissingFiles();
    return saved;
}

ListFileContent ReadListFile(const QString& sPath) {
    ListFileContent content;
    const std::optional<QByteArray> read = readKeptFile(sPath);
    if (!read) {
        return content;
    }
    const QByteArray& bytes = *read;
    content.readable = true;
    if (bytes.contains('\0')) {
        return content;
    }
    for (QString line : decodeListText(bytes).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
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

QStringList ReadTextFileLines(const QString& path, bool* readable) {
    const std::optional<QByteArray> bytes = readKeptFile(path);
    if (readable) {
        *readable = bytes.has_value();
    }
    if (!bytes) {
        return {};
    }
    QStringList lines = decodeListText(*bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return lines;
}

QStringList ReadListFileLines(const QString& sPath, bool* readable) {
    ListFileContent content = ReadListFile(sPath);
    if (readable) {
        *readable = content.readable && content.isList;
    }
    return std::move(content.lines);
}

} // namespace vantrel::tracks
