#pragma once

#include "tracks/TracksModel.h"

#include <QString>
#include <QStringList>

class QProgressBar;
class QWidget;

// Tracks list files (".abp", and the auto-saved "tracks_tmp"): one source
// path per line, every line ending in CR-LF, UTF-8. Readers also take LF
// ends, and a file that is not valid UTF-8 is read as Latin-1.
namespace vantrel::tracks {

// Writes every row's source path whose file still exists, in list order;
// rows whose file is gone (or is hidden, or no plain file) are removed from
// the list. The file is replaced atomically: a failure leaves the old one.
// `progress`, when given, counts the rows written and is hidden at the end.
// Returns false when the file could not be written.
bool SaveTracksList(TracksModel& tracks, const QString& sPath, QProgressBar* progress = nullptr);

// The lines of a list file as read, without their line ends; *readable
// turns false when the file cannot be read.
QStringList ReadListFileLines(const QString& sPath, bool* readable = nullptr);

// Replaces the list by the tracks of the file: clears the list, asks about
// each line whose file does not exist (OK goes on, Cancel stops reading),
// and adds the rest through the adding window owned by `owner`. A file
// whose last line read is empty leaves the list empty. A file that cannot
// be opened leaves the list as it was.
void OpenTracksList(TracksModel& tracks, const QString& sPath, QWidget* owner);

} // namespace vantrel::tracks
