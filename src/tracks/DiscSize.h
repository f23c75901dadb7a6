#pragma once

#include "engines/common/AudioTags.h"
#include "engines/transcode/Mp3SizeEstimate.h"

#include <QList>
#include <QString>

namespace vantrel::tracks {

class TracksModel;
struct DiscPlan;

// What the size of one track's file on the disc is worked out from.
struct TrackSizing {
    bool decode = false;
    // A track written as it is: its file's size.
    qint64 fileBytes = 0;
    // A track decoded: how its MP3 is made.
    engines::Mp3SizeRequest mp3;
};

// The disc a list makes, in bytes, before anything is decoded.
struct DiscSize {
    QList<qint64> trackBytes; // per track, in list order
    // The tracks' files added up, as the capacity check after decoding adds them.
    qint64 filesBytes = 0;
    // The whole disc: each file in whole blocks, the playlists and what the
    // file system adds; -1 when the names could not be planned.
    qint64 imageBytes = -1;
    // False when a VBR track's size is only what its quality gives on average.
    bool exact = true;
};

// What decoding adds to a track's own MP3 format: the profile's rules, and
// for a format text that leaves a value out, the value the converter keeps.
struct DecodeRules {
    int sampleRate = 0;
    bool constantBitrate = false;
    bool id3v1 = true;
    // The largest cover the MP3s carry (bytes; pixels each way; 0: any).
    int coverMaxBytes = 0;
    int coverMaxPixels = 0;
    bool levelled = false;
    bool vbr = false;
    int bitrateKbps = 128;
    int maxVbrBitrateKbps = 320;
    int quality = 2;
};

// How a track of format text `formatText` is decoded from a source of
// `durationMs`, `sourceRate` Hz and `channels`: `sourceTags` go into the
// MP3 when the format copies the source's tags, `listTags` otherwise; the
// source's `cover` either way, when the rules let it.
engines::Mp3SizeRequest decodeRequest(const QString& formatText, qint64 durationMs, int sourceRate,
                                      int channels, const engines::AudioTags& sourceTags,
                                      const engines::AudioTags& listTags, const DecodeRules& rules,
                                      const engines::CoverArt& cover = {});

// The size of each track and of the disc `plan` lays out. `cbrKbps` above 0
// decodes every decoded track at a constant bit rate of at most that: its
// own bit rate when lower.
DiscSize measureDisc(const QList<TrackSizing>& tracks, const DiscPlan& plan, int cbrKbps = 0);

// The bit rate a decoded track gets when the disc is fitted at `cbrKbps`.
int fittedBitrate(const engines::Mp3SizeRequest& track, int cbrKbps);

// True when a disc of `size` fits `room` bytes of free space: the whole
// image, and the files with `margin` to spare (the rule of the capacity
// check after decoding).
bool discFits(const DiscSize& size, qint64 room, qint64 margin);

// The constant bit rates of MP3 (MPEG-1 layer III), in kbit/s, lowest first.
const QList<int>& mp3Bitrates();

// Fit to disc: the highest MP3 bit rate, at least `floorKbps` and at most
// the highest of the decoded tracks' own, with which the disc fits `room`
// (see discFits); 0 when none does.
int fitBitrate(const QList<TrackSizing>& tracks, const DiscPlan& plan, qint64 room, qint64 margin,
               int floorKbps);

// The list as it stands, from what the list knows without opening a file
// (its play times in whole seconds, its tags, 44.1 kHz stereo for sources),
// laid out as a disc for computers: for the main window's status bar.
DiscSize estimateListSize(const TracksModel& tracks);
// The same laid out as `plan` (the list's plan under the chosen profile).
DiscSize estimateListSize(const TracksModel& tracks, const DiscPlan& plan);

// "≈ 612.4 MB" (and "~" in front of the number when a VBR track's size is
// only estimated), in MB of 1,000,000 bytes, as disc sizes are sold.
QString discSizeText(const DiscSize& size);

} // namespace vantrel::tracks
