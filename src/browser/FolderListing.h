#pragma once

#include <QList>
#include <QString>

// What a folder listing shows, without any window: the folders and the
// supported audio files of one folder.
namespace vantrel::browser {

struct FolderEntry {
    QString name;
    QString full; // the folder path followed by the name
    bool isFolder = false;
    qint64 size = 0;
};

// Number of entries the listing will walk: every plain file and folder that
// is not hidden, whatever its name. 0 when the folder cannot be read.
int CountEntries(const QString& path);

// The entries of `folder` (which ends with "/") the browser lists, in the
// order the file system gives them: folders, and files that pass the
// supported-file test and hold at least one byte. Hidden entries (a leading
// "."), special files, and names holding "?" never show. A folder that
// cannot be read (missing, no permission) gives an empty list.
QList<FolderEntry> ListableEntries(const QString& folder);

} // namespace vantrel::browser

namespace vantrel::browser {

// The top level of the computer: the home folder, the root folder and the
// mounted volumes on real devices (removable media and optical discs among
// them). `name` is what the grid shows, `full` the folder with a final "/".
QList<FolderEntry> TopLevelPlaces();

} // namespace vantrel::browser
