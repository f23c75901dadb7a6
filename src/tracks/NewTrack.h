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
// loaded: name, size, play time, tags, the decode flag and mark (every file
// that is not named ".mp3" or whose audio the engine found not to be MP3; MP3
// files only with ConvertMp3AsWell), the default MP3
// format and the copy-tags flag. Returns the new row's number.
int AppendNewTrack(TracksModel& tracks, const QString& path, qint64 bytes, qint64 seconds,
                   const engines::TranscodeEngine& info);

} // namespace vantrel::tracks
