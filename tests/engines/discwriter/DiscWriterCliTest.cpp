// vantrel-cli drives and write, run as a user would, over the real engine.
#include "DiscWriterFixture.h"
#include "IsoReader.h"

#include <QDir>
#include <QProcess>

namespace vantrel::test {
namespace {

QString cli() {
    return QStringLiteral(VANTREL_BINARY_DIR "/src/cli/vantrel-cli");
}

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun runCli(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

using DiscWriterCliTest = DiscWriterTest;

TEST_F(DiscWriterCliTest, DrivesListsTheImageWriterWithOnlyMax) {
    const CliRun run = runCli(cli(), {QStringLiteral("drives")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Z: Image file writer"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(m_images)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("speeds: Max.\n"))) << run.out.toStdString();
}

TEST_F(DiscWriterCliTest, WriteMakesAnImageThatIsoinfoReads) {
    const QString file = source(QStringLiteral("track.mp3"), randomBytes(50000, 20));
    const CliRun run =
        runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("z"),
                       QStringLiteral("--volume-id"), QStringLiteral("Cli Disc"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("100%"))) << run.err.toStdString();
    QByteArray info;
    ASSERT_EQ(runProgram(QStringLiteral("isoinfo"),
                         {QStringLiteral("-d"), QStringLiteral("-i"),
                          QDir(m_images).filePath(QStringLiteral("Cli Disc.iso"))},
                         &info),
              0);
    EXPECT_TRUE(info.contains("Volume id: Cli Disc\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("Publisher id: Vantrel\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("Joliet")) << info.toStdString();
    EXPECT_TRUE(info.contains("Rock Ridge")) << info.toStdString();
}

TEST_F(DiscWriterCliTest, WriteRefusesBadUsageAndUnknownDrives) {
    const QString file = source(QStringLiteral("a.mp3"), "abc");
    EXPECT_EQ(runCli(cli(), {QStringLiteral("write"), file}).exitCode, 2);
    EXPECT_EQ(
        runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Z"),
                       QStringLiteral("--volume-id"), QStringLiteral("X"),
                       QStringLiteral("--speed"), QStringLiteral("fast"), file})
            .exitCode,
        2);
    const CliRun unknown =
        runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Q"),
                       QStringLiteral("--volume-id"), QStringLiteral("X"), file});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(folderEntries().isEmpty());
}

// A disc-full or read-only image folder, made real with a small tmpfs in a
// private mount namespace: as root, permissions alone refuse nothing.
struct MountCase {
    const char* name;
    const char* mount; // shell commands; $1 is the folder
    int error;
    const char* says;
};

class ImageFolderMountTest : public DiscWriterTest,
                             public ::testing::WithParamInterface<MountCase> {};

TEST_P(ImageFolderMountTest, WriteFailsAndLeavesTheFolderEmpty) {
    VANTREL_REQUIRE(
        runProgram(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) == 0,
        "no private mount namespaces here (unshare -rm)");
    const QString file = source(QStringLiteral("big.mp3"), randomBytes(2 * 1024 * 1024, 21));
    const QString script =
        QString::fromUtf8(GetParam().mount) +
        QStringLiteral(" && \"$2\" write --drive Z --volume-id Full \"$3\"; rc=$?; "
                       "ls -A \"$1\"; exit $rc");
    const CliRun run = runCli(QStringLiteral("unshare"),
                              {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                               script, QStringLiteral("sh"), m_images, cli(), file});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("(%1)").arg(GetParam().error)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().says))) << run.err.toStdString();
    EXPECT_TRUE(run.out.trimmed().isEmpty()) << "left behind: " << run.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Mounts, ImageFolderMountTest,
                         ::testing::Values(MountCase{"Full",
                                                     "mount -t tmpfs -o size=1m tmpfs \"$1\"", 8,
                                                     "No space left on device"},
                                           MountCase{"ReadOnly",
                                                     "mount -t tmpfs -o size=1m tmpfs \"$1\" && "
                                                     "mount -o remount,ro \"$1\"",
                                                     9, "Read-only file system"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::test
