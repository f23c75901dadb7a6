// vantrel-cli drives, write and verify, run as a user would, over the real engine.
#include "DiscWriterFixture.h"
#include "IsoReader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace vantrel::test {
namespace {

// VANTREL_BINARY_DIR comes from the build as a string literal; literal concatenation joins it to
// the CLI's path.
QString cli() {
    return QStringLiteral(VANTREL_BINARY_DIR "/src/cli/vantrel-cli");
}

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program and waits up to 120 seconds. On a timeout the process is killed, and the run
// returns with exitCode -1 and empty output. An empty workingFolder leaves QProcess in the current
// directory.
CliRun runCli(const QString& program, const QStringList& arguments,
              const QString& workingFolder = {}) {
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        // After kill, this wait reaps the process so the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        return run;
    }
    // An exit code means something only after a normal exit. A crash maps to -1, so it can never
    // pass for 0, 1 or 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

using DiscWriterCliTest = DiscWriterTest;

TEST_F(DiscWriterCliTest, DrivesListsTheImageWriterWithOnlyMax) {
    // The drives list must show the image writer as Z, with its image folder and a speed list
    // holding only "Max.".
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
    // The progress report goes to stderr and must reach 100%.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("100%"))) << run.err.toStdString();
    QByteArray info;
    // isoinfo -d prints the volume descriptor and names the extensions it finds, Joliet and Rock
    // Ridge among them.
    ASSERT_EQ(runProgram(QStringLiteral("isoinfo"),
                         {QStringLiteral("-d"), QStringLiteral("-i"),
                          QDir(m_images).filePath(QStringLiteral("Cli Disc.iso"))},
                         &info),
              0);
    // The primary tree holds the label in its own characters.
    EXPECT_TRUE(info.contains("Volume id: CLI_DISC\n")) << info.toStdString();
    // The image file keeps the typed name, "Cli Disc.iso", while the label inside is CLI_DISC.
    EXPECT_TRUE(info.contains("Publisher id: Vantrel\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("Joliet")) << info.toStdString();
    EXPECT_TRUE(info.contains("Rock Ridge")) << info.toStdString();
}

TEST_F(DiscWriterCliTest, WriteRefusesBadUsageAndUnknownDrives) {
    const QString file = source(QStringLiteral("a.mp3"), "abc");
    // Exit code 2 marks usage: first --drive and --volume-id are missing, then --speed is given as
    // "fast". An unknown drive Q is well-formed usage that fails, so 1, and no image is made.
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

// Names that begin with "-" follow "--", as the manual says: a track for
// write and an image for verify.
TEST_F(DiscWriterCliTest, NamesBeginningWithADashFollowDoubleDash) {
    // Both sources sit in one folder and the CLI runs there, so "-lead.mp3" and "--jobs", given
    // relative after "--", can only be file names.
    const QString track = source(QStringLiteral("-lead.mp3"), randomBytes(20000, 43));
    // "--jobs" has no extension and reads like an option; only its place after "--" makes it a
    // track.
    source(QStringLiteral("--jobs"), randomBytes(3000, 44));
    const CliRun write =
        runCli(cli(),
               {QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Z"),
                QStringLiteral("--volume-id"), QStringLiteral("-Dash"), QStringLiteral("--"),
                QStringLiteral("-lead.mp3"), QStringLiteral("--jobs")},
               QFileInfo(track).absolutePath());
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    // "-Dash" was taken as the value of --volume-id, so the image is named "-Dash.iso".
    const QString image = QDir(m_images).filePath(QStringLiteral("-Dash.iso"));
    EXPECT_EQ(IsoReader{image}.rockRidgeNames(), (QStringList{"--jobs", "-lead.mp3"}));

    // verify runs in m_images, so "-Dash.iso" is a relative name that only "--" keeps from being
    // read as an option.
    const CliRun verify =
        runCli(cli(), {QStringLiteral("verify"), QStringLiteral("--"), QStringLiteral("-Dash.iso")},
               m_images);
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
    EXPECT_TRUE(verify.out.contains(QStringLiteral("2 files match"))) << verify.out.toStdString();
}

TEST_F(DiscWriterCliTest, WriteVerifiesAndVerifyNamesTheFileWhoseByteChanged) {
    const QByteArray kept = randomBytes(60000, 40);
    const QByteArray changed = randomBytes(90000, 41);
    const CliRun write =
        runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Z"),
                       QStringLiteral("--volume-id"), QStringLiteral("Checked"),
                       QStringLiteral("--verify"), source(QStringLiteral("kept.mp3"), kept),
                       source(QStringLiteral("changed.mp3"), changed)});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    // With --verify, write checks the image after writing it, and "Verifying" shows on stderr.
    EXPECT_TRUE(write.err.contains(QStringLiteral("Verifying"))) << write.err.toStdString();
    const QString image = QDir(m_images).filePath(QStringLiteral("Checked.iso"));

    const CliRun good = runCli(cli(), {QStringLiteral("verify"), image});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_TRUE(good.out.contains(QStringLiteral("2 files match"))) << good.out.toStdString();

    QByteArray bytes = readFile(image);
    // The 64 bytes at offset 45000 of changed.mp3 locate its data inside the image. Flipping one
    // bit 10 bytes further on changes that file alone.
    const qsizetype at = bytes.indexOf(changed.mid(45000, 64));
    ASSERT_GE(at, 0);
    bytes[at + 10] = static_cast<char>(bytes[at + 10] ^ 1);
    writeFile(image, bytes);
    const CliRun bad = runCli(cli(), {QStringLiteral("verify"), image});
    // Exit code 1, and stdout holds a single line naming changed.mp3, with nothing about kept.mp3.
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, QStringLiteral("Does not match its checksum: changed.mp3\n"))
        << bad.err.toStdString();
    // IsoReader's own MD5 check must also return nonzero for the altered image.
    EXPECT_NE(IsoReader{image}.checkMd5(), 0);
}

TEST_F(DiscWriterCliTest, VerifyTellsWhyItCannotCheck) {
    const QString file = source(QStringLiteral("a.mp3"), randomBytes(3000, 42));
    // xorriso records no checksums unless asked.
    const QString plain = QDir(m_images).filePath(QStringLiteral("plain.iso"));
    ASSERT_EQ(runProgram(QStringLiteral("xorriso"),
                         {QStringLiteral("-outdev"), plain, QStringLiteral("-map"), file,
                          QStringLiteral("/a.mp3")}),
              0);
    // An image with no checksums cannot be checked at all, so exit code 2, not the 1 of a
    // mismatch.
    const CliRun none = runCli(cli(), {QStringLiteral("verify"), plain});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("carries no recorded checksums")))
        << none.err.toStdString();

    // A plain mp3 given as the image, a missing path and drive Q each give exit code 1. verify
    // with no argument, or --drive without a letter, gives 2.
    const CliRun notImage = runCli(cli(), {QStringLiteral("verify"), file});
    EXPECT_EQ(notImage.exitCode, 1);
    EXPECT_TRUE(notImage.err.contains(QStringLiteral("the file system cannot be read")))
        << notImage.err.toStdString();
    const CliRun missing = runCli(cli(), {QStringLiteral("verify"), file + QStringLiteral("x")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("No such file"))) << missing.err.toStdString();
    const CliRun noDrive =
        runCli(cli(), {QStringLiteral("verify"), QStringLiteral("--drive"), QStringLiteral("Q")});
    EXPECT_EQ(noDrive.exitCode, 1);
    EXPECT_TRUE(noDrive.err.contains(QStringLiteral("no optical drive Q:")))
        << noDrive.err.toStdString();
    EXPECT_EQ(runCli(cli(), {QStringLiteral("verify")}).exitCode, 2);
    EXPECT_EQ(runCli(cli(), {QStringLiteral("verify"), QStringLiteral("--drive")}).exitCode, 2);
}

// An image cut short by its last block (the session checksum tag) is no
// verified disc, though every file still matches; a pipe or a folder given
// as the image is refused at once instead of waiting for a writer.
TEST_F(DiscWriterCliTest, VerifyChecksTheSessionTagAndRefusesWhatIsNoFile) {
    const QString file = source(QStringLiteral("a.mp3"), randomBytes(70000, 45));
    ASSERT_EQ(
        runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Z"),
                       QStringLiteral("--volume-id"), QStringLiteral("Short"), file})
            .exitCode,
        0);
    const QString image = QDir(m_images).filePath(QStringLiteral("Short.iso"));
    const CliRun whole = runCli(cli(), {QStringLiteral("verify"), image});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();

    QByteArray bytes = readFile(image);
    // More than one 2048-byte block, so chopping 2048 removes exactly the last block and leaves
    // data.
    ASSERT_GT(bytes.size(), 2048);
    bytes.chop(2048);
    // The tag is the last block libisofs wrote; find it by its text.
    ASSERT_TRUE(readFile(image).right(2048).startsWith("libisofs_checksum_tag_v1"));
    writeFile(image, bytes);
    const CliRun cut = runCli(cli(), {QStringLiteral("verify"), image});
    // Every file still matches, yet the exit code is 1 and nothing says "Verified": the missing
    // tag alone fails the check.
    EXPECT_EQ(cut.exitCode, 1) << cut.out.toStdString();
    EXPECT_FALSE(cut.out.contains(QStringLiteral("Verified"))) << cut.out.toStdString();
    EXPECT_TRUE(cut.err.contains(QStringLiteral("session checksum tag"))) << cut.err.toStdString();

    const QString pipe = QDir(m_images).filePath(QStringLiteral("pipe.iso"));
    // Opening a named pipe for reading blocks until a writer opens it. verify must refuse it by
    // its type, and the 20-second wait below catches a hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The second case, m_images, is a folder given where an image is expected.
    for (const QString& notImage : {pipe, m_images}) {
        SCOPED_TRACE(notImage.toStdString());
        QProcess verify;
        verify.start(cli(), {QStringLiteral("verify"), notImage});
        // QProcess is used directly, with a 20000 ms wait, so that a hang fails with its own
        // message instead of runCli's 120-second timeout.
        ASSERT_TRUE(verify.waitForFinished(20000)) << "verify still waits on it";
        EXPECT_EQ(verify.exitCode(), 1);
        const QString err = QString::fromUtf8(verify.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("no disc image"))) << err.toStdString();
    }
}

// A drive is one letter ("ZZ" is no drive Z); the image writer's discs are
// verified as the image files they are; a test write says that nothing was
// kept instead of "Written".
TEST_F(DiscWriterCliTest, DriveLettersAndTestWritesSayWhatTheyAre) {
    const QString file = source(QStringLiteral("a.mp3"), randomBytes(5000, 46));
    // Two letters, an empty string, a digit and "Z:x" are all usage errors, exit code 2, for both
    // write and verify.
    for (const char* drive : {"ZZ", "", "1", "Z:x"}) {
        SCOPED_TRACE(drive);
        EXPECT_EQ(
            runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"), QLatin1String(drive),
                           QStringLiteral("--volume-id"), QStringLiteral("X"), file})
                .exitCode,
            2);
        EXPECT_EQ(runCli(cli(), {QStringLiteral("verify"), QStringLiteral("--drive"),
                                 QLatin1String(drive)})
                      .exitCode,
                  2);
    }
    // None of the refused writes created an image.
    EXPECT_TRUE(folderEntries().isEmpty());
    const CliRun imageWriter =
        runCli(cli(), {QStringLiteral("verify"), QStringLiteral("--drive"), QStringLiteral("z:")});
    EXPECT_EQ(imageWriter.exitCode, 1);
    EXPECT_TRUE(imageWriter.err.contains(QStringLiteral("drive Z: is the image file writer")))
        << imageWriter.err.toStdString();
    EXPECT_FALSE(imageWriter.err.contains(QStringLiteral("no optical drive")))
        << imageWriter.err.toStdString();

    const CliRun test = runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"),
                                       QStringLiteral("Z:"), QStringLiteral("--volume-id"),
                                       QStringLiteral("Trial"), QStringLiteral("--test"), file});
    // --test exits with 0, keeps nothing in the folder, and says so on stdout instead of
    // "Written".
    ASSERT_EQ(test.exitCode, 0) << test.err.toStdString();
    EXPECT_FALSE(test.out.contains(QStringLiteral("Written"))) << test.out.toStdString();
    EXPECT_TRUE(test.out.contains(QStringLiteral("nothing was written or kept")))
        << test.out.toStdString();
    EXPECT_TRUE(folderEntries().isEmpty());

    // A volume ID longer than the disc holds is said, with what the disc shows.
    const QString longId = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    // 40 characters: the warning on stderr must give the first 32 as the name the disc shows,
    // while the file keeps all 40.
    ASSERT_EQ(longId.size(), 40);
    const CliRun cut =
        runCli(cli(), {QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Z"),
                       QStringLiteral("--volume-id"), longId, file});
    ASSERT_EQ(cut.exitCode, 0) << cut.err.toStdString();
    EXPECT_TRUE(cut.err.contains(QStringLiteral("the disc is named \"%1\"").arg(longId.left(32))))
        << cut.err.toStdString();
    QByteArray info;
    ASSERT_EQ(runProgram(QStringLiteral("isoinfo"),
                         {QStringLiteral("-d"), QStringLiteral("-i"),
                          QDir(m_images).filePath(longId + QStringLiteral(".iso"))},
                         &info),
              0);
    // The ISO 9660 tree's label keeps to its own characters (upper case).
    EXPECT_TRUE(info.contains("Volume id: " + longId.left(32).toUpper().toUtf8() + "\n"))
        << info.toStdString();
}

// A disc-full or read-only image folder, made real with a small tmpfs in a
// private mount namespace: as root, permissions alone refuse nothing.
struct MountCase {
    const char* name;
    const char* mount; // shell commands; $1 is the folder
    int error;
    const char* says;
    // The default 2 MiB source outgrows the 1 MiB tmpfs. The third case sets 3584 KiB against
    // 400k.
    int sourceBytes = 2 * 1024 * 1024;
};

class ImageFolderMountTest : public DiscWriterTest,
                             public ::testing::WithParamInterface<MountCase> {};

TEST_P(ImageFolderMountTest, WriteFailsAndLeavesTheFolderEmpty) {
    // unshare -r maps the user to root in a new user namespace and -m gives a new mount namespace.
    // Running true first checks that both are allowed on this machine.
    VANTREL_REQUIRE(
        runProgram(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) == 0,
        "no private mount namespaces here (unshare -rm)");
    const QString file = source(QStringLiteral("big.wav"), randomBytes(GetParam().sourceBytes, 21));
    // sh gets m_images as $1, the CLI as $2 and the source as $3. The script mounts, runs the
    // write, keeps its exit code, lists the folder with ls -A (hidden files included), then exits
    // with the write's code.
    const QString script =
        QString::fromUtf8(GetParam().mount) +
        QStringLiteral(" && \"$2\" write --drive Z --volume-id Full \"$3\"; rc=$?; "
                       "ls -A \"$1\"; exit $rc");
    // The mount exists only inside this namespace, so the listing must be made by the same sh,
    // before it exits.
    const CliRun run = runCli(QStringLiteral("unshare"),
                              {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                               script, QStringLiteral("sh"), m_images, cli(), file});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // The error number must appear in parentheses on stderr, e.g. "(8)" for the full disk.
    EXPECT_TRUE(run.err.contains(QStringLiteral("(%1)").arg(GetParam().error)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().says))) << run.err.toStdString();
    // run.out carries both the CLI's stdout and the ls listing. Empty means the CLI printed
    // nothing there and no file, hidden or not, stayed on the tmpfs.
    EXPECT_TRUE(run.out.trimmed().isEmpty()) << "left behind: " << run.out.toStdString();
}

// FullWithMoreToRead gives the same error number as Full, but the message checked is the general
// "The disc was not written".
INSTANTIATE_TEST_SUITE_P(
    Mounts, ImageFolderMountTest,
    ::testing::Values(MountCase{"Full", "mount -t tmpfs -o size=1m tmpfs \"$1\"", 8,
                                "No space left on device"},
                      MountCase{"ReadOnly",
                                "mount -t tmpfs -o size=1m tmpfs \"$1\" && "
                                "mount -o remount,ro \"$1\"",
                                9, "Read-only file system"},
                      // The reading side fails too once the
                      // writer stopped; the full disk is the cause.
                      MountCase{"FullWithMoreToRead", "mount -t tmpfs -o size=400k tmpfs \"$1\"", 8,
                                "The disc was not written", 3584 * 1024}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::test
