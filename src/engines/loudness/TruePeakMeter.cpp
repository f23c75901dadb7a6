/*
 * Measures the true peak of interleaved float PCM one channel at a time: each channel runs through
 * a four-phase, twelve-tap filter, and the peak is the largest magnitude among the samples and the
 * interpolated values. Each `add` places the channel's samples behind the last eleven kept from
 * the previous call, so the filter runs across call boundaries as over one continuous stream. A
 * vectorisable helper covers whole groups of eight frames and a scalar loop covers the rest.
 */
#include "engines/loudness/TruePeakMeter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel::engines {

namespace {

// Four phases of twelve taps make the 48 coefficients; each interpolated value is the dot product
// of one phase with twelve consecutive samples.
constexpr std::size_t kTaps = 12;
constexpr std::size_t kPhases = 4;

// BS.1770-4 Annex 2, phases 0 to 3, each in the order of the newest sample
// last so that the inner loop runs forward over the samples.
constexpr std::array<std::array<float, kTaps>, kPhases> kPhaseTaps = [] {
    constexpr double annex[kPhases][kTaps] = {
        {0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875,
         0.1373291015625, 0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250,
         0.0148925781250, -0.0083007812500},
        {-0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500,
         0.4650878906250, 0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625,
         0.0330810546875, -0.0189208984375},
        {-0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125,
         0.7797851562500, 0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000,
         0.0292968750000, -0.0291748046875},
        {-0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750,
         0.9721679687500, 0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125,
         0.0109863281250, 0.0017089843750}};
    std::array<std::array<float, kTaps>, kPhases> taps{};
    for (std::size_t p = 0; p < kPhases; ++p) {
        for (std::size_t k = 0; k < kTaps; ++k) {
            // Reversing each row puts the tap for the newest sample at index kTaps - 1, matching
            // x[n + kTaps - 1] as the current frame in both filter loops.
            taps[p][kTaps - 1 - k] = float(annex[p][k]);
        }
    }
    return taps;
}();

// The peak of the oversampled signal over whole groups of eight samples;
// *done says how many samples it covered. Eight lanes of running maxima let
// the compiler vectorise over the samples (with AVX2 where the processor has
// it).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
float lanePeak(const float* x, std::size_t frames, std::size_t* done) {
    constexpr std::size_t kLanes = 8;
    std::array<float, kLanes> lanes{};
    std::size_t n = 0;
    // Only full groups of eight are taken, so 20 frames give 16 here and leave 4 to the caller;
    // the reads reach x[frames + kTaps - 2], inside the caller's history-prefixed buffer.
    for (; n + kLanes <= frames; n += kLanes) {
        for (const auto& taps : kPhaseTaps) {
            std::array<float, kLanes> sums{};
            for (std::size_t k = 0; k < kTaps; ++k) {
                for (std::size_t lane = 0; lane < kLanes; ++lane) {
                    sums[lane] += taps[k] * x[n + lane + k];
                }
            }
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                const float magnitude = std::fabs(sums[lane]);
                lanes[lane] = lanes[lane] > magnitude ? lanes[lane] : magnitude;
            }
        }
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            // The current sample itself counts as well, beside its four interpolated values.
            const float magnitude = std::fabs(x[n + lane + kTaps - 1]);
            lanes[lane] = lanes[lane] > magnitude ? lanes[lane] : magnitude;
        }
    }
    *done = n;
    // Lanes start at zero, so fewer than eight frames yield 0 with *done set to 0.
    float peak = 0.0f;
    for (const float lane : lanes) {
        peak = std::max(peak, lane);
    }
    return peak;
}

} // namespace

// A negative channel count becomes zero, and add then leaves the stored peak as it was.
TruePeakMeter::TruePeakMeter(int sampleRate, int channels)
    : m_channels(std::max(channels, 0)),
      // At 96 kHz and above the samples themselves are close enough.
      m_oversample(sampleRate < 96000),
      m_history(std::size_t(m_channels), std::vector<float>(kTaps - 1, 0.0f)) {}

void TruePeakMeter::add(const float* samples, std::size_t frames) {
    const auto channels = std::size_t(m_channels);
    float peak = m_peak;
    for (std::size_t c = 0; c < channels; ++c) {
        if (!m_oversample) {
            for (std::size_t n = 0; n < frames; ++n) {
                peak = std::max(peak, std::fabs(samples[n * channels + c]));
            }
            continue;
        }
        std::vector<float>& history = m_history[c];
        // m_work is reused across channels and calls: kTaps - 1 history samples, then this call's
        // frames of channel c.
        m_work.resize(kTaps - 1 + frames);
        std::copy(history.begin(), history.end(), m_work.begin());
        for (std::size_t n = 0; n < frames; ++n) {
            m_work[kTaps - 1 + n] = samples[n * channels + c];
        }
        std::size_t n = 0;
        // n comes back as the frames lanePeak covered; the scalar loop finishes the rest with the
        // same taps.
        peak = std::max(peak, lanePeak(m_work.data(), frames, &n));
        const float* x = m_work.data();
        for (; n < frames; ++n) {
            for (const auto& taps : kPhaseTaps) {
                float sum = 0.0f;
                for (std::size_t k = 0; k < kTaps; ++k) {
                    sum += taps[k] * x[n + k];
                }
                peak = std::max(peak, std::fabs(sum));
            }
            peak = std::max(peak, std::fabs(x[n + kTaps - 1]));
        }
        // The last kTaps - 1 entries become the next call's history; with zero frames the history
        // is copied back unchanged.
        std::copy(m_work.end() - std::ptrdiff_t(kTaps - 1), m_work.end(), history.begin());
    }
    // One peak is kept across all channels and calls, and it never decreases.
    m_peak = peak;
}

} // namespace vantrel::engines
