#include "platform/FileLock.h"

#include "platform/PosixFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantrel::platform {

FileLock::FileLock(const QString& lockPath) {
    const int fd =
        ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errno = errno;
        return;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_errno = errno;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::close(m_fd); // closing the last descriptor releases the lock
    }
}

QString FileLock::errorString() const {
    return systemErrorText(m_errno);
}

} // namespace vantrel::platform
