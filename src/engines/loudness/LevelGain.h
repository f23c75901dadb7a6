#pragma once

#include "engines/loudness/LoudnessMeter.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantrel::engines {

// How a disc's decoded tracks are levelled.
enum class LoudnessMode {
    Off,   // tracks keep their own loudness
    Track, // every track reaches the target
    Album, // an album moves as a whole and keeps its tracks' differences
};

// "off", "track", "album" (as the settings store and the terminal take
// them); nullopt for anything else.
std::optional<LoudnessMode> loudnessModeFromText(const QString& text);
QString loudnessModeText(LoudnessMode mode);

inline constexpr double kDefaultLoudnessTargetLufs = -16.0;
// The highest target that leaves room under the peak ceiling for anything
// but a square wave, and the lowest one that still plays audibly.
inline constexpr double kMinLoudnessTargetLufs = -40.0;
inline constexpr double kMaxLoudnessTargetLufs = -5.0;
// No levelled track's true peak goes above this: the headroom an MP3
// encoder and a player's resampler need not to clip.
inline constexpr double kTruePeakCeilingDbtp = -1.0;
// ReplayGain 2.0's reference loudness, against which its tags say what a
// player should change.
inline constexpr double kReplayGainReferenceLufs = -18.0;

// The one gain a track gets while it is decoded, and what the file then is.
struct LevelGain {
    double gainDb = 0.0;
    // The track as written: its integrated loudness and true peak (linear).
    double trackLufs = 0.0;
    double trackPeak = 0.0;
    // Album mode: the album as written (the same numbers as the track's for
    // an album of one).
    std::optional<double> albumLufs;
    std::optional<double> albumPeak;
    // The target was not reached because the true peak would have gone above
    // the ceiling; by how many LU it stays below.
    bool peakLimited = false;
    double shortOfTargetLu = 0.0;

    double linearGain() const;
    bool operator==(const LevelGain&) const = default;
};

// The ReplayGain frames ("REPLAYGAIN_TRACK_GAIN" -> "-2.00 dB", ...) that
// describe a file written with `level`, in the order taggers write them.
std::vector<std::pair<QString, QString>> replayGainTexts(const LevelGain& level);

// A track to level: its measurement and, for album mode, what makes it part
// of an album (its album tag and its source's folder; an empty album tag
// makes it an album of its own).
struct LevelInput {
    const LoudnessMeasurement* measurement = nullptr;
    QString album;
    QString folder;
};

// The gain of each input, in the same order: nullopt for a track that cannot
// be levelled (silent or shorter than 400 ms), which is left as it is.
std::vector<std::optional<LevelGain>> decideLevels(const std::vector<LevelInput>& inputs,
                                                   LoudnessMode mode, double targetLufs);

// A one-line account of a level for a report or a status line: "-3.2 dB to
// -16.0 LUFS" or "+4.0 dB, 2.5 LU short of -16.0 LUFS (peak limit)".
QString describeLevel(const LevelGain& level, double targetLufs);

} // namespace vantrel::engines
