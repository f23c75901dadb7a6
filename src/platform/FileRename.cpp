/*
 * Renames a file only when the target name is free. renameat2 with RENAME_NOREPLACE does this in
 * one step. Where that call or flag is rejected, a hard link to the new name followed by unlinking
 * the old one keeps the same no-replace rule. Failures go to the optional error string.
 */
#include "platform/FileRename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

bool fail(int number, QString* error) {
    if (error) {
        *error = QString::fromLocal8Bit(std::strerror(number));
    }
    return false;
}

// Link and unlink: the link fails when the target exists. For file systems
// that cannot rename without replacing.
bool linkThenUnlink(const QByteArray& from, const QByteArray& to, QString* error) {
    if (::link(from.constData(), to.constData()) != 0) {
        return fail(errno, error);
    }
    // If the old name cannot be removed, the new link is removed again so the file does not stay
    // under both names.
    if (::unlink(from.constData()) != 0) {
        const int cause = errno;
        ::unlink(to.constData());
        return fail(cause, error);
    }
    return true;
}

} // namespace

bool RenameFileExclusive(const QString& from, const QString& to, QString* error) {
    // lastIndexOf gives -1 when there is no slash, so mid(0) takes the whole path; "dir/" yields
    // an empty name and is refused.
    const QString name = to.mid(to.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        from.isEmpty()) {
        return fail(EINVAL, error);
    }
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    const int cause = errno;
    if (cause == EINVAL || cause == ENOSYS || cause == ENOTSUP) {
        return linkThenUnlink(source, target, error);
    }
    return fail(cause, error);
}

} // namespace vantrel::platform
