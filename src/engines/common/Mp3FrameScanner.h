#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantrel::engines {

// The header of one MPEG audio frame.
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

struct Mp3ScanResult {
    bool found = false;
    std::int64_t frames = 0;
    std::int64_t samples = 0;
    int sampleRate = 0;
    std::int64_t durationMs() const { return sampleRate > 0 ? samples * 1000 / sampleRate : 0; }
};

// Counts the frames of an MPEG audio file: the only exact length of a VBR
// file that carries no Xing or VBRI header.
Mp3ScanResult scanMp3Frames(const std::uint8_t* data, std::size_t size);
Mp3ScanResult scanMp3File(const QString& path);

} // namespace vantrel::engines
