#pragma once

#include "tracks/TracksListFile.h"

class QProgressBar;
class QWidget;

// The windows' side of the tracks list files: the questions and the
// progress bar around the document's own reading and writing.
namespace vantrel::tracks {

// SaveTracksList with `progress` counting the rows written and hidden at the end.
bool SaveTracksList(TracksModel& tracks, const QString& sPath, QProgressBar* progress);

// Replaces the list by the tracks of the file: clears the list, asks about
// each line whose file does not exist (OK goes on, Cancel stops reading),
// and adds the rest through the adding window owned by `owner`. Empty lines
// are skipped wherever they are. The tracks then take their settings from
// the companion, when it agrees with the list. A file that cannot be opened
// leaves the list as it was; one that is no tracks list as well, after one
// message. Returns false in those two cases.
bool OpenTracksList(TracksModel& tracks, const QString& sPath, QWidget* owner);

} // namespace vantrel::tracks
