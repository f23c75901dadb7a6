#pragma once

#include <cstddef>
#include <vector>

namespace vantrel::engines {

// The true peak of interleaved float PCM by ITU-R BS.1770's own method: four
// times oversampling through the 48-tap interpolation filter of its Annex 2,
// the highest magnitude of the samples and the interpolated values. Done here
// in float, a few times faster than libebur128's double-precision true-peak
// mode, because it runs over every track of a disc before any is encoded.
class TruePeakMeter {
public:
    TruePeakMeter(int sampleRate, int channels);

    void add(const float* samples, std::size_t frames);
    // Linear, 1.0 being full scale.
    double truePeak() const { return m_peak; }

private:
    int m_channels;
    bool m_oversample;
    std::vector<std::vector<float>> m_history; // the last taps - 1 samples of each channel
    std::vector<float> m_work;
    float m_peak = 0.0f;
};

} // namespace vantrel::engines
