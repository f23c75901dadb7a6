/*
 * Takes a flock lock on a lock file in the constructor and keeps that descriptor open until
 * destruction. On failure m_fd stays -1 and the saved errno feeds heldElsewhere and errorString.
 */
#include "platform/FileLock.h"

#include "platform/PosixFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantrel::platform {

FileLock::FileLock(const QString& lockPath, Kind kind) {
    const int fd =
        ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errno = errno;
        return;
    }
    // Only ExclusiveIfFree adds LOCK_NB, so only it fails with EWOULDBLOCK instead of waiting.
    const int operation = kind == Kind::Shared            ? LOCK_SH
                          : kind == Kind::ExclusiveIfFree ? LOCK_EX | LOCK_NB
                                                          : LOCK_EX;
    int result = 0;
    // A wait cut short by a signal returns EINTR and is retried rather than reported.
    do {
        result = ::flock(fd, operation);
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

bool FileLock::heldElsewhere() const {
    return m_fd < 0 && m_errno == EWOULDBLOCK;
}

QString FileLock::errorString() const {
    return systemErrorText(m_errno);
}

} // namespace vantrel::platform
