/*
 * Decodes a four-byte MPEG audio frame header into version, layer, bit rate, sample rate, channels
 * and frame length, using lookup tables indexed by header bits. Reserved and free-format values
 * yield no header.
 */
#include "id3/MpegFrameHeader.h"

namespace vantrel::id3 {

namespace {

// Indexed by [MPEG-1 or not][layer - 1][bit rate index]. Entries 0 and 15 are never read, since
// those indices are refused.
constexpr int kBitrates[2][3][16] = {
    // MPEG-1: layers I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    // MPEG-2 and 2.5: layers I, II, III
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kSampleRates[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

} // namespace

std::optional<MpegFrameHeader> parseMpegFrameHeader(const std::uint8_t* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    // versionBits 3 is MPEG-1, 2 is MPEG-2, 0 is MPEG-2.5 and 1 is reserved; layerBits 3 is layer
    // I, 2 is II, 1 is III and 0 is reserved.
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    MpegFrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int table = h.version == 1 ? 0 : 1;
    h.bitrateKbps = kBitrates[table][h.layer - 1][bitrateIndex];
    h.sampleRate = kSampleRates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][rateIndex];
    // Channel mode 3 is mono; the other three modes carry two channels.
    h.channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
    const int padding = (b[2] >> 1) & 1;
    const int bitrate = h.bitrateKbps * 1000;
    if (h.layer == 1) {
        h.samplesPerFrame = 384;
        h.frameBytes = (12 * bitrate / h.sampleRate + padding) * 4;
    } else if (h.layer == 2 || h.version == 1) {
        h.samplesPerFrame = 1152;
        // Example: MPEG-1 Layer III at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417
        // bytes, or 418 with padding.
        h.frameBytes = 144 * bitrate / h.sampleRate + padding;
    } else {
        h.samplesPerFrame = 576;
        // MPEG-2 and 2.5 Layer III frames hold half the samples, hence the factor 72. Example: 64
        // kbps at 22050 Hz gives 208 bytes.
        h.frameBytes = 72 * bitrate / h.sampleRate + padding;
    }
    return h;
}

bool isFreeFormatHeader(const std::uint8_t* b) {
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && versionBits != 1 && layerBits != 0 &&
           (b[2] >> 4) == 0 && ((b[2] >> 2) & 3) != 3;
}

// Bit rate, padding and channels are not compared, so frames of a variable-bit-rate stream still
// match.
bool sameMpegStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

} // namespace vantrel::id3
