/*
 * Checks our APE files against a Java codec run as a separate program, once for each compression
 * level and for a mono and an 8-bit format. Both sides encode the same input, FFmpeg decodes both
 * files, and the peer decodes and verifies ours. Without the peer's jar the test ends at
 * VANTREL_REQUIRE, skipped normally and failed under strict mode.
 */
#include "ApeTestSupport.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace vantrel::ape::test {
namespace {

const QString kPeerJar = QStringLiteral("/usr/share/java/jmac.jar");

struct PeerCase {
    const char* name;
    int level; // 0 fast .. 4 insane
    int bits;
    int channels;
    std::int64_t blocks; // past one frame where the peer is quick enough
};

// Lets GoogleTest print a case by its name in failure messages.
void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.name;
}

class ApePeer : public ::testing::TestWithParam<PeerCase> {};

// Runs the peer's command line; it always exits with 0, so failures are
// told by the exception it prints.
bool runPeer(const QStringList& args, QByteArray* log) {
    QByteArray out;
    QByteArray err;
    // Standard output and error are joined into the log, so the exception check sees both.
    const int code = runCapture(QStringLiteral("java"),
                                QStringList{QStringLiteral("-jar"), kPeerJar} + args, &out, &err);
    *log = out + err;
    return code == 0 && !log->contains("Exception");
}

// The peer's file and ours hold the same audio, and each side reads ours:
// FFmpeg decodes both to the input, the peer decodes ours to the input and
// accepts its MD5.
TEST_P(ApePeer, PeerAndFfmpegAgreeWithOurFiles) {
    const PeerCase& c = GetParam();
    VANTREL_REQUIRE(QFile::exists(kPeerJar),
                    "libjmac-java is not installed (scripts/bootstrap.sh installs it)");
    vantrel::test::ScopedProgramHome home;
    const QDir dir(home.scratch());
    const AudioFormat format{44100, c.bits, c.channels};
    const auto samples = makeSignal(Signal::Music, format, c.blocks, 11);
    const QByteArray pcm = packPcm(samples, c.bits);
    const QString wav = vantrel::test::writeFile(dir.filePath("in.wav"), makeWav(pcm, format));

    const QString theirs = dir.filePath(QStringLiteral("theirs.ape"));
    QByteArray log;
    // The peer's level command is one above ours: Fast (0) becomes c1 and Insane (4) becomes c5.
    ASSERT_TRUE(runPeer({QStringLiteral("c%1").arg(c.level + 1), wav, theirs}, &log))
        << log.toStdString();
    const QString ours = dir.filePath(QStringLiteral("ours.ape"));
    ASSERT_TRUE(encodeFile(ours, samples, format, static_cast<CompressionLevel>(c.level)).ok());

    const Decoded fromTheirs = decodeWithFfmpeg(theirs, c.bits);
    const Decoded fromOurs = decodeWithFfmpeg(ours, c.bits);
    EXPECT_TRUE(fromTheirs.pcm == pcm) << fromTheirs.errors.toStdString();
    // Matching the decode of theirs shows that the two encoders' files hold the same audio.
    EXPECT_TRUE(fromOurs.pcm == fromTheirs.pcm) << fromOurs.errors.toStdString();
    EXPECT_TRUE(fromOurs.errors.isEmpty()) << fromOurs.errors.toStdString();

    const QString back = dir.filePath(QStringLiteral("back.wav"));
    ASSERT_TRUE(runPeer({QStringLiteral("d"), ours, back}, &log)) << log.toStdString();
    const QByteArray backWav = vantrel::test::readFile(back);
    // Only the last pcm.size() bytes are compared, so whatever WAV header the peer writes in front
    // is skipped.
    EXPECT_TRUE(backWav.right(pcm.size()) == pcm);
    // The v run passes only with a zero exit and no exception in the peer's output.
    EXPECT_TRUE(runPeer({QStringLiteral("v"), ours}, &log)) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Levels, ApePeer,
                         ::testing::Values(PeerCase{"fast_16_stereo", 0, 16, 2, 80017},
                                           PeerCase{"normal_16_stereo", 1, 16, 2, 80017},
                                           PeerCase{"high_16_stereo", 2, 16, 2, 80017},
                                           PeerCase{"extrahigh_16_stereo", 3, 16, 2, 44101},
                                           PeerCase{"insane_16_stereo", 4, 16, 2, 20011},
                                           PeerCase{"normal_16_mono", 1, 16, 1, 80017},
                                           PeerCase{"high_8_stereo", 2, 8, 2, 30011}),
                         [](const ::testing::TestParamInfo<PeerCase>& info) {
                             // Each test is named after its case, and every name uses only
                             // letters, digits and underscores, as GoogleTest requires.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vantrel::ape::test
