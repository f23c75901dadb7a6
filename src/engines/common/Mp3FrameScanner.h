#pragma once

#include "id3/MpegFrameHeader.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantrel::engines {

// The frame header parser lives with the other MPEG format knowledge in id3/.
using id3::MpegFrameHeader;
using id3::parseMpegFrameHeader;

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

// Whether the MPEG audio of a file (after its ID3v2 tag) is free-format
// layer III: its first frame header gives no bit rate, and another such
// header of the same stream follows. FFmpeg does not decode it, and few
// players play it.
bool startsFreeFormat(const std::uint8_t* data, std::size_t size);
bool isFreeFormatMp3File(const QString& path);

} // namespace vantrel::engines
