#pragma once

#include <QString>

namespace vantrel::platform {

// An exclusive advisory lock (flock) on a lock file, held while this object
// lives. Processes that take the same lock before touching a shared file
// wait for each other; the lock ends with the process too, so a crash never
// leaves it held. The lock file itself stays (removing it would let two
// processes lock two different files of the same name).
class FileLock {
public:
    // Creates `lockPath` when missing and waits for the lock.
    explicit FileLock(const QString& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return m_fd >= 0; }
    // The system's words for why the lock could not be taken.
    QString errorString() const;

private:
    int m_fd = -1;
    int m_errno = 0;
};

} // namespace vantrel::platform
