#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace vantrel::platform {

SingleInstance::SingleInstance(const QString& name) : m_name(name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QDir().mkpath(folder);
    useLockFile(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
}

void SingleInstance::useLockFile(const QString& path) {
    m_path = path;
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock whose owner has gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::tryLock() {
    if (m_lock->isLocked() || m_lock->tryLock(0)) {
        return true;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        return false;
    }
    // The folder cannot take the lock file. Every copy of this user meets
    // the same folder, so they all meet again in the temp folder; the user
    // number in the name keeps another user's lock there from counting.
    const QString fallback = QDir::tempPath() + QLatin1Char('/') + m_name + QLatin1Char('-') +
                             QString::number(::getuid()) + QStringLiteral(".lock");
    if (m_path != fallback) {
        useLockFile(fallback);
        if (m_lock->tryLock(0)) {
            return true;
        }
        if (m_lock->error() == QLockFile::LockFailedError) {
            return false;
        }
    }
    // No folder takes it: saying another copy runs would keep the program
    // from ever starting.
    return true;
}

} // namespace vantrel::platform
