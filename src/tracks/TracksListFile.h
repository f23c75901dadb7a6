#pragma once

#include "platform/TextFile.h"
#include "tracks/TracksModel.h"

#include <QString>
#include <QStringList>

#include <functional>

// Tracks list files (".abp", and the auto-saved "tracks_tmp"): one source
// path per line, every line ending in CR-LF, UTF-8. Readers also take LF
// ends, and a file that is not valid UTF-8 is read as Latin-1. Each track's
// own settings go into a companion file beside the list (TrackSettingsFile.h).
namespace vantrel::tracks {

// Whether a path can stand on a line of a list file: one holding a line
// break would read back as two paths, the second of which could name any
// other file. Such a path is refused when adding and never written.
bool FitsOnListLine(const QString& path);

// Writes every row's source path in list order, also of a track whose file
// is missing at the moment; the list itself never changes (its missing
// tracks are marked, see TracksModel::RefreshMissingFiles). The file is
// replaced atomically: a failure leaves the old one. The companion with the
// tracks' settings is written after it.
// `progress`, when given, hears the number of rows, then each count of rows
// written, then the end (a window lets itself paint there). Returns false
// when the file could not be written.
struct SaveProgress {
    std::function<void(int rows)> start;
    std::function<void(int written)> step;
    std::function<void()> end;
};
bool SaveTracksList(TracksModel& tracks, const QString& sPath, const SaveProgress& progress = {});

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

// The lines of a text file the program keeps (notes, history): the one text
// reader of platform/TextFile.h (a regular file of at most 64 MiB).
using platform::ReadTextFileLines;

// The non-empty lines of a list file; *readable turns false when the file
// cannot be read or is no tracks list.
QStringList ReadListFileLines(const QString& sPath, bool* readable = nullptr);

} // namespace vantrel::tracks
