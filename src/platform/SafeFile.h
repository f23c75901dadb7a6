#pragma once

#include "platform/PosixFile.h"

#include <QByteArray>
#include <QString>

namespace vantrel::platform {

// The one way the program writes a file that holds something of the user's:
// the new content goes into a hidden temporary file in the target's folder,
// is synced, and is renamed over the target in one step, after which the
// folder is synced too. A crash, a full disk or a cancel at any moment leaves
// the old file or the new one, whole, and no temporary file once this object
// is gone.
//
// Whoever writes the content may use file() or, for libraries that want a
// name (encoders, the disc image writer), temporaryPath().
class ReplacementFile {
public:
    // A link as `target` is followed: the file it points to is replaced and
    // the link stays a link.
    explicit ReplacementFile(const QString& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file, empty, with the target's permissions when
    // the target exists. False (with lastErrno()) when the folder cannot
    // take it.
    bool create();
    PosixFile& file() { return m_file; }
    const QString& temporaryPath() const { return m_temporary; }
    const QString& target() const { return m_target; }

    // Syncs the temporary file and renames it over the target.
    bool commit();
    // Syncs the temporary file and gives it the name `finalPath` (in the same
    // folder) only if no file has that name; EEXIST otherwise, and the
    // temporary file stays for another try.
    bool commitWithoutReplacing(const QString& finalPath);
    // Removes the temporary file; the target is untouched.
    void discard();

    int lastErrno() const { return m_errno; }
    QString errorString() const { return systemErrorText(m_errno); }

private:
    bool syncTemporary();
    bool fail(int error);

    QString m_target;
    QString m_temporary;
    PosixFile m_file;
    int m_errno = 0;
};

// Writes `contents` as the whole new content of `target` through a
// ReplacementFile. On failure *error gets the system's words for the cause.
bool ReplaceFileContents(const QString& target, const QByteArray& contents,
                         QString* error = nullptr);

// Renames a file without ever replacing another: when `to` exists the rename
// fails and both files stay as they were. A target whose last part is empty,
// "." or ".." is refused. On failure *error gets the system's description of
// the cause ("File exists") and *errorNumber its errno (EEXIST).
bool RenameWithoutReplacing(const QString& from, const QString& to, QString* error = nullptr,
                            int* errorNumber = nullptr);

// Makes the entries of `folder` (a rename, a new or removed file) durable.
void SyncFolder(const QString& folder);

} // namespace vantrel::platform
