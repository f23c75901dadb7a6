/*
 * Decides one gain per track from loudness measurements, then states those gains as ReplayGain
 * tags and status text. decideLevels groups the measurable inputs, one group per track or, in
 * album mode, per album tag and folder. It measures each group's gated loudness over all its
 * members' blocks and gives every member the group's gain, lowered if the loudest true peak would
 * pass the ceiling. The resulting LevelGain records what the written file will measure, which
 * replayGainTexts then expresses against the ReplayGain reference.
 */
#include "engines/loudness/LevelGain.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace vantrel::engines {

namespace {

// +20 dB gives 10.0 and −6 dB about 0.5.
double dbToLinear(double db) {
    return std::pow(10.0, db / 20.0);
}

QString gainText(double db) {
    return QString::asprintf("%+.2f dB", db);
}

// One album (or one track) levelled as a whole.
struct Group {
    std::vector<std::size_t> members;
};

} // namespace

std::optional<LoudnessMode> loudnessModeFromText(const QString& text) {
    // Case and outer spaces are ignored, so " Album " gives Album.
    const QString mode = text.trimmed().toLower();
    if (mode == QLatin1String("off")) {
        return LoudnessMode::Off;
    }
    if (mode == QLatin1String("track")) {
        return LoudnessMode::Track;
    }
    if (mode == QLatin1String("album")) {
        return LoudnessMode::Album;
    }
    return std::nullopt;
}

QString loudnessModeText(LoudnessMode mode) {
    switch (mode) {
    case LoudnessMode::Track:
        return QStringLiteral("track");
    case LoudnessMode::Album:
        return QStringLiteral("album");
    case LoudnessMode::Off:
        break;
    }
    return QStringLiteral("off");
}

double LevelGain::linearGain() const {
    return dbToLinear(gainDb);
}

std::vector<std::pair<QString, QString>> replayGainTexts(const LevelGain& level) {
    std::vector<std::pair<QString, QString>> texts;
    // A file written at −16 LUFS gets −18 − (−16) = −2.00 dB.
    texts.emplace_back(QStringLiteral("REPLAYGAIN_TRACK_GAIN"),
                       QString::asprintf("%.2f dB", kReplayGainReferenceLufs - level.trackLufs));
    texts.emplace_back(QStringLiteral("REPLAYGAIN_TRACK_PEAK"),
                       QString::asprintf("%.6f", level.trackPeak));
    // Both album values are set only in album mode, so only then are album tags written.
    if (level.albumLufs && level.albumPeak) {
        texts.emplace_back(
            QStringLiteral("REPLAYGAIN_ALBUM_GAIN"),
            QString::asprintf("%.2f dB", kReplayGainReferenceLufs - *level.albumLufs));
        texts.emplace_back(QStringLiteral("REPLAYGAIN_ALBUM_PEAK"),
                           QString::asprintf("%.6f", *level.albumPeak));
    }
    return texts;
}

std::vector<std::optional<LevelGain>> decideLevels(const std::vector<LevelInput>& inputs,
                                                   LoudnessMode mode, double targetLufs) {
    std::vector<std::optional<LevelGain>> levels(inputs.size());
    if (mode == LoudnessMode::Off) {
        return levels;
    }
    // Tracks that cannot be measured take no part: a silent track neither
    // gets a gain nor pulls its album's loudness down.
    std::vector<Group> groups;
    // The key pairs album text with folder, so one album name in two folders makes two groups; the
    // value is the group's index in groups.
    QMap<QPair<QString, QString>, std::size_t> albumGroups;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const LevelInput& input = inputs[i];
        if (!input.measurement || !input.measurement->hasLoudness()) {
            continue;
        }
        const QString album = input.album.trimmed();
        if (mode == LoudnessMode::Album && !album.isEmpty()) {
            const QPair<QString, QString> key(album, input.folder);
            const auto found = albumGroups.constFind(key);
            if (found != albumGroups.constEnd()) {
                groups[found.value()].members.push_back(i);
                continue;
            }
            albumGroups.insert(key, groups.size());
        }
        // Track mode, or an empty album tag, makes a group of one.
        groups.push_back(Group{{i}});
    }

    for (const Group& group : groups) {
        std::vector<const std::vector<double>*> blocks;
        double peak = 0.0;
        for (const std::size_t i : group.members) {
            blocks.push_back(&inputs[i].measurement->blockEnergies);
            peak = std::max(peak, inputs[i].measurement->truePeak);
        }
        const double loudness = gatedLoudness(blocks);
        const double wanted = targetLufs - loudness;
        // A peak of 0 gives −infinity here and an infinite allowance, so it never limits.
        const double peakDb = 20.0 * std::log10(peak);
        // The gain is lowered, never limited: a limiter would change the
        // sound, a lower gain only leaves the track a little quieter.
        const double allowed = kTruePeakCeilingDbtp - peakDb;
        // Target −16 and loudness −22 want +6 dB; a peak of 0.5 (−6.02 dBTP) allows 5.02, so the
        // gain is 5.02 and 0.98 LU short.
        const bool limited = wanted > allowed;
        const double gain = limited ? allowed : wanted;
        for (const std::size_t i : group.members) {
            const LoudnessMeasurement& measurement = *inputs[i].measurement;
            LevelGain level;
            level.gainDb = gain;
            // Each member's own loudness moves by the group gain, so in album mode the tracks keep
            // their differences.
            level.trackLufs = measurement.integratedLufs() + gain;
            level.trackPeak = measurement.truePeak * dbToLinear(gain);
            if (mode == LoudnessMode::Album) {
                level.albumLufs = loudness + gain;
                level.albumPeak = peak * dbToLinear(gain);
            }
            level.peakLimited = limited;
            level.shortOfTargetLu = limited ? wanted - allowed : 0.0;
            levels[i] = level;
        }
    }
    return levels;
}

// Gains show a sign and two decimals, target and shortfall one decimal.
QString describeLevel(const LevelGain& level, double targetLufs) {
    const QString target = QString::asprintf("%.1f LUFS", targetLufs);
    if (level.peakLimited) {
        return QStringLiteral("%1, %2 LU short of %3 (peak limit)")
            .arg(gainText(level.gainDb), QString::asprintf("%.1f", level.shortOfTargetLu), target);
    }
    return QStringLiteral("%1 to %2").arg(gainText(level.gainDb), target);
}

} // namespace vantrel::engines
