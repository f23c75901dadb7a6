#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The settings companion of a tracks list file: "<list file>.tracks" beside
// it ("party.abp.tracks", "tracks_tmp.tracks"). The list file itself stays
// one source path per line, so every earlier reader still reads it; the
// companion keeps what the track properties change, which the list cannot.
//
// The companion is UTF-8 text with CR-LF line ends (LF is read too):
//
//   VANTREL TRACK SETTINGS 1
//   [track]
//   source=/music/a.wav
//   decode=1
//   format=<the track's MP3 format text>
//   tagsfromsource=0
//   title=...
//   artist=...
//   album=...
//   track=...
//   year=...
//   genre=...
//   comment=...
//
// The first line names the format and its version. Then one "[track]"
// block per line of the list file, in the same order; inside a block each
// line is "key=value", keys in any order, unknown keys skipped (a later
// version may add some). Values escape a backslash as "\\", a line feed as
// "\n" and a carriage return as "\r", so a comment of several lines stays
// on one line. Lines starting with "#" and empty lines are skipped.
//
// Readers use the companion only when its sources are exactly the list
// file's lines; otherwise (a list edited by hand, a companion left from
// another list) the list opens with the default settings, as a list
// without companion does.
namespace vantrel::tracks {

class TracksModel;

// One track's settings as the companion keeps them.
struct TrackSettings {
    QString source;
    bool decode = false;
    QString format;
    bool tagsFromSource = false;
    QString title;
    QString artist;
    QString album;
    QString track;
    QString year;
    QString genre;
    QString comment;

    bool operator==(const TrackSettings&) const = default;
};

QString TrackSettingsPath(const QString& listPath);

QByteArray TrackSettingsContents(const QList<TrackSettings>& tracks);
// The blocks of a companion's bytes; nullopt when they are no companion
// (another first line, a key outside a block, a block without source).
std::optional<QList<TrackSettings>> ParseTrackSettings(const QByteArray& bytes);

// The settings of a row, and their way back into a row.
TrackSettings TrackSettingsOf(const TracksModel& tracks, int row);
void ApplyTrackSettings(TracksModel& tracks, int row, const TrackSettings& settings);

// Writes the companion of `listPath` for every row of `tracks` in one safe
// replace; false (the old companion whole) when that failed.
bool WriteTrackSettings(const TracksModel& tracks, const QString& listPath);

// After a list file was opened: gives each row the settings the companion
// holds for it, when there is a companion that agrees with `listLines` (the
// list file's lines). Rows are matched by source path, in order, so a track
// left out while opening (a missing file) takes nothing from the next one.
// Returns the number of rows that took settings.
int ApplyTrackSettingsFile(TracksModel& tracks, const QString& listPath,
                           const QStringList& listLines);

// Removes the companion of `listPath`, if any.
void RemoveTrackSettings(const QString& listPath);

} // namespace vantrel::tracks
