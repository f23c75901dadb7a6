#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vantrel::engines {

// What a loudness measurement of one stream of PCM found.
struct LoudnessMeasurement {
    // Mean energy of every 400 ms gating block (100 ms apart, K-weighted and
    // channel-weighted as ITU-R BS.1770 says). Kept rather than only the
    // integrated loudness so that an album's loudness is gated over all its
    // blocks, as if the tracks were one stream.
    std::vector<double> blockEnergies;
    // Highest true peak of any channel, linear (1.0 is full scale).
    double truePeak = 0.0;
    long long frames = 0;

    // Integrated loudness in LUFS; -infinity when nothing passes the
    // absolute gate (silence, or shorter than one block).
    double integratedLufs() const;
    // True peak in dBTP; -infinity for digital silence.
    double truePeakDbtp() const;
    bool hasLoudness() const;
};

// Integrated loudness (LUFS) of gating blocks with BS.1770's two gates: the
// absolute one at -70 LUFS and the relative one 10 LU below the loudness of
// what passed the first. Several tracks' blocks together give an album's.
double gatedLoudness(const std::vector<const std::vector<double>*>& blockLists);

// Measures interleaved float PCM as it is fed, with libebur128. One instance
// measures one stream on one thread.
class LoudnessMeter {
public:
    LoudnessMeter(int sampleRate, int channels);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // False when libebur128 refused the format (no channels, absurd rate).
    bool isValid() const;
    // Whole frames of interleaved float samples; false if the meter failed.
    bool add(const float* samples, std::size_t frames);
    // The measurement of everything added so far.
    LoudnessMeasurement result() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrel::engines
