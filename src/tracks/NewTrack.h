#pragma once

#include "tracks/TracksModel.h"

#include <QString>

namespace vantrel::engines {
class TranscodeEngine;
}

namespace vantrel::tracks {

// A play time in milliseconds as whole seconds, halves to even.
qint64 PlayTimeSeconds(qint64 milliseconds);

// Appends the row of a new track whose file information `info` has just
// loaded: name, size, play time, tags, the decode flag and mark (every
// non-MP3 file; MP3 files only with ConvertMp3AsWell), the default MP3
// format and the copy-tags flag. Returns the new row's number.
int AppendNewTrack(TracksModel& tracks, const QString& path, qint64 bytes, qint64 seconds,
                   const engines::TranscodeEngine& info);

// Adds a file as a new track without asking anything, for callers with no
// window (the terminal's burn command): folders, empty files and files
// without a play time are left out (false).
bool AddTrackQuietly(TracksModel& tracks, engines::TranscodeEngine& engine, const QString& path);

} // namespace vantrel::tracks
