#pragma once

#include "engines/common/AudioTags.h"

#include <QtGlobal>

namespace vantrel::engines {

// What an MP3 conversion is asked for, as far as the size of its file goes.
struct Mp3SizeRequest {
    qint64 durationMs = 0;
    int sourceRate = 44100; // Hz of the source; 0 when unknown (taken as 44.1 kHz)
    int channels = 2;       // of the source; the MP3 has at most two
    bool vbr = false;
    int bitrateKbps = 128;     // CBR; 0 for LAME's own default
    int quality = 2;           // VBR quality 0 (best) to 9
    int maxVbrBitrateKbps = 0; // VBR ceiling; 0 for none
    int sampleRate = 0;        // the rate asked for; 0 keeps the source's (or LAME's choice)
    bool id3v1 = true;         // an ID3v1 block closes the file when there are tags
    bool levelled = false;     // loudness levelling adds its ReplayGain texts
    AudioTags tags;            // the tags the file will carry
    CoverArt cover;            // the picture its ID3v2 tag will carry
};

struct Mp3SizeEstimate {
    qint64 bytes = 0;
    // False for a VBR file, whose size depends on the music: `bytes` is then
    // what the quality setting gives on average.
    bool exact = true;
};

// The size of the MP3 file the converter writes for `request`: for CBR the
// frames LAME makes of the play time (its own frame count, encoder delay and
// padding included), the info frame in front, the ID3v2 tag with its padding
// and the ID3v1 block; for VBR the same overhead around the average bit rate
// of the quality. Asks LAME only for its frame layout, never encodes.
Mp3SizeEstimate estimateMp3Size(const Mp3SizeRequest& request);

} // namespace vantrel::engines
