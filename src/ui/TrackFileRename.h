#pragma once

#include <QString>

class QWidget;

namespace vantrel::tracks {

// Gives a track's file the new `name` in its own folder, never replacing
// another file and never moving it elsewhere (a "/" in the name is refused).
// Returns the new path; on failure shows "Can't rename the file ..." with the
// system's reason over `owner` and returns an empty text.
QString RenameTrackFile(const QString& oldPath, const QString& name, QWidget* owner);

} // namespace vantrel::tracks
