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

// Whether a path can stand on a line of a list file: one holding a line
// break would read back as two paths, the second of which could name any
// other file. Such a path is refused when adding and never written.
bool FitsOnListLine(const QString& path);

// Writes every row's source path whose file still exists, in list order;
// rows whose file is gone (or is hidden, or no plain file) are removed from
// the list. The file is replaced atomically: a failure leaves the old one.
// `progress`, when given, counts the rows written and is hidden at the end.
// Returns false when the file could not be written.
bool SaveTracksList(TracksModel& tracks, const QString& sPath, QProgressBar* progress = nullptr);

// A list file as read: its non-empty lines without their line ends.
// `isList` is false for a file that holds NUL bytes, or lines of which none
// could be a full path (a picture, an audio file, text): such a file is no
// tracks list and `lines` is empty. An empty file is an empty list. Only a
// regular file (a link to one counts) of at most 64 MiB is read: a device,
// pipe or bigger file is not readable.
struct ListFileContent {
    bool readable = false;
    bool isList = false;
    QStringList lines;
};
ListFileContent ReadListFile(const QString& sPath);

// The lines of a text file the program keeps (notes, history): UTF-8, or
// Latin-1 when it is not valid UTF-8; CR-LF or LF; empty lines kept, the end
// of the last line being no line of its own. *readable turns false when the
// file cannot be read, or is no regular file of at most 64 MiB.
QStringList ReadTextFileLines(const QString& path, bool* readable = nullptr);

// The non-empty lines of a list file; *readable turns false when the file
// cannot be read or is no tracks list.
QStringList ReadListFileLines(const QString& sPath, bool* readable = nullptr);

// Replaces the list by the tracks of the file: clears the list, asks about
// each line whose file does not exist (OK goes on, Cancel stops reading),
// and adds the rest through the adding window owned by `owner`. Empty lines
// are skipped wherever they are. A file that cannot be opened leaves the
// list as it was; one that is no tracks list as well, after one message.
void OpenTracksList(TracksModel& tracks, const QString& sPath, QWidget* owner);

} // namespace vantrel::tracks
