#pragma once

#include "engines/common/AudioTags.h"
#include "tracks/DiscPlan.h"
#include "tracks/DiscSize.h"
#include "tracks/TracksModel.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vantrel::burn {

// One track of a burn as it stood in the list at Burn.
struct PlannedTrack {
    tracks::TrackId id = 0;
    QString name;   // "FileName"
    QString source; // "Location"
    // Decoded by this burn: the decode flag ("Info" is "1"), or a file that
    // only looks like an MP3; the disc's profile may add more.
    bool decode = false;
    QString formatText; // "COL_FORMAT"
    engines::AudioTags tags;
    // What this track's MP3 is made from (DecodedTrack::recipe); set by
    // SettleDecoding.
    QString recipe;
    // The MP3 an earlier burn recorded for the track, matching or not: a new
    // one is written over it rather than beside it.
    tracks::DecodedTrack earlier;
    // The MP3 that goes on the disc for a track to decode: an earlier one
    // that still matches, or the one this job writes; "" until there is one.
    QString decodedFile;
    // The track's key in the conversion cache ("" when it is not cached),
    // and whether its MP3 came from there.
    QString cacheKey;
    bool fromCache = false;
    // Fit to disc's constant bit rate for this track; 0 keeps its format's.
    int fitKbps = 0;

    // The file that goes on the disc: the MP3 for a track to decode, else the source.
    QString discFile() const { return decode ? decodedFile : source; }
};

// What a burn job works on, taken from the list at Burn: the tracks in list
// order with everything the job needs of them, and the temp folder. The job
// never reads the list again, so removing, moving or sorting rows while it
// runs leaves the disc as the list was; it hands what it made back by track
// id (TracksModel::SetDecoded), to the tracks still listed.
struct BurnPlan {
    std::vector<PlannedTrack> tracks;
    // Where the decoded MP3s go, ending in "/" (or "" for the working folder).
    QString tempFolder;
};

// The plan of the list as it is now. Which tracks are decoded, and how,
// is settled afterwards (SettleDecoding): the disc's profile may add tracks
// to decode and levelling gives each its gain.
BurnPlan TakeBurnPlan(const tracks::TracksModel& tracks, const QString& tempFolder);

// Describes how a track's MP3 is made: its source (path, size, time), its
// MP3 format text, its tags when they are not copied from the source, and
// `rules`, what the job adds (the profile's sample rate, levelling's gain).
QString DecodeRecipe(const PlannedTrack& track, const QString& rules);

// Fixes the recipe of a track to decode and, when the MP3 an earlier burn
// recorded for it still exists unchanged and was made by that recipe, plans
// the track with that MP3, which is then not decoded again.
void SettleDecoding(PlannedTrack& track, const QString& rules);

// The tracks as the disc check sees them, in plan order.
QList<tracks::PlanTrack> DiscCheckTracks(const BurnPlan& plan);

// What each planned track's size on the disc is worked out from: a track to
// decode is probed (headers only) for its play time, rate, channels and
// tags; any other is its file's size.
QList<tracks::TrackSizing> SizeTracks(const BurnPlan& plan, const tracks::DecodeRules& rules);

// The record of an MP3 just written for a planned track.
tracks::DecodedTrack RecordDecoded(const PlannedTrack& track, const QString& file);

} // namespace vantrel::burn
