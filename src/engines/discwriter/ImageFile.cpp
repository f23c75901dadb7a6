#include "engines/discwriter/ImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel::engines::discwriter {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// rename() that fails with EEXIST instead of replacing the target.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // File systems without RENAME_NOREPLACE: link() refuses an existing name too.
    if (::link(from.constData(), to.constData()) != 0) {
        return errno;
    }
    ::unlink(from.constData());
    return 0;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString imageBaseName(const QString& volumeId) {
    QString base;
    for (const QChar c : volumeId) {
        base += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u'_')
                                                                                       : c;
    }
    base = base.trimmed();
    if (base.isEmpty()) {
        return QStringLiteral("disc");
    }
    // A leading dot would hide the file; "." and ".." are no names at all.
    if (base.startsWith(QLatin1Char('.'))) {
        base[0] = u'_';
    }
    return base;
}

QString createImageTemporary(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        *error = QStringLiteral("The image folder %1 does not exist.").arg(folder);
        return {};
    }
    // Like mkstemp, but with the permissions the user's umask gives a new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(
            QStringLiteral(".vantrel-image-%1.part")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            *error = QStringLiteral("No image file can be created in %1: %2")
                         .arg(folder, systemError(errno));
            return {};
        }
    }
    *error = QStringLiteral("No image file can be created in %1.").arg(folder);
    return {};
}

QString publishImage(const QString& temporary, const QString& folder, const QString& base,
                     QString* error) {
    const QByteArray from = QFile::encodeName(temporary);
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            n == 1 ? base + QStringLiteral(".iso") : base + QStringLiteral(" (%1).iso").arg(n);
        const QString target = QDir(folder).filePath(name);
        const int result = renameNoReplace(from, QFile::encodeName(target));
        if (result == 0) {
            syncFolder(folder);
            return target;
        }
        if (result != EEXIST) {
            *error =
                QStringLiteral("The image cannot be named %1: %2").arg(target, systemError(result));
            return {};
        }
    }
    *error = QStringLiteral("No free name for the image is left in %1.").arg(folder);
    return {};
}

} // namespace vantrel::engines::discwriter
