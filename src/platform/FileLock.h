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
    enum class Kind {
        Exclusive,       // waits until no one else holds the lock
        Shared,          // waits for an exclusive holder; shares with others
        ExclusiveIfFree, // never waits: not locked when anyone holds it
    };

    // Creates `lockPath` when missing and takes the lock.
    explicit FileLock(const QString& lockPath, Kind kind = Kind::Exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return m_fd >= 0; }
    // True when the lock was not taken only because someone else holds it.
    bool heldElsewhere() const;
    // The system's words for why the lock could not be taken.
    QString errorString() const;

private:
    int m_fd = -1;
    int m_errno = 0;
};

} // namespace vantrel::platform
