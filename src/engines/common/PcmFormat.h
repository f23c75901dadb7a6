#pragma once

#include <cstddef>

namespace vantrel::engines {

// Interleaved sample layouts the decoder can deliver. S32 carries sources
// wider than 16 bits (24-bit samples sit in its upper three bytes, as FFmpeg
// delivers them).
enum class SampleFormat { U8, S16, Float, S32 };

inline constexpr int bytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::U8:
        return 1;
    case SampleFormat::S16:
        return 2;
    case SampleFormat::Float:
    case SampleFormat::S32:
        return 4;
    }
    return 0;
}

// A stream of interleaved PCM frames; a frame holds one sample per channel.
struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;
    SampleFormat sampleFormat = SampleFormat::S16;

    int bytesPerFrame() const { return channels * bytesPerSample(sampleFormat); }
    bool isValid() const { return sampleRate > 0 && channels > 0; }
    bool operator==(const PcmFormat&) const = default;
};

} // namespace vantrel::engines
