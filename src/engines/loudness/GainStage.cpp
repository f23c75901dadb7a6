/*
 * Scales interleaved PCM in place by one linear gain, chosen by sample format. Floats are just
 * multiplied; the integer formats go through scaleIntegers, which scales around the format's
 * silence value, rounds, and clamps to the type's range. Trailing bytes that do not fill a whole
 * sample are left untouched.
 */
#include "engines/loudness/GainStage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vantrel::engines {

namespace {

// memcpy reads and writes samples at any alignment of data. zero is the silence value, 128 for
// unsigned 8-bit: U8 200 with gain 0.5 gives (200 − 128) × 0.5 + 128 = 164, and S16 30000 × 1.2 =
// 36000 is held at 32767.
template <typename Sample>
void scaleIntegers(char* data, qint64 bytes, double gain, double low, double high, double zero) {
    const qint64 count = bytes / qint64(sizeof(Sample));
    for (qint64 i = 0; i < count; ++i) {
        Sample sample;
        std::memcpy(&sample, data + i * qint64(sizeof(Sample)), sizeof(Sample));
        const double scaled = std::nearbyint((double(sample) - zero) * gain + zero);
        sample = Sample(std::clamp(scaled, low, high));
        std::memcpy(data + i * qint64(sizeof(Sample)), &sample, sizeof(Sample));
    }
}

} // namespace

void applyGain(char* data, qint64 bytes, SampleFormat format, double gain) {
    switch (format) {
    case SampleFormat::Float: {
        const qint64 count = bytes / qint64(sizeof(float));
        // Float samples are not clamped, so values may pass ±1.
        const auto factor = float(gain);
        for (qint64 i = 0; i < count; ++i) {
            float sample;
            std::memcpy(&sample, data + i * qint64(sizeof(float)), sizeof(float));
            sample *= factor;
            std::memcpy(data + i * qint64(sizeof(float)), &sample, sizeof(float));
        }
        break;
    }
    case SampleFormat::S16:
        scaleIntegers<std::int16_t>(data, bytes, gain, -32768.0, 32767.0, 0.0);
        break;
    case SampleFormat::S32:
        scaleIntegers<std::int32_t>(data, bytes, gain, -2147483648.0, 2147483647.0, 0.0);
        break;
    case SampleFormat::U8:
        scaleIntegers<std::uint8_t>(data, bytes, gain, 0.0, 255.0, 128.0);
        break;
    }
}

} // namespace vantrel::engines
