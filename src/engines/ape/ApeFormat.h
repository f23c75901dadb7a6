#pragma once

#include <array>
#include <cstdint>

// Constants of the Monkey's Audio file layout that this encoder writes
// (file version 3.99: descriptor, header, seek table, frames, APEv2 tag).
namespace vantrel::ape::format {

inline constexpr std::uint16_t kFileVersion = 3990;
inline constexpr std::uint32_t kDescriptorBytes = 52;
inline constexpr std::uint32_t kHeaderBytes = 24;

// No WAV header is stored; a decoder that wants one builds it.
inline constexpr std::uint16_t kFlagCreateWavHeader = 32;

// Frame flags, stored after the frame CRC when its top bit is set.
inline constexpr std::uint32_t kCrcHasFrameFlags = 0x80000000u;
inline constexpr std::uint32_t kFrameMonoSilence = 1;
inline constexpr std::uint32_t kFrameStereoSilence = 3;
inline constexpr std::uint32_t kFramePseudoStereo = 4;

inline constexpr int kLevelCount = 5;

// Compression type stored in the header for levels 0 (fast) to 4 (insane).
inline constexpr std::uint16_t compressionType(int level) {
    return static_cast<std::uint16_t>((level + 1) * 1000);
}

// Blocks (one sample of every channel) per frame. Bigger frames at the two
// highest levels give the long filters more time to adapt.
inline constexpr std::uint32_t blocksPerFrame(int level) {
    constexpr std::uint32_t kBase = 73728;
    return level < 3 ? kBase : level == 3 ? kBase * 4 : kBase * 16;
}

// The adaptive filter stages of each level, in the order a decoder applies
// them; order 0 ends the list.
struct FilterStage {
    int order;
    int fractionBits;
};
inline constexpr std::array<std::array<FilterStage, 3>, kLevelCount> kFilterStages{{
    {{{0, 0}, {0, 0}, {0, 0}}},
    {{{16, 11}, {0, 0}, {0, 0}}},
    {{{64, 11}, {0, 0}, {0, 0}}},
    {{{32, 10}, {256, 13}, {0, 0}}},
    {{{16, 11}, {256, 13}, {1280, 15}}},
}};

} // namespace vantrel::ape::format
