// Levelling end to end on generated audio: our conversion writes the MP3, and
// FFmpeg's ebur128 filter and mutagen, not our code, read what came out.
#include "engines/transcode/ConversionJob.h"
#include "engines/transcode/TranscodeEngine.h"

#include "AudioFixtures.h"
#include "LoudnessOracle.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace vantrel::engines;
using namespace vantrel::test;

namespace {

// The loudness every levelled conversion in this file aims for, unless a preset gain is passed.
constexpr double kTarget = -16.0;
// What the disc's tracks may differ from the target by, as an outside meter
// reads the decoded MP3.
constexpr double kToleranceLu = 0.5;

// Runs one MP3 conversion: with `level` the job measures the input and levels it to kTarget, with
// `preset` it applies a gain decided beforehand.
ConversionResult convert(const QString& input, const QString& output, bool level,
                         std::optional<LevelGain> preset = std::nullopt) {
    ConversionSettings settings;
    settings.inputFile = input;
    settings.outputFile = output;
    settings.outputFormat = TranscodeEngine::FormatMp3;
    settings.levelLoudness = level;
    settings.levelTargetLufs = kTarget;
    settings.presetLevel = preset;
    // The stop flag never turns on, and progress reports are ignored.
    const std::atomic<bool> stop{false};
    return runConversion(settings, stop, [](int) {});
}

// The tests below need both peers: ffmpeg for making fixtures and measuring output, and Debian's
// python3 for mutagen's reading of tags.
bool havePeers() {
    return runFfmpeg({QStringLiteral("-version")}) && QFile::exists(debianPython());
}

// One parameter: `name` becomes the test's name, `source` is an ffmpeg lavfi graph, and `lufs` is
// the loudness the fixture is brought to before conversion.
struct LoudnessCase {
    const char* name;
    const char* source; // lavfi
    double lufs;
};

class LevelledToTarget : public ::testing::TestWithParam<LoudnessCase> {};

} // namespace

TEST_P(LevelledToTarget, ComesOutAtTheTargetAsFfmpegMeasuresTheMp3) {
    VANTREL_REQUIRE(havePeers(), "ffmpeg and Debian's python3 with mutagen are needed");
    QTemporaryDir dir;
    const LoudnessCase& c = GetParam();
    const QString source = makeAtLoudness(dir.filePath(QStringLiteral("in.wav")),
                                          QString::fromLatin1(c.source), c.lufs);
    ASSERT_FALSE(source.isEmpty());
    const OracleLoudness before = ffmpegLoudness(source);
    ASSERT_TRUE(before.ok);
    // The fixture is measured first, so one off by more than 0.2 LU fails here instead of being
    // blamed on the conversion.
    ASSERT_NEAR(before.lufs, c.lufs, 0.2) << "the fixture itself";

    const QString mp3 = dir.filePath(QStringLiteral("out.mp3"));
    const ConversionResult result = convert(source, mp3, true);
    ASSERT_EQ(result.outcome, ConversionResult::Outcome::Done) << result.description;
    // The test expects every case, from -30 LUFS raised 14 dB to -8 LUFS lowered 8 dB, to reach
    // the target without the peak limit.
    ASSERT_TRUE(result.level);
    EXPECT_FALSE(result.level->peakLimited);

    const OracleLoudness after = ffmpegLoudness(mp3);
    ASSERT_TRUE(after.ok);
    EXPECT_NEAR(after.lufs, kTarget, kToleranceLu);
    // -1 dBTP is the ceiling the levelling keeps true peaks under, checked here by an outside
    // meter.
    EXPECT_LE(after.truePeakDbtp, -1.0);

    // Taggers' players read what the file is now, not what the source was.
    const QJsonObject texts = mutagenUserTexts(mp3);
    ASSERT_TRUE(texts.contains(QStringLiteral("REPLAYGAIN_TRACK_GAIN"))) << mp3;
    // The file sits at -16 LUFS, so the track gain text is -18 - (-16) = -2.00 dB whatever the
    // source's loudness was.
    EXPECT_EQ(texts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")).toString(),
              QStringLiteral("-2.00 dB"));
    const double peak = texts.value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toString().toDouble();
    // The peak tag is linear; in dB it must agree with ffmpeg's true peak within 0.5.
    EXPECT_NEAR(20.0 * std::log10(peak), after.truePeakDbtp, 0.5);
}

// In aevalsrc '|' separates channel expressions, so QuietChord and SwellingTone are stereo and
// FivePointOne has six channels at 48 kHz; LoudTone's mono sine is copied to both channels.
INSTANTIATE_TEST_SUITE_P(
    Sources, LevelledToTarget,
    ::testing::Values(
        // Music-like: MP3 at 128 kbit/s drops about 0.8 LU of broadband noise by
        // itself (the lame program does the same), so noise is not a fair case.
        LoudnessCase{"QuietChord",
                     "aevalsrc=(0.1*sin(2*PI*220*t)+0.05*sin(2*PI*440*t)+0.03*sin(2*PI*1320*t))*"
                     "(0.7+0.3*sin(2*PI*2*t))|0.1*sin(2*PI*277*t)+0.04*sin(2*PI*831*t):s=44100",
                     -30.0},
        LoudnessCase{
            "SwellingTone",
            "aevalsrc=0.3*sin(2*PI*220*t)*(0.6+0.4*sin(2*PI*0.5*t))|0.3*sin(2*PI*330*t):s=44100",
            -20.0},
        LoudnessCase{"LoudTone", "sine=frequency=1000:sample_rate=44100,pan=stereo|c0=c0|c1=c0",
                     -8.0},
        LoudnessCase{"FivePointOne",
                     "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*550*t)|0.1*sin(2*PI*660*t)|"
                     "0.05*sin(2*PI*60*t)|0.1*sin(2*PI*770*t)|0.1*sin(2*PI*880*t):c=5.1:s=48000",
                     -24.0}),
    [](const ::testing::TestParamInfo<LoudnessCase>& info) {
        // The name is appended to each instance's test name, so it may hold only letters, digits
        // and underscores.
        return std::string(info.param.name);
    });

TEST(LevellingTest, ATrackWhosePeakWouldPassTheCeilingIsLoweredAndSaysSo) {
    VANTREL_REQUIRE(havePeers(), "ffmpeg is needed");
    QTemporaryDir dir;
    // A quiet tone with sharp clicks: loud peaks, little loudness.
    const QString source = dir.filePath(QStringLiteral("clicks.wav"));
    // A 0.02 sine with a 0.8 click lasting 0.4 ms every 0.5 s for 8 seconds: peaks near full scale
    // but very low loudness, so reaching -16 LUFS would push the peaks far past the ceiling.
    ASSERT_TRUE(runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc=0.02*sin(2*PI*440*t)+0.8*lt(mod(t\\,0.5)\\,0.0004):s=44100:d=8"),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
         QStringLiteral("pcm_s16le"), source}));
    const OracleLoudness before = ffmpegLoudness(source);
    ASSERT_TRUE(before.ok);

    const QString mp3 = dir.filePath(QStringLiteral("out.mp3"));
    const ConversionResult result = convert(source, mp3, true);
    ASSERT_EQ(result.outcome, ConversionResult::Outcome::Done) << result.description;
    ASSERT_TRUE(result.level);
    EXPECT_TRUE(result.level->peakLimited);
    // The shortfall exceeds 1 LU, and the description ends with the peak limit mark.
    EXPECT_GT(result.level->shortOfTargetLu, 1.0);
    EXPECT_TRUE(describeLevel(*result.level, kTarget).endsWith(QStringLiteral("(peak limit)")));

    const OracleLoudness after = ffmpegLoudness(mp3);
    ASSERT_TRUE(after.ok);
    // Raised as far as the ceiling lets it, and no further.
    EXPECT_GT(after.lufs, before.lufs);
    EXPECT_LT(after.lufs, kTarget - 1.0);
    EXPECT_NEAR(after.lufs, kTarget - result.level->shortOfTargetLu, kToleranceLu);
    EXPECT_LE(after.truePeakDbtp, -1.0 + kToleranceLu);
}

TEST(LevellingTest, AlbumModeKeepsTheDifferenceBetweenTracksOfOneAlbum) {
    VANTREL_REQUIRE(havePeers(), "ffmpeg is needed");
    QTemporaryDir dir;
    // Pink noise copied to both channels; different seeds make the two tracks different noise.
    const QString noise =
        QStringLiteral("anoisesrc=color=pink:amplitude=0.1:seed=%1,pan=stereo|c0=c0|c1=c0");
    const QString loud =
        makeAtLoudness(dir.filePath(QStringLiteral("road/1.wav")), noise.arg(1), -20.0);
    const QString soft =
        makeAtLoudness(dir.filePath(QStringLiteral("road/2.wav")), noise.arg(2), -26.0);
    ASSERT_FALSE(loud.isEmpty() || soft.isEmpty());

    // The burn job's way: measure all, decide per album, convert with the gain.
    const std::atomic<bool> stop{false};
    // Each source is measured with only the input and format set, giving the measurements
    // decideLevels groups by album.
    LoudnessMeasurement measured[2];
    const QString sources[2] = {loud, soft};
    for (int i = 0; i < 2; ++i) {
        ConversionSettings settings;
        settings.inputFile = sources[i];
        settings.outputFormat = TranscodeEngine::FormatMp3;
        ASSERT_EQ(measureConversionInput(
                      settings, stop, [](int) {}, &measured[i])
                      .outcome,
                  ConversionResult::Outcome::Done);
    }
    const QString folder = dir.filePath(QStringLiteral("road"));
    // The same album tag and folder make one album, so both tracks get one gain.
    const auto levels = decideLevels({{&measured[0], QStringLiteral("Road"), folder},
                                      {&measured[1], QStringLiteral("Road"), folder}},
                                     LoudnessMode::Album, kTarget);
    ASSERT_TRUE(levels[0] && levels[1]);
    OracleLoudness out[2];
    for (int i = 0; i < 2; ++i) {
        const QString mp3 = dir.filePath(QStringLiteral("%1.mp3").arg(i));
        // Levelling is off, so the preset gain from decideLevels is applied as decided, not
        // measured again.
        ASSERT_EQ(convert(sources[i], mp3, false, levels[i]).outcome,
                  ConversionResult::Outcome::Done);
        out[i] = ffmpegLoudness(mp3);
        ASSERT_TRUE(out[i].ok);
        const QJsonObject texts = mutagenUserTexts(mp3);
        // Album texts are written because each preset carries albumLufs.
        EXPECT_TRUE(texts.contains(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")));
    }
    // The 6 LU between the fixtures survive within tolerance because one gain went to both; any
    // loss the encoder causes both alike cancels in this difference.
    EXPECT_NEAR(out[0].lufs - out[1].lufs, 6.0, kToleranceLu);
    // The louder track ends above the target, the softer below: the album
    // as a whole is at the target.
    EXPECT_GT(out[0].lufs, kTarget);
    EXPECT_LT(out[1].lufs, kTarget);
}

TEST(LevellingTest, OffWritesTheSameBytesAsBeforeAndNoReplayGain) {
    VANTREL_REQUIRE(havePeers(), "ffmpeg is needed");
    QTemporaryDir dir;
    const QString source = makeTone(dir.filePath(QStringLiteral("tone.wav")), 3.0);
    ASSERT_FALSE(source.isEmpty());
    const QString plain = dir.filePath(QStringLiteral("plain.mp3"));
    ASSERT_EQ(convert(source, plain, false).outcome, ConversionResult::Outcome::Done);
    // A gain of exactly nothing changes no sample: the audio frames equal
    // the plain file's, only the ReplayGain frames are added before them.
    LevelGain unity;
    // A trackLufs of -18 makes the track gain text -18 - (-18) = 0.00 dB; gainDb is not set, and
    // the samples are expected to pass unchanged.
    unity.trackLufs = -18.0;
    unity.trackPeak = 0.5;
    const QString same = dir.filePath(QStringLiteral("unity.mp3"));
    const ConversionResult result = convert(source, same, false, unity);
    ASSERT_EQ(result.outcome, ConversionResult::Outcome::Done);
    // Without levelling or a preset the result carries no level.
    EXPECT_FALSE(convert(source, plain, false).level);

    const QByteArray plainBytes = readFile(plain);
    const QByteArray unityBytes = readFile(same);
    EXPECT_TRUE(mutagenUserTexts(plain).isEmpty());
    EXPECT_EQ(mutagenUserTexts(same).value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")).toString(),
              QStringLiteral("0.00 dB"));
    // Only the audio after the ID3v2 tag is compared, since the unity file gains ReplayGain frames
    // in that tag.
    const auto audioOf = [](const QByteArray& bytes) {
        // After the ID3v2 tag: its size is the four syncsafe bytes at 6.
        if (!bytes.startsWith("ID3")) {
            return bytes;
        }
        // The size is four syncsafe bytes of 7 bits each at offsets 6 to 9, counting what follows
        // the 10-byte header: bytes 00 00 02 01 give 2·128 + 1 = 257, so the audio starts at 267.
        const int size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
        return bytes.mid(10 + size);
    };
    EXPECT_EQ(audioOf(plainBytes), audioOf(unityBytes));
}

// Two seconds of digital silence has no measurable loudness, so levelling decides no gain and
// writes no ReplayGain texts, yet the conversion still succeeds.
TEST(LevellingTest, SilenceIsWrittenAsItIsWithoutAGain) {
    VANTREL_REQUIRE(havePeers(), "ffmpeg is needed");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("anullsrc=r=44100:cl=stereo"), QStringLiteral("-t"),
                           QStringLiteral("2"), source}));
    const QString mp3 = dir.filePath(QStringLiteral("out.mp3"));
    const ConversionResult result = convert(source, mp3, true);
    ASSERT_EQ(result.outcome, ConversionResult::Outcome::Done) << result.description;
    EXPECT_FALSE(result.level);
    EXPECT_TRUE(mutagenUserTexts(mp3).isEmpty());
}

TEST(LevellingTest, ATargetOutsideTheRangeIsRefusedBeforeAnythingIsWritten) {
    QTemporaryDir dir;
    const QString source = makeTone(dir.filePath(QStringLiteral("tone.wav")), 1.0);
    ASSERT_FALSE(source.isEmpty());
    ConversionSettings settings;
    settings.inputFile = source;
    settings.outputFile = dir.filePath(QStringLiteral("out.mp3"));
    settings.levelLoudness = true;
    // 3 LUFS is outside the targets the job accepts; it fails with a settings error before
    // creating the output file.
    settings.levelTargetLufs = 3.0;
    const std::atomic<bool> stop{false};
    const ConversionResult result = runConversion(settings, stop, [](int) {});
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::Failed);
    EXPECT_EQ(result.errorNumber, TranscodeError::kSettings);
    EXPECT_FALSE(QFile::exists(settings.outputFile));
}

TEST(LevellingTest, TheTerminalConvertsOneFileLevelledAndSaysWhenThePeakHeldItBack) {
    VANTREL_REQUIRE(havePeers(), "ffmpeg is needed");
    // Runs the terminal program named by VANTREL_CLI on a 4-second clicks file with a -18 LUFS
    // target.
    ScopedProgramHome home;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("clicks.wav"));
    ASSERT_TRUE(runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc=0.02*sin(2*PI*440*t)+0.8*lt(mod(t\\,0.5)\\,0.0004):s=44100:d=4"),
         QStringLiteral("-ac"), QStringLiteral("2"), source}));
    const QString mp3 = dir.filePath(QStringLiteral("out.mp3"));
    QProcess cli;
    // Standard output and error are merged, so the message is found on whichever channel it is
    // printed.
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(QStringLiteral(VANTREL_CLI),
              {QStringLiteral("convert"), source, mp3, QStringLiteral("--loudness"),
               QStringLiteral("track"), QStringLiteral("--loudness-target"),
               QStringLiteral("-18")});
    ASSERT_TRUE(cli.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(cli.readAll());
    EXPECT_EQ(cli.exitCode(), 0) << output;
    // The clicks cannot reach -18 LUFS under the ceiling, so the printed description ends with the
    // peak limit mark.
    EXPECT_TRUE(output.contains(QStringLiteral("short of -18.0 LUFS (peak limit)"))) << output;
    EXPECT_TRUE(mutagenUserTexts(mp3).contains(QStringLiteral("REPLAYGAIN_TRACK_GAIN")));

    // The same process object is started again after the first run finished; the terminal's
    // convert refuses album mode for one file, exiting with code 2 and naming track or off.
    cli.start(QStringLiteral(VANTREL_CLI), {QStringLiteral("convert"), source, mp3,
                                            QStringLiteral("--loudness"), QStringLiteral("album")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(cli.readAll()).contains(QStringLiteral("track or off")));
}
