/*
 * Wraps one POSIX file descriptor for a tag routine and turns every failed call into an Id3Error
 * through throwErrno or refuseKind. The constructor refuses anything but a regular file, both
 * before and after opening. Reads and writes use pread and pwrite at explicit offsets, so no file
 * position is shared between calls. Every loop retries on EINTR. close reports a failed close,
 * while the destructor closes silently when close was never called.
 */
#include "id3/PosixFile.h"

#include "id3/Id3Error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::id3 {

namespace {

// A pipe, device or socket given as a file would block the open or the
// reads for ever (or act on a device): refused before and after opening.
[[noreturn]] void refuseKind(const struct stat& info, const QString& path, const char* className) {
    // A directory is reported as EISDIR; every other non-regular kind raises kErrorNotValidMp3.
    if (S_ISDIR(info.st_mode)) {
        throwErrno(EISDIR, path, className);
    }
    throw Id3Error(kErrorNotValidMp3,
                   path + QStringLiteral(": not a regular file (a pipe, device or socket)"),
                   errorSource(className));
}

} // namespace

PosixFile::PosixFile(const QString& path, Mode mode, const char* className)
    : m_path(path), m_className(className) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Checked before open, since opening a FIFO can wait for a writer. A failed stat is left for
    // open to report.
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        refuseKind(info, path, className);
    }
    // O_NONBLOCK keeps the open itself from blocking if the path became a FIFO after the stat. It
    // is cleared again once fstat shows a regular file.
    const int flags =
        (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    do {
        m_fd = ::open(name.constData(), flags);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        throwErrno(errno, path, className);
    }
    // fstat checks what was actually opened, since the path may have been replaced between stat
    // and open.
    if (::fstat(m_fd, &info) != 0) {
        // errno is saved because close may overwrite it.
        const int error = errno;
        close();
        throwErrno(error, path, className);
    }
    if (!S_ISREG(info.st_mode)) {
        close();
        refuseKind(info, path, className);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

PosixFile::~PosixFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void PosixFile::close() {
    if (m_fd >= 0) {
        // m_fd is cleared first, so the destructor never closes the descriptor a second time, even
        // when close throws. An EINTR from close is not reported.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            throwErrno(errno, m_path, m_className);
        }
    }
}

// Asks fstat on every call, so the result follows the file as it grows or shrinks.
qint64 PosixFile::size() const {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        throwErrno(errno, m_path, m_className);
    }
    return info.st_size;
}

QByteArray PosixFile::readAt(qint64 offset, qint64 length) const {
    // Never allocate more than the file can deliver.
    const qint64 available = qMax<qint64>(0, size() - offset);
    // An offset at or past the end gives an empty array.
    QByteArray bytes(static_cast<qsizetype>(qMin(length, available)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(m_fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done),
                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno(errno, m_path, m_className);
        }
        // A zero read means the file shrank after size() was taken; the truncate keeps only what
        // arrived.
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// Loops over short writes, resuming at the matching file offset.
void PosixFile::writeAt(qint64 offset, const QByteArray& bytes) const {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::pwrite(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                     static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno(errno, m_path, m_className);
        }
        done += put;
    }
}

void PosixFile::sync() const {
    if (::fsync(m_fd) != 0) {
        throwErrno(errno, m_path, m_className);
    }
}

} // namespace vantrel::id3
