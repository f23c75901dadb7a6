#include "id3/PosixFile.h"

#include "id3/Id3Error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::id3 {

PosixFile::PosixFile(const QString& path, Mode mode, const char* className)
    : m_path(path), m_className(className) {
    const int flags = (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    do {
        m_fd = ::open(QFile::encodeName(path).constData(), flags);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        throwErrno(errno, path, className);
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        close();
        throwErrno(error, path, className);
    }
}

PosixFile::~PosixFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void PosixFile::close() {
    if (m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            throwErrno(errno, m_path, m_className);
        }
    }
}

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
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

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
