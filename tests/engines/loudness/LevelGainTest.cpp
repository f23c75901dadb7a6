// Which gain each track gets: gating, album grouping, the peak ceiling and the
// ReplayGain texts, on measurements made up for the case.
#include "engines/loudness/LevelGain.h"
#include "engines/loudness/GainStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vantrel::engines;

namespace {

// Inverts the BS.1770 relation loudness = -0.691 + 10·log10(mean square), so a block made with it
// measures exactly `lufs`; -20 LUFS gives 10^-1.9309, about 0.0117.
double energyOf(double lufs) {
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}

// A steady track: `blocks` gating blocks at `lufs`, with a true peak.
LoudnessMeasurement steady(double lufs, double peakDbtp, int blocks = 100) {
    LoudnessMeasurement m;
    // Every block has the same energy, so gating keeps all of them and the integrated loudness is
    // `lufs` itself; the peak is kept as a linear amplitude, -10 dBTP becoming about 0.316.
    m.blockEnergies.assign(std::size_t(blocks), energyOf(lufs));
    m.truePeak = std::pow(10.0, peakDbtp / 20.0);
    return m;
}

} // namespace

TEST(LevelGainTest, GatingLeavesOutSilenceAndBlocksFarBelowTheRest) {
    LoudnessMeasurement m = steady(-20.0, -10.0);
    // Silence and a passage 20 LU down do not pull the loudness down.
    m.blockEnergies.insert(m.blockEnergies.end(), 50, 0.0);
    m.blockEnergies.insert(m.blockEnergies.end(), 50, energyOf(-40.0));
    // With the BS.1770 gates the test expects, silence falls under the absolute gate; averaged
    // with the rest, the -40 blocks leave a level near -21.7 LUFS whose relative gate sits 10 LU
    // lower, near -31.7, so they are dropped too and exactly -20 remains.
    EXPECT_NEAR(m.integratedLufs(), -20.0, 1e-9);
    EXPECT_FALSE(LoudnessMeasurement{}.hasLoudness());
    // No blocks at all, and blocks all at -75 LUFS, under the -70 LUFS absolute gate, both count
    // as having no loudness.
    EXPECT_FALSE(steady(-75.0, -60.0).hasLoudness());
}

TEST(LevelGainTest, TrackModeBringsEachTrackToTheTargetUnlessItsPeakWouldPassTheCeiling) {
    const LoudnessMeasurement quiet = steady(-30.0, -20.0);
    const LoudnessMeasurement loud = steady(-8.0, -2.0);
    // 14 dB up would put this peak at +1 dBTP: only 2 dB are allowed.
    const LoudnessMeasurement spiky = steady(-30.0, -3.0);
    const LoudnessMeasurement silent;
    // Each entry is a measurement pointer, an album tag and a folder; the result has one slot per
    // entry in the same order, empty where no gain is decided.
    const auto levels = decideLevels(
        {{&quiet, {}, {}}, {&loud, {}, {}}, {&spiky, {}, {}}, {&silent, {}, {}}, {nullptr, {}, {}}},
        LoudnessMode::Track, -16.0);
    ASSERT_EQ(levels.size(), 5u);
    ASSERT_TRUE(levels[0] && levels[1] && levels[2]);
    EXPECT_NEAR(levels[0]->gainDb, 14.0, 1e-9);
    EXPECT_FALSE(levels[0]->peakLimited);
    // trackLufs and trackPeak describe the track after its gain, so the quiet track reports the
    // target and the spiky one's peak lands on the ceiling.
    EXPECT_NEAR(levels[0]->trackLufs, -16.0, 1e-9);
    EXPECT_NEAR(levels[1]->gainDb, -8.0, 1e-9);
    // Gain is target minus loudness: -16 - (-30) = +14 and -16 - (-8) = -8; for the spiky track
    // the ceiling, -1 dBTP by these numbers, allows only -1 - (-3) = +2, leaving 14 - 2 = 12 LU
    // short.
    EXPECT_NEAR(levels[2]->gainDb, 2.0, 1e-9);
    EXPECT_TRUE(levels[2]->peakLimited);
    EXPECT_NEAR(levels[2]->shortOfTargetLu, 12.0, 1e-9);
    EXPECT_NEAR(20.0 * std::log10(levels[2]->trackPeak), kTruePeakCeilingDbtp, 1e-9);
    EXPECT_FALSE(levels[0]->albumLufs);
    // Nothing to measure: left as it is.
    EXPECT_FALSE(levels[3]);
    EXPECT_FALSE(levels[4]);
    // The gain prints with sign and two decimals, shortfall and target with one; the suffix marks
    // a peak-limited track.
    EXPECT_EQ(describeLevel(*levels[2], -16.0),
              QStringLiteral("+2.00 dB, 12.0 LU short of -16.0 LUFS (peak limit)"));
    EXPECT_EQ(describeLevel(*levels[1], -16.0), QStringLiteral("-8.00 dB to -16.0 LUFS"));
}

TEST(LevelGainTest, AlbumModeMovesTracksOfOneAlbumAndFolderTogether) {
    const LoudnessMeasurement a1 = steady(-20.0, -12.0);
    const LoudnessMeasurement a2 = steady(-26.0, -18.0);
    const LoudnessMeasurement elsewhere = steady(-26.0, -18.0);
    const LoudnessMeasurement untagged = steady(-26.0, -18.0);
    const QString road = QStringLiteral("Road");
    // The album tag is compared with surrounding spaces trimmed, so " Road " joins "Road", but
    // only within the same folder.
    const auto levels =
        decideLevels({{&a1, road, QStringLiteral("/music/road")},
                      {&a2, QStringLiteral(" Road "), QStringLiteral("/music/road")},
                      {&elsewhere, road, QStringLiteral("/music/other")},
                      {&untagged, QString(), QStringLiteral("/music/road")}},
                     LoudnessMode::Album, -16.0);
    ASSERT_TRUE(levels[0] && levels[1] && levels[2] && levels[3]);
    // One gain for the album: the 6 LU between its tracks stay.
    EXPECT_DOUBLE_EQ(levels[0]->gainDb, levels[1]->gainDb);
    EXPECT_NEAR(levels[0]->trackLufs - levels[1]->trackLufs, 6.0, 1e-9);
    // The album as a whole (gated over both tracks' blocks) reaches the target.
    ASSERT_TRUE(levels[0]->albumLufs);
    EXPECT_NEAR(*levels[0]->albumLufs, -16.0, 1e-9);
    EXPECT_DOUBLE_EQ(*levels[0]->albumPeak, *levels[1]->albumPeak);
    // The same album tag in another folder, and a track without one, are
    // albums of their own.
    EXPECT_NEAR(levels[2]->trackLufs, -16.0, 1e-9);
    EXPECT_NEAR(levels[3]->trackLufs, -16.0, 1e-9);
}

TEST(LevelGainTest, AnAlbumIsLoweredAsAWholeForItsHighestPeak) {
    const LoudnessMeasurement a1 = steady(-20.0, -2.0);
    const LoudnessMeasurement a2 = steady(-20.0, -12.0);
    const auto levels = decideLevels({{&a1, QStringLiteral("X"), QStringLiteral("/f")},
                                      {&a2, QStringLiteral("X"), QStringLiteral("/f")}},
                                     LoudnessMode::Album, -16.0);
    ASSERT_TRUE(levels[0] && levels[1]);
    // At -20 LUFS the album would need +4 dB, putting a1's -2 dBTP peak at +2; it is raised only
    // +1 dB, to a1's ceiling, and a2, whose own peak is far below, is marked peak-limited too.
    EXPECT_NEAR(levels[0]->gainDb, 1.0, 1e-9);
    EXPECT_NEAR(levels[1]->gainDb, 1.0, 1e-9);
    EXPECT_TRUE(levels[1]->peakLimited);
}

TEST(LevelGainTest, ReplayGainTextsDescribeTheFileAsWritten) {
    LevelGain level;
    level.gainDb = 4.0;
    level.trackLufs = -16.0;
    level.trackPeak = 0.5;
    // The texts ignore gainDb and describe the loudness as written: both expected gains equal -18
    // minus the stored loudness, -18 - (-16) = -2.00 and -18 - (-20.5) = 2.50; peaks print with
    // six decimals.
    auto texts = replayGainTexts(level);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].first, QStringLiteral("REPLAYGAIN_TRACK_GAIN"));
    EXPECT_EQ(texts[0].second, QStringLiteral("-2.00 dB"));
    EXPECT_EQ(texts[1].first, QStringLiteral("REPLAYGAIN_TRACK_PEAK"));
    EXPECT_EQ(texts[1].second, QStringLiteral("0.500000"));
    level.albumLufs = -20.5;
    level.albumPeak = 0.75;
    // The album gain and peak follow the track pair only once albumLufs is set.
    texts = replayGainTexts(level);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2].second, QStringLiteral("2.50 dB"));
    EXPECT_EQ(texts[3].second, QStringLiteral("0.750000"));
}

TEST(LevelGainTest, ModesReadAsTheSettingsAndTheTerminalSpellThem) {
    // " Album" is accepted with its capital and leading space; an unknown word gives no mode.
    EXPECT_EQ(loudnessModeFromText(QStringLiteral("track")), LoudnessMode::Track);
    EXPECT_EQ(loudnessModeFromText(QStringLiteral(" Album")), LoudnessMode::Album);
    EXPECT_EQ(loudnessModeFromText(QStringLiteral("off")), LoudnessMode::Off);
    EXPECT_FALSE(loudnessModeFromText(QStringLiteral("loud")));
    for (const auto mode : {LoudnessMode::Off, LoudnessMode::Track, LoudnessMode::Album}) {
        // Every mode's text parses back to the same mode.
        EXPECT_EQ(loudnessModeFromText(loudnessModeText(mode)), mode);
    }
}

TEST(LevelGainTest, IntegerSamplesAreRoundedAndHeldAtFullScale) {
    std::vector<std::int16_t> s16 = {1000, -1000, 30000, -30000, 0};
    applyGain(reinterpret_cast<char*>(s16.data()), qint64(s16.size() * 2), SampleFormat::S16, 1.5);
    // Lengths are in bytes; 1.5 × 30000 = 45000 is held at 32767 and its negative at -32768.
    EXPECT_EQ(s16, (std::vector<std::int16_t>{1500, -1500, 32767, -32768, 0}));
    std::vector<std::uint8_t> u8 = {128, 138, 118, 250};
    applyGain(reinterpret_cast<char*>(u8.data()), qint64(u8.size()), SampleFormat::U8, 2.0);
    // Unsigned 8-bit samples scale around 128: 138 becomes 148, 118 becomes 108, and 250 becomes
    // 128 + 244, held at 255.
    EXPECT_EQ(u8, (std::vector<std::uint8_t>{128, 148, 108, 255}));
    std::vector<float> f = {0.5f, -0.25f};
    applyGain(reinterpret_cast<char*>(f.data()), qint64(f.size() * 4), SampleFormat::Float, 0.5);
    // Float samples are only multiplied, with no rounding or holding.
    EXPECT_EQ(f, (std::vector<float>{0.25f, -0.125f}));
}
