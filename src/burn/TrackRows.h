#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// New tracks for the terminal's burn command, filled the way the program
// fills an added track. The main window's adding window does the same for
// the desktop program; the two are meant to share one routine later.
namespace vantrel::app {
class TracksModel;
}
namespace vantrel::engines {
class TranscodeEngine;
}
namespace vantrel::settings {
struct Options;
}

namespace vantrel::burn {

// The five CR-LF-ended lines of the default MP3 format: copy tags, VBR,
// maximum VBR bitrate, quality index, bitrate.
QString DefaultFormatText(const settings::Options& options);

// Appends one row for `path` with the defaults of a new track: play time,
// size and tags read through `engine`, the decode flag (every non-MP3 file;
// MP3 files only when ConvertMp3AsWell is set) and the default format.
// Returns false and adds nothing for a folder, an empty file or a file
// without a play time.
bool AppendTrackRow(app::TracksModel& tracks, engines::TranscodeEngine& engine, const QString& path,
                    const settings::Options& options);

// The source paths of a tracks list file (".abp"): one path per line, CR-LF
// or LF, UTF-8 or else Latin-1; blank lines are skipped. Nothing when the
// file cannot be read.
std::optional<QStringList> ReadTracksListFile(const QString& path);

} // namespace vantrel::burn
