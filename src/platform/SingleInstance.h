#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace vantrel::platform {

// Guards against a second running copy for the same user: a lock file in the
// user's runtime folder ($XDG_RUNTIME_DIR). The lock of a copy that crashed
// is taken over, because the lock file names a process that no longer runs.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("vantrel"));

    // True when this process now holds the lock (also when it held it before).
    bool tryLock();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vantrel::platform
