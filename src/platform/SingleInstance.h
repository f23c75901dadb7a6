#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace vantrel::platform {

// Guards against a second running copy for the same user: a lock file in the
// user's runtime folder ($XDG_RUNTIME_DIR), or in the temp folder under a
// name of the user's own when the runtime folder cannot take it (read-only,
// full). The lock of a copy that crashed is taken over, because the lock file
// names a process that no longer runs.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("vantrel"));

    // True when this process may run: it now holds the lock (also when it
    // held it before), or no folder can take a lock file at all, so nothing
    // tells that another copy runs. False only when another copy holds it.
    bool tryLock();
    QString lockPath() const { return m_path; }

private:
    void useLockFile(const QString& path);

    QString m_name;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vantrel::platform
