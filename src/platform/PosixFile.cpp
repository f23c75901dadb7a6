/*
 * Wraps one POSIX descriptor with reads and writes that retry interrupted calls and keep errno
 * instead of throwing. open() takes the end offset m_end from the file's size; write() appends
 * there and writeAt() moves it past what it writes. Each failure goes through failed(), so
 * lastErrno() and errorString() name the call that failed.
 */
#include "platform/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::platform {

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Several values share one phrase, e.g. ENOSPC and EDQUOT both read as a full disk; any other
// value falls back to strerror's text.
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
        return systemErrorText(error);
    }
}

PosixFile::~PosixFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// The source's descriptor becomes -1, so its destructor does not close the descriptor now owned
// here.
PosixFile::PosixFile(PosixFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)), m_errno(other.m_errno),
      m_end(other.m_end) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held before is closed, or it would leak once m_fd is overwritten.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_errno = other.m_errno;
        m_end = other.m_end;
    }
    return *this;
}

// Must run right after the failing call, before errno can change; callers return its false as
// their own result.
bool PosixFile::failed() {
    m_errno = errno;
    return false;
}

bool PosixFile::open(const QString& path, Mode mode, unsigned permissions) {
    // Reopening closes the previous descriptor first, and the last error is reset for the new
    // attempt.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path = path;
    m_errno = 0;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case Mode::Truncate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    const QByteArray name = QFile::encodeName(path);
    do {
        m_fd = ::open(name.constData(), flags, permissions);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        return failed();
    }
    // A folder opens without error in read-only mode, so fstat is what catches it.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        failed();
        close();
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        close();
        m_errno = EISDIR;
        return false;
    }
    m_end = info.st_size;
    return true;
}

std::int64_t PosixFile::size() {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        failed();
        return -1;
    }
    return info.st_size;
}

QByteArray PosixFile::readAt(std::int64_t offset, std::int64_t length) {
    m_errno = 0;
    const std::int64_t total = size();
    if (total < 0) {
        return {};
    }
    // Never allocate more than the file can deliver.
    const std::int64_t available = qMax<std::int64_t>(0, total - offset);
    // Example: a 100-byte file read from offset 90 for 50 bytes allocates 10; from offset 150 it
    // gives an empty array with lastErrno() 0.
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
            failed();
            return {};
        }
        // Zero means the file ended early, e.g. shrunk by another writer since size(); the buffer
        // is cut to what arrived.
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

bool PosixFile::writeAt(std::int64_t offset, const void* data, std::size_t bytes) {
    const auto* cursor = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t written = ::pwrite(m_fd, cursor, bytes, static_cast<off_t>(offset));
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
    // Example: writeAt(200, 10 bytes) on a 100-byte file sets m_end to 210, so the next write()
    // appends at 210.
    m_end = qMax(m_end, offset);
    return true;
}

bool PosixFile::write(const void* data, std::size_t bytes) {
    return writeAt(m_end, data, bytes);
}

bool PosixFile::truncate(std::int64_t length) {
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        return failed();
    }
    m_end = length;
    return true;
}

bool PosixFile::sync() {
    return ::fsync(m_fd) == 0 || failed();
}

bool PosixFile::close() {
    if (m_fd < 0) {
        return true;
    }
    // The descriptor is given up before closing so it is never closed twice; an interrupted close
    // counts as done.
    const int fd = std::exchange(m_fd, -1);
    return ::close(fd) == 0 || errno == EINTR || failed();
}

QString PosixFile::errorString() const {
    return systemErrorText(m_errno);
}

} // namespace vantrel::platform
