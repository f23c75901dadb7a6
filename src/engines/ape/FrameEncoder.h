#pragma once

#include "engines/ape/AdaptiveFilter.h"
#include "engines/ape/ChannelPredictor.h"

#include <cstdint>
#include <vector>

namespace vantrel::ape {

// Turns one frame of interleaved PCM into the frame's bytes. Frames are independent: every filter,
// predictor and coder state starts afresh.
class FrameEncoder {
public:
    FrameEncoder(int level, int bitsPerSample, int channels);

    // Samples are signed and within the sample width (8-bit ones centred on
    // 0). Appends the frame's byte stream to `out`: frames follow each other
    // without gaps, and the file stores the whole stream as little-endian
    // 32-bit words counted from the first frame. Returns false
    // when the predictors cannot represent the frame (no real signal of the
    // supported widths gets there).
    bool encode(const std::int32_t* interleaved, int blocks, std::vector<std::uint8_t>& out);

private:
    std::uint32_t frameCrc(const std::int32_t* interleaved, int blocks);
    void runFilters(std::vector<AdaptiveFilter>& filters, std::int32_t* data, int blocks);

    int m_bitsPerSample;
    int m_channels;
    std::vector<AdaptiveFilter> m_filters[2];
    StereoPredictor m_stereo;
    MonoPredictor m_mono;
    std::vector<std::int32_t> m_x;
    std::vector<std::int32_t> m_y;
    std::vector<std::uint8_t> m_crcBytes;
    std::vector<std::uint8_t> m_coded;
};

} // namespace vantrel::ape
