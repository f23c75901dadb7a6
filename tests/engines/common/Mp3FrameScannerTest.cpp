/*
 * Unit tests for the MPEG audio header parser and frame scanner, built from hand-made bytes with
 * no external program. The header table checks each parsed field, and malformed headers must be
 * rejected. Synthetic files check that frames are counted between ID3 tags and junk, and that
 * noise yields nothing.
 */
#include "engines/common/Mp3FrameScanner.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vantrel::engines;

namespace {

struct HeaderCase {
    std::uint8_t bytes[4];
    int version, layer, bitrate, rate, frameBytes, samples;
};

TEST(Mp3FrameScannerTest, ParsesHeaders) {
    const HeaderCase cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, 1, 3, 128, 44100, 417, 1152}, // MPEG-1 L3 128k
        {{0xFF, 0xFB, 0x92, 0x44}, 1, 3, 128, 44100, 418, 1152}, // padded
        {{0xFF, 0xF3, 0x80, 0xC4}, 2, 3, 64, 22050, 208, 576},   // MPEG-2 L3 mono
        {{0xFF, 0xE3, 0x40, 0xC4}, 25, 3, 32, 11025, 208, 576},  // MPEG-2.5
        {{0xFF, 0xFD, 0xA4, 0x00}, 1, 2, 192, 48000, 576, 1152}, // MPEG-1 L2
    };
    // frameBytes includes the padding slot, so the padded header comes out one byte larger than
    // the plain one, 418 against 417.
    for (const HeaderCase& c : cases) {
        const auto h = parseMpegFrameHeader(c.bytes);
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->layer, c.layer);
        EXPECT_EQ(h->bitrateKbps, c.bitrate);
        EXPECT_EQ(h->sampleRate, c.rate);
        EXPECT_EQ(h->frameBytes, c.frameBytes);
        EXPECT_EQ(h->samplesPerFrame, c.samples);
    }
    const std::uint8_t bad[][4] = {{0xFF, 0xFB, 0xF0, 0x44},  // bad bitrate
                                   {0xFF, 0xFB, 0x0C, 0x44},  // free format
                                   {0xFF, 0xF9, 0x90, 0x44},  // reserved layer
                                   {0xFF, 0xEB, 0x90, 0x44},  // reserved version
                                   {0xFE, 0xFB, 0x90, 0x44}}; // no sync
    for (const auto& b : bad) {
        EXPECT_FALSE(parseMpegFrameHeader(b).has_value());
    }
}

// Frames of 417 bytes (128 kbit/s at 44.1 kHz) between an ID3v2 tag, junk
// and an ID3v1 tag that happens to hold a sync pattern.
TEST(Mp3FrameScannerTest, CountsFramesBetweenTagsAndJunk) {
    // A 10-byte ID3v2 header whose last size byte is 20, followed by a 20-byte body of 0xFF bytes.
    std::vector<std::uint8_t> data = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    data.insert(data.end(), 20, 0xFF);
    data.insert(data.end(), {0x00, 0xFF, 0x12}); // junk before the first frame
    const std::uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x44};
    for (int i = 0; i < 100; ++i) {
        data.insert(data.end(), header, header + 4);
        // 4 header bytes plus 413 filler bytes give each frame the 417 bytes its header declares,
        // so each header starts where the previous frame ends.
        data.insert(data.end(), 413, std::uint8_t(0x55));
    }
    data.insert(data.end(), {'T', 'A', 'G'});
    // "TAG" plus 125 bytes makes the 128-byte ID3v1 block. Its "TAG" marker and 0xFF bytes must
    // not add a 101st frame.
    data.insert(data.end(), 125, 0xFF);
    const Mp3ScanResult result = scanMp3Frames(data.data(), data.size());
    ASSERT_TRUE(result.found);
    EXPECT_EQ(result.frames, 100);
    // 100 frames × 1152 samples = 115200 samples, and 115200 / 44100 s ≈ 2612.2 ms, reported as
    // 2612.
    EXPECT_EQ(result.samples, 115200);
    EXPECT_EQ(result.durationMs(), 2612);
}

TEST(Mp3FrameScannerTest, NothingToFindInNoise) {
    std::vector<std::uint8_t> data(5000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = std::uint8_t(i * 13);
    }
    EXPECT_FALSE(scanMp3Frames(data.data(), data.size()).found);
    // Two bytes are too short for a 4-byte header, so nothing can be found.
    EXPECT_FALSE(scanMp3Frames(data.data(), 2).found);
}

} // namespace
