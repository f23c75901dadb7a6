/*
 * Turns the raw command-line bytes into the list files and tracks the window should open, and
 * expands folders into audio files. ParseProgramArguments joins each argument to the working
 * folder from CurrentFolder, rejects names that do not survive the round trip through QString,
 * checks existence with stat, and sorts regular .abp files into listFiles and other files or
 * folders into tracks. Each rejected argument leaves one message in ignored, with its name escaped
 * by shownName. ExpandFolders replaces each folder among the paths with its audio files,
 * recursively.
 */
#include "app/ProgramArguments.h"

#include "ui/frmStat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::app {

namespace {

// A name as a terminal may show it: control characters and bytes that are
// not UTF-8 as \xNN, so a file name cannot move the cursor or recolour the
// user's terminal.
QString shownName(const QByteArray& name) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(name);
    // One bad byte anywhere sends the whole name to the byte-wise branch, so valid UTF-8 keeps its
    // non-ASCII characters and invalid names have every non-ASCII byte escaped.
    const bool valid = !utf8.hasError();
    QString shown;
    if (valid) {
        for (const QChar c : text) {
            if (c.category() == QChar::Other_Control) {
                // Control characters are escaped by their code point, e.g. a tab becomes \x09.
                shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            } else {
                shown += c;
            }
        }
        return shown;
    }
    for (const char byte : name) {
        const auto value = static_cast<unsigned char>(byte);
        // Every byte outside printable ASCII is escaped, so 0xE9 shows as \xe9.
        if (value < 0x20 || value >= 0x7f) {
            shown += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
        } else {
            shown += QLatin1Char(byte);
        }
    }
    return shown;
}

bool isListFile(const QByteArray& path) {
    // Case-insensitive, and at least one character must come before the suffix: "x.ABP" counts,
    // ".abp" alone does not.
    return path.size() > 4 && path.right(4).toLower() == ".abp";
}

} // namespace

QByteArray CurrentFolder() {
    // Starts at 4096 bytes and doubles while getcwd reports ERANGE; any other error falls back to
    // Qt's current path, encoded back to bytes.
    QByteArray folder(4096, '\0');
    while (!::getcwd(folder.data(), static_cast<std::size_t>(folder.size()))) {
        if (errno != ERANGE) {
            return QFile::encodeName(QDir::currentPath());
        }
        folder.resize(folder.size() * 2);
    }
    // Cut at the terminating zero, since the buffer is larger than the name.
    folder.truncate(static_cast<qsizetype>(std::strlen(folder.constData())));
    return folder;
}

QList<QByteArray> RawArguments(int argc, const char* const* argv) {
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }
    return arguments;
}

ProgramArguments ParseProgramArguments(const QList<QByteArray>& arguments,
                                       const QByteArray& workingFolder) {
    ProgramArguments parsed;
    // "-st" hides the window only as the sole argument; next to other arguments it is taken as a
    // name like any other.
    if (arguments.size() == 1 && arguments.first() == "-st") {
        parsed.hidden = true;
        return parsed;
    }
    bool optionsEnded = false;
    for (const QByteArray& argument : arguments) {
        // "--" lets a name begin with "-"; the program has no other option.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.isEmpty()) {
            parsed.ignored << QStringLiteral("vantrel: an empty argument is no file; ignored");
            continue;
        }
        // A relative argument is joined to the working folder, e.g. "a.mp3" in /home/u gives
        // /home/u/a.mp3; cleanPath later folds "." and ".." parts.
        const QByteArray path =
            argument.startsWith('/') ? argument : workingFolder + '/' + argument;
        const QString name = QFile::decodeName(path);
        // Decoding and re-encoding must give back the same bytes, since otherwise the QString
        // would name a different file.
        if (QFile::encodeName(name) != path) {
            parsed.ignored << QStringLiteral("vantrel: %1: the name is not valid UTF-8, which "
                                             "the window cannot keep; ignored")
                                  .arg(shownName(argument));
            continue;
        }
        struct stat info {};
        // stat follows symbolic links, so a link is sorted by what it points to, and a dangling
        // link counts as missing.
        if (::stat(path.constData(), &info) != 0) {
            parsed.ignored << QStringLiteral("vantrel: %1: no such file or folder; ignored")
                                  .arg(shownName(argument));
            continue;
        }
        const QString clean = QDir::cleanPath(name);
        // Only regular files can be list files, so a folder named x.abp goes to tracks.
        if (S_ISREG(info.st_mode) && isListFile(path)) {
            parsed.listFiles << clean;
        } else if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
            parsed.tracks << clean;
        } else {
            // Devices, pipes and sockets end up here.
            parsed.ignored << QStringLiteral("vantrel: %1: not a file or folder; ignored")
                                  .arg(shownName(argument));
        }
    }
    return parsed;
}

namespace {

void appendAudioFiles(const QString& folder, QStringList& files) {
    const QDir dir(folder);
    // Each folder's files come first in QDir::Name order, then its subfolders in the same order.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Files that fail the supported-audio test are dropped without a message.
        if (tracks::IsSupportedAudioFile(entry.filePath())) {
            files << entry.filePath();
        }
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : folders) {
        // Skipping links means a folder reached only through a link is never scanned.
        if (!entry.isSymLink()) {
            appendAudioFiles(entry.filePath(), files);
        }
    }
}

} // namespace

QStringList ExpandFolders(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        // A path that is not a folder at this moment, including one removed since parsing, is kept
        // unchanged.
        if (QFileInfo(path).isDir()) {
            appendAudioFiles(path, files);
        } else {
            files << path;
        }
    }
    return files;
}

} // namespace vantrel::app
