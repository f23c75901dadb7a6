#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace vantrel::platform {

SingleInstance::SingleInstance(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QDir().mkpath(folder);
    m_path = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock whose owner has gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::tryLock() {
    return m_lock->isLocked() || m_lock->tryLock(0);
}

} // namespace vantrel::platform
