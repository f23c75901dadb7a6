#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace vantrel::platform {

// Guards against a second running copy for the same user, and names the
// place where the running copy listens for the files a later start hands it.
//
// Both live in a folder only this user can enter: the user's runtime folder
// ($XDG_RUNTIME_DIR), or, when that is missing, not the user's own or cannot
// take the lock file (read-only, full), a folder "vantrel-<uid>" in the temp
// folder, made with mode 0700. A folder of that name that another user made
// first is never used: nothing another user creates can make a start say
// that a copy already runs. The lock of a copy that crashed is taken over,
// because the lock file names a process that no longer runs.
class SingleInstance {
public:
    enum class Outcome {
        Locked,        // this process is the running copy
        HeldElsewhere, // another copy of this user runs
        Unguarded,     // no private folder takes the lock: run, unguarded
    };

    explicit SingleInstance(const QString& name = QStringLiteral("vantrel"));
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock (also when held before). Decides the folder the first
    // time it runs.
    Outcome tryLock();

    // The folder of the lock and the socket, once tryLock() found one; empty
    // when Unguarded.
    QString folder() const { return m_folder; }
    QString lockPath() const;
    // Where the running copy listens (see app/RunningCopy.h).
    QString socketPath() const;
    // Why the guard could not be set up, naming the file that was refused;
    // empty when nothing was refused.
    QString problem() const { return m_problem; }

    // The temp-folder fallback of this user: "<temp>/<name>-<uid>".
    static QString fallbackFolder(const QString& name);

private:
    Outcome lockIn(const QString& folder);

    QString m_name;
    QString m_folder;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vantrel::platform
