/*
 * Writes files through a hidden temporary file beside the target: create() opens it, the caller
 * fills it through file() or its name, and commit() syncs it, renames it over the target and syncs
 * the folder. commitWithoutReplacing() renames only onto a free name. Until a commit succeeds,
 * discard() or the destructor removes the temporary file.
 */
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// ".<name>.<random>.part" beside the target. 60 characters of the name keep
// the whole within the 255-byte limit of a file name even in UTF-8.
QString temporaryNameFor(const QString& target) {
    // The random part is 24 bits shown as six hex digits, e.g. ".notes.txt.00a3f1.part" for
    // notes.txt.
    return folderOf(target) + QStringLiteral("/.") + QFileInfo(target).fileName().left(60) +
           QStringLiteral(".%1.part")
               .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Link and unlink: the link fails when the target exists. For file systems
// that cannot rename without replacing.
int linkThenUnlink(const QByteArray& from, const QByteArray& to) {
    if (::link(from.constData(), to.constData()) != 0) {
        return errno;
    }
    // If the old name stays, the new link is removed again so the file is not left under two
    // names.
    if (::unlink(from.constData()) != 0) {
        const int cause = errno;
        ::unlink(to.constData());
        return cause;
    }
    return 0;
}

int renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    const int cause = errno;
    // These mean the kernel or file system lacks RENAME_NOREPLACE, so the link-based fallback is
    // tried; other errors, EEXIST among them, are returned.
    if (cause == EINVAL || cause == ENOSYS || cause == ENOTSUP) {
        return linkThenUnlink(source, target);
    }
    return cause;
}

} // namespace

void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures are ignored: a folder that cannot be opened or synced is skipped.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

ReplacementFile::ReplacementFile(const QString& target) {
    // Replace the file a link points to, not the link.
    const QFileInfo info(target);
    const QString canonical = info.isSymLink() ? info.canonicalFilePath() : QString();
    // A dangling link has no canonical path, so the link's own absolute path is used.
    m_target = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::fail(int error) {
    m_errno = error;
    return false;
}

bool ReplacementFile::create() {
    // A repeated create() first removes the temporary file of the earlier one.
    discard();
    const QFileInfo folder(folderOf(m_target));
    if (!folder.exists()) {
        return fail(ENOENT);
    }
    if (!folder.isDir()) {
        return fail(ENOTDIR);
    }
    if (QFileInfo(m_target).isDir()) {
        return fail(EISDIR);
    }
    struct stat existing {};
    const bool replacing = ::stat(QFile::encodeName(m_target).constData(), &existing) == 0;
    // A name clash (EEXIST) tries a fresh random name, up to 100 times; any other error stops at
    // once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = temporaryNameFor(m_target);
        if (m_file.open(candidate, PosixFile::Mode::CreateNew, 0666)) {
            m_temporary = candidate;
            // The new version keeps the old one's permissions; the umask
            // would otherwise decide.
            if (replacing && ::fchmod(m_file.descriptor(), existing.st_mode & 07777) != 0) {
                const int error = errno;
                discard();
                return fail(error);
            }
            return true;
        }
        if (m_file.lastErrno() != EEXIST) {
            return fail(m_file.lastErrno());
        }
    }
    return fail(EEXIST);
}

bool ReplacementFile::syncTemporary() {
    // EBADF when create() never succeeded or the temporary file was already committed.
    if (m_temporary.isEmpty()) {
        return fail(EBADF);
    }
    // Others may have written through the name; syncing any descriptor of the
    // file flushes all of its data.
    if (!m_file.isOpen() && !m_file.open(m_temporary, PosixFile::Mode::ReadWrite)) {
        return fail(m_file.lastErrno());
    }
    // The file is closed after syncing, so a later try reopens it by name.
    if (!m_file.sync() || !m_file.close()) {
        return fail(m_file.lastErrno());
    }
    return true;
}

bool ReplacementFile::commit() {
    if (!syncTemporary()) {
        return false;
    }
    if (std::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_target).constData()) != 0) {
        return fail(errno);
    }
    // Cleared so discard() and the destructor have nothing left to remove.
    m_temporary.clear();
    SyncFolder(folderOf(m_target));
    return true;
}

bool ReplacementFile::commitWithoutReplacing(const QString& finalPath) {
    if (!syncTemporary()) {
        return false;
    }
    // On failure m_temporary stays set, so the file survives for another name or is removed by
    // discard().
    if (const int error = renameNoReplace(m_temporary, finalPath); error != 0) {
        return fail(error);
    }
    m_temporary.clear();
    SyncFolder(folderOf(finalPath));
    return true;
}

void ReplacementFile::discard() {
    m_file.close();
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool ReplaceFileContents(const QString& target, const QByteArray& contents, QString* error) {
    ReplacementFile file(target);
    // The first failing step sets the cause; the write's errno comes from the PosixFile. The
    // destructor then removes the temporary file.
    int cause = 0;
    if (!file.create()) {
        cause = file.lastErrno();
    } else if (!file.file().write(contents)) {
        cause = file.file().lastErrno();
    } else if (!file.commit()) {
        cause = file.lastErrno();
    }
    if (cause != 0 && error) {
        *error = systemErrorText(cause);
    }
    return cause == 0;
}

bool RenameWithoutReplacing(const QString& from, const QString& to, QString* error,
                            int* errorNumber) {
    // The part after the last slash: "/a/b/" gives an empty name and "/a/.." gives "..", both
    // refused with EINVAL.
    const QString name = to.mid(to.lastIndexOf(QLatin1Char('/')) + 1);
    int cause = EINVAL;
    if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
        !from.isEmpty()) {
        cause = renameNoReplace(from, to);
    }
    if (cause != 0 && error) {
        *error = systemErrorText(cause);
    }
    // Set on success too, to 0.
    if (errorNumber) {
        *errorNumber = cause;
    }
    return cause == 0;
}

} // namespace vantrel::platform
