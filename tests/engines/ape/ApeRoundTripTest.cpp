/*
 * Encodes a table of generated signals at every compression level, at 8, 16 and 24 bits, in mono
 * and stereo, and requires FFmpeg to decode each file back to the exact input with no error
 * output. The cases cover music over more than one frame, full-scale noise, impulses, silence,
 * identical channels and inputs of only one to three blocks. Each case runs in its own temporary
 * home, and makeSignal gets seed 7, so failures repeat.
 */
#include "ApeTestSupport.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace vantrel::ape::test {
namespace {

struct RoundTripCase {
    const char* name;
    CompressionLevel level;
    int bits;
    int channels;
    // Counted per block, as the other tests do: one sample for each channel.
    std::int64_t blocks;
    Signal signal;
};

// Prints only the case name, so failure messages stay short.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class ApeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Every file must come back from FFmpeg's decoder sample for sample, with
// no CRC complaint.
TEST_P(ApeRoundTrip, FfmpegDecodesTheInputExactly) {
    const RoundTripCase& c = GetParam();
    vantrel::test::ScopedProgramHome home;
    // Every case uses 44100 Hz; only depth, channels, level, length and signal vary.
    const AudioFormat format{44100, c.bits, c.channels};
    const auto samples = makeSignal(c.signal, format, c.blocks, 7);
    const QString path = QDir(home.scratch()).filePath(QStringLiteral("out.ape"));

    const ApeResult result = encodeFile(path, samples, format, c.level);
    // A failed encode stops here with the encoder's own message.
    ASSERT_TRUE(result.ok()) << result.message.toStdString();

    const Decoded decoded = decodeWithFfmpeg(path, c.bits);
    ASSERT_TRUE(decoded.ran) << decoded.errors.toStdString();
    // Any text on FFmpeg's error output, such as a checksum complaint, fails the case even if the
    // samples match.
    EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
    const QByteArray expected = packPcm(samples, c.bits);
    // Sizes are checked first, so a short or long decode stops with both lengths shown instead of
    // a bare mismatch.
    ASSERT_EQ(decoded.pcm.size(), expected.size());
    EXPECT_TRUE(decoded.pcm == expected);
}

using CL = CompressionLevel;
// Each case's name becomes its test name, so a failure shows which level, depth, layout and signal
// went wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, ApeRoundTrip,
    ::testing::Values(
        // Music-like material at every level, over more than one frame.
        RoundTripCase{"fast_16_stereo_music", CL::Fast, 16, 2, 100003, Signal::Music},
        RoundTripCase{"normal_16_stereo_music", CL::Normal, 16, 2, 100003, Signal::Music},
        RoundTripCase{"high_16_stereo_music", CL::High, 16, 2, 100003, Signal::Music},
        RoundTripCase{"extrahigh_16_stereo_music", CL::ExtraHigh, 16, 2, 100003, Signal::Music},
        RoundTripCase{"insane_16_stereo_music", CL::Insane, 16, 2, 100003, Signal::Music},
        RoundTripCase{"fast_16_mono_music", CL::Fast, 16, 1, 80001, Signal::Music},
        RoundTripCase{"insane_16_mono_music", CL::Insane, 16, 1, 40001, Signal::Music},
        // 8 and 24 bits at every level.
        RoundTripCase{"fast_8_mono_music", CL::Fast, 8, 1, 5001, Signal::Music},
        RoundTripCase{"normal_8_stereo_music", CL::Normal, 8, 2, 5001, Signal::Music},
        RoundTripCase{"high_8_mono_music", CL::High, 8, 1, 5001, Signal::Music},
        RoundTripCase{"extrahigh_8_stereo_music", CL::ExtraHigh, 8, 2, 5001, Signal::Music},
        RoundTripCase{"insane_8_mono_music", CL::Insane, 8, 1, 5001, Signal::Music},
        RoundTripCase{"fast_24_stereo_music", CL::Fast, 24, 2, 30001, Signal::Music},
        RoundTripCase{"normal_24_mono_music", CL::Normal, 24, 1, 30001, Signal::Music},
        RoundTripCase{"high_24_stereo_music", CL::High, 24, 2, 30001, Signal::Music},
        RoundTripCase{"extrahigh_24_mono_music", CL::ExtraHigh, 24, 1, 30001, Signal::Music},
        RoundTripCase{"insane_24_stereo_music", CL::Insane, 24, 2, 30001, Signal::Music},
        RoundTripCase{"insane_24_mono_music", CL::Insane, 24, 1, 30001, Signal::Music},
        RoundTripCase{"insane_24_mono_noise", CL::Insane, 24, 1, 20000, Signal::FullScaleNoise},
        RoundTripCase{"high_24_mono_noise", CL::High, 24, 1, 20000, Signal::FullScaleNoise},
        // Full-scale noise drives the predictors and the coder to their limits.
        RoundTripCase{"fast_16_stereo_noise", CL::Fast, 16, 2, 20000, Signal::FullScaleNoise},
        RoundTripCase{"insane_16_stereo_noise", CL::Insane, 16, 2, 20000, Signal::FullScaleNoise},
        RoundTripCase{"high_8_stereo_noise", CL::High, 8, 2, 20000, Signal::FullScaleNoise},
        RoundTripCase{"fast_24_mono_noise", CL::Fast, 24, 1, 20000, Signal::FullScaleNoise},
        RoundTripCase{"extrahigh_24_stereo_noise", CL::ExtraHigh, 24, 2, 20000,
                      Signal::FullScaleNoise},
        RoundTripCase{"insane_24_stereo_noise", CL::Insane, 24, 2, 20000, Signal::FullScaleNoise},
        RoundTripCase{"normal_16_stereo_impulses", CL::Normal, 16, 2, 20000, Signal::Impulses},
        // Silent and pseudo-stereo frames take the flagged short forms.
        RoundTripCase{"high_16_stereo_silence", CL::High, 16, 2, 1000, Signal::Silence},
        RoundTripCase{"insane_24_mono_silence", CL::Insane, 24, 1, 1000, Signal::Silence},
        RoundTripCase{"normal_16_same_channels", CL::Normal, 16, 2, 80000, Signal::SameChannels},
        // A few samples only.
        RoundTripCase{"insane_16_stereo_one_block", CL::Insane, 16, 2, 1, Signal::Music},
        RoundTripCase{"fast_8_mono_three_blocks", CL::Fast, 8, 1, 3, Signal::FullScaleNoise},
        RoundTripCase{"extrahigh_24_stereo_two_blocks", CL::ExtraHigh, 24, 2, 2,
                      Signal::FullScaleNoise}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
        // The case name becomes the test's suffix.
        return std::string(info.param.name);
    });

} // namespace
} // namespace vantrel::ape::test
