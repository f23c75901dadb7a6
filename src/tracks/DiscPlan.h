#pragma once

#include "engines/discwriter/DiscNames.h"
#include "settings/DiscProfiles.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel::tracks {

class TracksModel;

// One track as the disc check sees it, in list order.
struct PlanTrack {
    QString file;        // the file written or decoded (the list's "Location")
    QString fileName;    // the list's "FileName"
    bool decode = false; // marked for decoding
    bool vbr = false;    // its MP3 format asks for a variable bit rate
    int bitrateKbps = 0; // its format's constant bit rate; 0 for LAME's own
};

// Something on the disc that breaks the chosen profile.
struct DiscFinding {
    enum class Level { Warning, Error };
    // An error stops the burn; a warning is mended on the way or only said.
    Level level = Level::Warning;
    int track = 0;   // list position from 1; 0 for the disc as a whole
    QString problem; // "48 kHz MP3"
    QString outcome; // "will be decoded to 44.1 kHz"
    // The disc holds more files than the profile's players read (a split
    // over several discs mends it).
    bool fileLimit = false;
};

// The disc a list makes under a profile, worked out before anything is
// decoded: each track's names in every tree, which tracks are decoded, the
// playlists, and what breaks the profile. The burn job, the burn window and
// `vantrel-cli check` all take it from planDisc.
struct DiscPlan {
    settings::DiscProfile profile;
    QString volumeId;
    // Per track: decoded, because the list asks for it or to follow the profile.
    QList<bool> decode;
    // Per track, then one per playlist.
    QList<engines::discwriter::PlannedName> names;
    // Disc names of the playlists: "<volume ID>.m3u", and ".m3u8" when a
    // name does not fit Latin-1.
    QStringList playlists;
    QList<DiscFinding> findings;
    // What the file system adds beyond the files' own blocks (DiscSize adds
    // the files); -1 when the names could not be planned.
    qint64 fileSystemBytes = -1;
    // More files than the profile's players read.
    bool tooManyFiles = false;

    bool hasErrors() const;
    bool hasWarnings() const;
    // 0 clean, 1 with warnings, 2 with errors.
    int exitCode() const;
    qsizetype trackCount() const { return decode.size(); }
    // The disc name (Rock Ridge and Joliet) of track `index` (from 0).
    QString discName(qsizetype index) const;
    // The bytes of a playlist: the tracks in list order, a relative name a
    // line, CR-LF. `utf8` false gives the ".m3u" in Latin-1, naming a track
    // whose name does not fit by its ISO 9660 name.
    QByteArray playlistBytes(bool utf8) const;
};

// The tracks of the list as they stand, in list order.
QList<PlanTrack> planTracks(const TracksModel& tracks);

// The file system a profile's discs are written with.
engines::DiscFormat discFormat(const settings::DiscProfile& profile);

DiscPlan planDisc(const QList<PlanTrack>& tracks, const settings::DiscProfile& profile,
                  const QString& volumeId);

// "Track 3 (song.wav): 48 kHz source: resampled to 44.1 kHz", or "Disc: ..."
// for the disc as a whole, with "Error: " or "Warning: " in front.
QString findingText(const DiscFinding& finding, const DiscPlan& plan);

} // namespace vantrel::tracks
