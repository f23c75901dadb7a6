#pragma once

#include <cstdint>
#include <optional>

namespace vantrel::id3 {

// The header of one MPEG audio frame, the one parser of it: the check that a
// file is MPEG audio before a tag is written and the frame counter of the
// decoder both read frames through it.
struct MpegFrameHeader {
    int version = 0; // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer = 0;   // 1, 2 or 3
    int bitrateKbps = 0;
    int sampleRate = 0;
    int channels = 0;
    int frameBytes = 0;
    int samplesPerFrame = 0;
};

// Parses four header bytes; empty for anything that is not a usable frame
// header (free-format and reserved values included).
std::optional<MpegFrameHeader> parseMpegFrameHeader(const std::uint8_t* bytes);

// Whether four bytes are the header of a free-format frame: valid in all
// but the bit rate, which the encoder chose and the header does not give.
bool isFreeFormatHeader(const std::uint8_t* bytes);

// Frames of one stream share version, layer and sample rate.
bool sameMpegStream(const MpegFrameHeader& a, const MpegFrameHeader& b);

} // namespace vantrel::id3
