/*
 * Checks a path with stat before anything opens it as audio: returns a message for a path that is
 * missing, cannot be examined, is a folder or is not a regular file, and an empty string for a
 * regular file.
 */
#include "cli/InputFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace vantrel::cli {

QString inputFileProblem(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) {
        // ENOTDIR, where a part of the path is a file, is reported as a missing file.
        if (errno == ENOENT || errno == ENOTDIR) {
            return QStringLiteral("The file \"%1\" does not exist.").arg(path);
        }
        return QStringLiteral("The file \"%1\" cannot be read: %2.")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISDIR(file.st_mode)) {
        return QStringLiteral("\"%1\" is a folder, not an audio file.").arg(path);
    }
    if (!S_ISREG(file.st_mode)) {
        return QStringLiteral("\"%1\" is not a regular file (a pipe, device or socket).").arg(path);
    }
    return {};
}

} // namespace vantrel::cli
