#include "platform/SingleInstance.h"

#include "platform/Identity.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

enum class FolderState { Private, Missing, Foreign };

// lstat, not stat: a symbolic link in a shared folder could lead anywhere.
// `ours` lets the mode be narrowed: only for the folder this program makes.
FolderState folderState(const QString& path, bool ours, QString* why) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return FolderState::Missing;
    }
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
        *why = QStringLiteral("it is not a folder");
        return FolderState::Foreign;
    }
    if (info.st_uid != ::geteuid()) {
        *why = QStringLiteral("it belongs to another user");
        return FolderState::Foreign;
    }
    if ((info.st_mode & 077) != 0 &&
        (!ours || ::chmod(QFile::encodeName(path).constData(), 0700) != 0)) {
        *why = QStringLiteral("other users can enter it");
        return FolderState::Foreign;
    }
    return FolderState::Private;
}

} // namespace

SingleInstance::SingleInstance(const QString& name) : m_name(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::fallbackFolder(const QString& name) {
    return QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('-') +
           QString::number(::geteuid());
}

QString SingleInstance::lockPath() const {
    return m_folder.isEmpty() ? QString() : m_folder + QLatin1Char('/') + m_name + ".lock";
}

QString SingleInstance::socketPath() const {
    return m_folder.isEmpty() ? QString() : m_folder + QLatin1Char('/') + m_name + ".socket";
}

SingleInstance::Outcome SingleInstance::lockIn(const QString& folder) {
    m_folder = folder;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose owner has gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return Outcome::Locked;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        return Outcome::HeldElsewhere;
    }
    m_folder.clear();
    m_lock.reset();
    return Outcome::Unguarded;
}

SingleInstance::Outcome SingleInstance::tryLock() {
    if (m_lock && m_lock->isLocked()) {
        return Outcome::Locked;
    }
    if (!m_folder.isEmpty()) {
        return lockIn(m_folder);
    }
    QString why;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && folderState(runtime, false, &why) == FolderState::Private) {
        if (const Outcome outcome = lockIn(runtime); outcome != Outcome::Unguarded) {
            return outcome;
        }
    }
    // Every copy of this user meets the same runtime folder, so they all
    // meet again in the same fallback.
    const QString fallback = fallbackFolder(m_name);
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST) {
        // No folder takes it: saying another copy runs would keep the
        // program from ever starting.
        return Outcome::Unguarded;
    }
    why.clear();
    if (folderState(fallback, true, &why) != FolderState::Private) {
        m_problem = QStringLiteral("%1 cannot make sure that only one copy runs: %2 was not used "
                                   "because %3. Remove it, or set XDG_RUNTIME_DIR to a folder "
                                   "of your own.")
                        .arg(kProductName, fallback, why);
        return Outcome::Unguarded;
    }
    return lockIn(fallback);
}

} // namespace vantrel::platform
