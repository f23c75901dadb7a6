#include "tracks/TracksListFile.h"

#include "platform/FileSystemServices.h"
#include "platform/Identity.h"
#include "platform/MessageBoxes.h"
#include "platform/PosixFile.h"
#include "platform/SafeFile.h"
#include "tracks/ProgramMessage.h"
#include "tracks/ProgramState.h"
#include "tracks/frmStat.h"

#include <QCoreApplication>
#include <QProgressBar>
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

bool askAboutMissing(QWidget* owner, const QString& path) {
    return AskProgramMessage(owner,
                             QStringLiteral("The file '") + path + QStringLiteral("' not exists."),
                             platform::MessageIcon::Information, platform::MessageButtons::OkCancel,
                             platform::kVersionedTitle) != platform::MessageAnswer::Cancel;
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

void refuseAsNoList(QWidget* owner, const QString& path) {
    AskProgramMessage(owner,
                      QStringLiteral("The file '") + path +
                          QStringLiteral("' is not a tracks list. The list was left as it is."),
                      platform::MessageIcon::Warning, platform::MessageButtons::Ok,
                      platform::kVersionedTitle);
}

} // namespace

bool FitsOnListLine(const QString& path) {
    return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

bool SaveTracksList(TracksModel& tracks, const QString& sPath, QProgressBar* progress) {
    // Every readable track first, then one safe replace of the file.
    QByteArray content;
    const int startCount = tracks.Rows();
    if (progress) {
        progress->setRange(0, std::max(startCount, 1));
        progress->setValue(0);
        progress->show();
    }
    int removed = 0;
    int written = 0;
    for (int i = 1; i <= startCount; ++i) {
        QCoreApplication::processEvents();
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
            if (progress) {
                progress->setValue(written);
            }
        } else {
            tracks.RemoveRow(current);
            ++removed;
        }
    }
    const bool saved = platform::ReplaceFileContents(sPath, content);
    if (progress) {
        progress->setValue(0);
        progress->hide();
    }
    if (removed > 0) {
        // The status bar must not go on counting the dropped tracks.
        tracks.TotalTracksTimes();
    }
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

void OpenTracksList(TracksModel& tracks, const QString& sPath, QWidget* owner) {
    const ListFileContent content = ReadListFile(sPath);
    if (!content.readable) {
        return;
    }
    if (!content.isList) {
        refuseAsNoList(owner, sPath);
        return;
    }
    tracks.Clear();
    tracks.TotalTracksTimes();
    QStringList kept;
    for (const QString& line : content.lines) {
        QCoreApplication::processEvents();
        if (platform::FileExists(line)) {
            kept << line;
        } else if (!askAboutMissing(owner, line)) {
            break;
        }
    }
    if (kept.isEmpty()) {
        return;
    }
    frmStat adding(owner);
    adding.AddToDataBurnList(kept, tracks, owner);
}

} // namespace vantrel::tracks
