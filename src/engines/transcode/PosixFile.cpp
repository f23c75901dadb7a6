/*
 * Writes a file with raw POSIX calls and keeps the errno of the last failed call, so that the
 * error text can name the real cause. write appends at the tracked end of the file, writeAt
 * overwrites at a given offset, and syncAndClose flushes before closing.
 */
#include "engines/transcode/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel::engines {

QString describeWriteErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    case EIO:
        return QStringLiteral("input/output error on the disk");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

PosixFile::~PosixFile() {
    close();
}

// Records errno and returns false, so a call can end in `ok || failed()`.
bool PosixFile::failed() {
    m_errno = errno;
    return false;
}

bool PosixFile::create(const QString& path) {
    close();
    const QByteArray name = QFile::encodeName(path);
    // The mode 0644 is filtered by the process umask; O_CLOEXEC keeps the descriptor out of child
    // processes.
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_size = 0;
    m_position = 0;
    return m_fd >= 0 || failed();
}

bool PosixFile::write(const void* data, std::size_t bytes) {
    // Writes always go to the end: if the offset has moved away from m_size, the file is first
    // seeked back there.
    if (m_position != m_size && ::lseek(m_fd, m_size, SEEK_SET) < 0) {
        return failed();
    }
    m_position = m_size;
    const auto* cursor = static_cast<const char*>(data);
    // A short or interrupted write is retried with the rest until every byte is out.
    while (bytes > 0) {
        const ssize_t written = ::write(m_fd, cursor, bytes);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed();
        }
        cursor += written;
        bytes -= std::size_t(written);
        m_size += written;
        m_position += written;
    }
    return true;
}

bool PosixFile::writeAt(std::int64_t offset, const void* data, std::size_t bytes) {
    const auto* cursor = static_cast<const char*>(data);
    while (bytes > 0) {
        // pwrite leaves the file offset untouched, so the position write relies on stays true.
        const ssize_t written = ::pwrite(m_fd, cursor, bytes, offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed();
        }
        cursor += written;
        bytes -= std::size_t(written);
        offset += written;
    }
    return true;
}

bool PosixFile::syncAndClose() {
    if (m_fd < 0) {
        return true;
    }
    // Both steps run even if the first fails; when both fail, the errno kept is the one from
    // close.
    const bool synced = ::fsync(m_fd) == 0 || failed();
    const bool closed = ::close(m_fd) == 0 || failed();
    m_fd = -1;
    return synced && closed;
}

void PosixFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

QString PosixFile::errorString() const {
    return describeWriteErrno(m_errno);
}

} // namespace vantrel::engines
