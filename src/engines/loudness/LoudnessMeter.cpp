/*
 * Measures loudness in the BS.1770 way. Float frames go to libebur128 in momentary mode, and its
 * momentary loudness is sampled every 100 ms once 400 ms have gone in; each reading is stored as
 * one gating block's energy. A TruePeakMeter sees the same frames. gatedLoudness applies the −70
 * LUFS absolute gate and the −10 LU relative gate over one or several tracks' blocks. Keeping
 * energies rather than a finished figure lets an album pool its tracks' blocks.
 */
#include "engines/loudness/LoudnessMeter.h"

#include "engines/loudness/TruePeakMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel::engines {

namespace {

constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kRelativeGateLu = -10.0;
// BS.1770's offset between K-weighted mean square and LUFS.
constexpr double kLufsOffset = -0.691;
// Stands for silence; lufsToEnergy maps it to 0, which fails the absolute gate.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// An energy of 1 is −0.691 LUFS and 0.01 is −20.691 LUFS.
double energyToLufs(double energy) {
    return energy > 0.0 ? kLufsOffset + 10.0 * std::log10(energy) : kMinusInfinity;
}

double lufsToEnergy(double lufs) {
    return std::isfinite(lufs) ? std::pow(10.0, (lufs - kLufsOffset) / 10.0) : 0.0;
}

} // namespace

double gatedLoudness(const std::vector<const std::vector<double>*>& blockLists) {
    const double absoluteGate = lufsToEnergy(kAbsoluteGateLufs);
    double sum = 0.0;
    long long count = 0;
    for (const auto* blocks : blockLists) {
        for (const double energy : *blocks) {
            if (energy >= absoluteGate) {
                sum += energy;
                ++count;
            }
        }
    }
    if (count == 0) {
        return kMinusInfinity;
    }
    // The relative gate is one tenth of the mean gated energy: if the kept blocks average −20
    // LUFS, blocks under −30 LUFS drop out.
    const double relativeGate = sum / double(count) * std::pow(10.0, kRelativeGateLu / 10.0);
    sum = 0.0;
    count = 0;
    for (const auto* blocks : blockLists) {
        for (const double energy : *blocks) {
            if (energy >= absoluteGate && energy >= relativeGate) {
                sum += energy;
                ++count;
            }
        }
    }
    // −infinity when no block passes both gates.
    return count == 0 ? kMinusInfinity : energyToLufs(sum / double(count));
}

double LoudnessMeasurement::integratedLufs() const {
    return gatedLoudness({&blockEnergies});
}

double LoudnessMeasurement::truePeakDbtp() const {
    return truePeak > 0.0 ? 20.0 * std::log10(truePeak) : kMinusInfinity;
}

// False for silence or under 400 ms of audio, since then no block passes or none exists.
bool LoudnessMeasurement::hasLoudness() const {
    return std::isfinite(integratedLufs());
}

struct LoudnessMeter::Private {
    ebur128_state* state = nullptr;
    std::unique_ptr<TruePeakMeter> peaks;
    int channels = 0;
    // libebur128 forms a gating block every 100 ms once 400 ms are in; the
    // momentary loudness read exactly at those moments is that block.
    std::size_t framesPer100Ms = 0;
    // intoChunk counts frames into the current 100 ms; chunks counts finished ones.
    std::size_t intoChunk = 0;
    long long chunks = 0;
    long long frames = 0;
    std::vector<double> blocks;
    bool failed = false;

    ~Private() {
        if (state) {
            ebur128_destroy(&state);
        }
    }
};

LoudnessMeter::LoudnessMeter(int sampleRate, int channels) : d(std::make_unique<Private>()) {
    // A non-positive rate or channel count leaves state null, so isValid is false and add refuses
    // all input.
    if (sampleRate > 0 && channels > 0) {
        d->state = ebur128_init(static_cast<unsigned>(channels),
                                static_cast<unsigned long>(sampleRate), EBUR128_MODE_M);
        d->peaks = std::make_unique<TruePeakMeter>(sampleRate, channels);
    }
    d->channels = channels;
    // Rounds to the nearest frame: (44100 + 5) / 10 = 4410.
    d->framesPer100Ms = std::size_t(sampleRate + 5) / 10;
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::isValid() const {
    return d->state != nullptr && !d->failed;
}

bool LoudnessMeter::add(const float* samples, std::size_t frames) {
    if (!isValid()) {
        return false;
    }
    d->frames += static_cast<long long>(frames);
    d->peaks->add(samples, frames);
    while (frames > 0) {
        // Feeding only up to the next 100 ms boundary makes the reading fall exactly on it: with
        // 4410 per chunk, 4000 already in and 1000 given, 410 go in, then 590.
        const std::size_t take = std::min(frames, d->framesPer100Ms - d->intoChunk);
        if (ebur128_add_frames_float(d->state, samples, take) != EBUR128_SUCCESS) {
            // The failure sticks: isValid turns false and every later add returns false.
            d->failed = true;
            return false;
        }
        samples += take * std::size_t(d->channels);
        frames -= take;
        d->intoChunk += take;
        if (d->intoChunk == d->framesPer100Ms) {
            d->intoChunk = 0;
            // From the fourth finished chunk on, each chunk adds a block, so 1 s of audio yields 7
            // blocks.
            if (++d->chunks >= 4) {
                double momentary = kMinusInfinity;
                ebur128_loudness_momentary(d->state, &momentary);
                d->blocks.push_back(lufsToEnergy(momentary));
            }
        }
    }
    return true;
}

LoudnessMeasurement LoudnessMeter::result() const {
    LoudnessMeasurement measurement;
    measurement.blockEnergies = d->blocks;
    measurement.frames = d->frames;
    // truePeak keeps its default when the meter was built with an invalid rate or channel count.
    if (d->peaks) {
        measurement.truePeak = d->peaks->truePeak();
    }
    return measurement;
}

} // namespace vantrel::engines
