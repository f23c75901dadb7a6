// vantrel-cli burn, run as a separate process against the image-file writer.
#include "AudioFixtures.h"
#include "BurnTestSupport.h"
#include "LoudnessOracle.h"
#include "TestEnvironment.h"

#include "settings/DiscProfiles.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include "settings/TempFolder.h"
#include <QFile>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program path comes from the build definition VANTREL_CLI. Each test starts it as a separate
// process, so exit codes, standard error and the image files are observed as a user of the
// terminal would see them.
const QString kCli = QStringLiteral(VANTREL_CLI);

// Writes one named value under a subkey of the application's key root. ASSERT_TRUE in a void
// helper ends only this helper on failure: the calling test records the failure and carries on.
void storeValue(const QString& subkey, const QString& name, const QString& value) {
    vantrel::settings::RegistryRoutines key;
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    ASSERT_TRUE(key.SetRegistryValue(name, value, 1)) << name;
}

// Each test gets its own ScopedProgramHome and the same stored settings. It also gets three tones
// and a list file in a fresh sources folder, so no test depends on what another one wrote.
class BurnCommandTest : public ::testing::Test {
protected:
    // The application keys must exist before storeValue writes into them. The home member is
    // already constructed when SetUp runs, so scratch() can be used here.
    void SetUp() override {
        vantrel::settings::ensureApplicationKeys();
        // Most of these look at the names a computer disc gets; the profiles'
        // own names are tested with --profile below.
        ASSERT_TRUE(vantrel::settings::DiscProfileConfig::storeChoice(
            vantrel::settings::DiscProfileId::Computer));
        // Fixes the values stored for the MP3 format, so every test encodes with the same settings
        // whatever an earlier run stored. Copying tags is what lets the first test read "A title"
        // back from the disc.
        const QString mp3 = QStringLiteral("Formats\\MP3");
        storeValue(mp3, QStringLiteral("cboMP3Bit"), QStringLiteral("128"));
        storeValue(mp3, QStringLiteral("cboMP3VBRBit"), QStringLiteral("320"));
        storeValue(mp3, QStringLiteral("cboQualityMP3"), QStringLiteral("2"));
        storeValue(mp3, QStringLiteral("chkMP3VBR"), QStringLiteral("0"));
        storeValue(mp3, QStringLiteral("chkCopyTagsSourceMP3"), QStringLiteral("1"));
        storeValue(mp3, QStringLiteral("chkConvertMP3AsWell"), QStringLiteral("0"));
        // The trailing slash is part of the stored temp folder. NamesEveryFileLeftOut expects it
        // in the message, as "The temp folder <path>/".
        storeValue(QStringLiteral("General"), QStringLiteral("txtTempDIr"),
                   home.scratch(QStringLiteral("temp")) + QLatin1Char('/'));
        // Sources and images are separate scratch folders. Only the image writer's .iso files land
        // in images, so its listing holds nothing but what the command wrote.
        sources = home.scratch(QStringLiteral("sources"));
        images = home.scratch(QStringLiteral("images"));
        // a.wav lasts 2 s and carries the title "A title". BurnsAListFileAndFiles checks both on
        // the decoded copy taken back from the image.
        wav =
            vantrel::test::makeTone(sources, QStringLiteral("a.wav"), 2, QStringLiteral("A title"));
        mp3File = vantrel::test::makeTone(sources, QStringLiteral("b.mp3"), 1);
        ogg = vantrel::test::makeTone(sources, QStringLiteral("c.ogg"), 1);
        // An empty path is how makeTone reports failure, so any missing tone stops the test before
        // the command runs.
        ASSERT_FALSE(wav.isEmpty() || mp3File.isEmpty() || ogg.isEmpty());
        // The list holds a.wav then b.mp3, the first line ended by CRLF and the second by LF, so
        // the list reader must accept both line ends. The car test later sees this order as "01 -
        // a.mp3", "02 - b.mp3".
        list = vantrel::test::writeFile(
            sources + QStringLiteral("/list.abp"),
            (wav + QStringLiteral("\r\n") + mp3File + QStringLiteral("\n")).toUtf8());
    }

    // Puts the "burn" subcommand in front and returns runProgram's result, which the tests compare
    // with the command's exit codes. When out is given, it receives the program's output for
    // failure messages.
    int burn(const QStringList& arguments, QByteArray* out = nullptr) {
        return vantrel::test::runProgram(kCli, QStringList{QStringLiteral("burn")} + arguments,
                                         out);
    }

    // Declared first so it is built before SetUp asks it for scratch folders. The string fields
    // below stay empty until SetUp fills them.
    vantrel::test::ScopedProgramHome home;
    QString sources;
    QString images;
    QString wav;
    QString mp3File;
    QString ogg;
    QString list;
};

// A list file and a loose file are mixed on one command line, and the drive letter is given in
// lower case. Files not already MP3 get ".mp3" appended to their whole name, so a.wav becomes
// a.wav.mp3 and b.mp3 goes on unchanged.
TEST_F(BurnCommandTest, BurnsAListFileAndFilesToTheImageWriter) {
    // The capacity is far above the few seconds of audio here, so the size question never comes up
    // in this test.
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    ASSERT_EQ(burn({list, ogg, QStringLiteral("--drive"), QStringLiteral("z"),
                    QStringLiteral("--volume-id"), QStringLiteral("CLI_DISC")}),
              0);
    const QString image = images + QStringLiteral("/CLI_DISC.iso");
    EXPECT_EQ(vantrel::test::isoVolumeId(image), QStringLiteral("CLI_DISC"));
    EXPECT_EQ(vantrel::test::isoNames(image),
              (QStringList{QStringLiteral("a.wav.mp3"), QStringLiteral("b.mp3"),
                           QStringLiteral("c.ogg.mp3")}));
    // Takes the decoded a.wav.mp3 back out of the image. A 2 s tone must still play about 2 s,
    // within 0.1 s.
    const QString decoded = vantrel::test::isoExtract(image, QStringLiteral("a.wav.mp3"),
                                                      home.scratch(QStringLiteral("out")));
    EXPECT_NEAR(vantrel::test::probeDuration(decoded), 2.0, 0.1);
    // Tags are copied from the source by the stored default.
    EXPECT_EQ(vantrel::test::probeTag(decoded, QStringLiteral("title")), QStringLiteral("A title"));
}

// After "--" every argument is a file, one whose name begins with "-" or
// looks like an option of the command.
TEST_F(BurnCommandTest, EverythingAfterDoubleDashIsAFile) {
    // Both file names start with a dash; without "--" each would be read as an option.
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    // A copy of b.mp3 whose name begins with "-". It is an MP3, so it reaches the disc under that
    // name unchanged.
    ASSERT_TRUE(QFile::copy(mp3File, sources + QStringLiteral("/-b.mp3")));
    QProcess process;
    // The names after "--" are relative, so the working folder decides what "-b.mp3" and "--jobs"
    // resolve to.
    process.setWorkingDirectory(sources);
    process.start(kCli,
                  {QStringLiteral("burn"), QStringLiteral("--drive"), QStringLiteral("Z"),
                   QStringLiteral("--volume-id"), QStringLiteral("DASH"), QStringLiteral("--yes"),
                   QStringLiteral("--"), QStringLiteral("-b.mp3"), QStringLiteral("--jobs")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // "--jobs" is a file here, and one that does not exist: left out.
    EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("left out --jobs"))) << err.toStdString();
    // Only the real file is on the disc: "--jobs" was taken as a missing file, not as the option.
    EXPECT_EQ(vantrel::test::isoNames(images + QStringLiteral("/DASH.iso")),
              QStringList{QStringLiteral("-b.mp3")});
}

// The image writer's capacity is one byte short of what this single file needs. Without --yes the
// command answers 1 and writes nothing; with --yes it writes anyway and answers 0. With no
// --volume-id the image is named NEW_MP3_CD.
TEST_F(BurnCommandTest, TooSmallDiscNeedsYes) {
    vantrel::test::setImageWriter(images, QFileInfo(mp3File).size() + 40000000 - 1);
    const QStringList arguments{mp3File, QStringLiteral("--drive"), QStringLiteral("Z")};
    EXPECT_EQ(burn(arguments), 1);
    EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("/NEW_MP3_CD.iso")));
    EXPECT_EQ(burn(arguments + QStringList{QStringLiteral("--yes")}), 0);
    EXPECT_EQ(vantrel::test::isoNames(images + QStringLiteral("/NEW_MP3_CD.iso")),
              QStringList{QStringLiteral("b.mp3")});
}

// --split writes the list over as many discs as it needs, --copies each of
// them as often as asked; with no one at the terminal the next disc follows
// at once. --fit-floor takes only an MP3 bit rate.
TEST_F(BurnCommandTest, SplitAndCopiesWriteEveryDiscAsAsked) {
    // Room for the first two tracks (about 34 and 17 KB), not the third.
    vantrel::test::setImageWriter(images, 40000000 + 55000);
    QProcess process;
    // No standard input is connected and no --yes is given. Both disc changes still pass without
    // waiting, as the comment above requires when no one is at the terminal.
    process.start(kCli,
                  {QStringLiteral("burn"), wav, mp3File, ogg, QStringLiteral("--drive"),
                   QStringLiteral("Z"), QStringLiteral("--volume-id"), QStringLiteral("SPLIT"),
                   QStringLiteral("--split"), QStringLiteral("--copies"), QStringLiteral("2")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("The list is written over 2 discs"))) << err;
    // Two discs written twice each make four writes, which the four image files below confirm.
    EXPECT_TRUE(err.contains(QStringLiteral("Written 3 of 4 discs"))) << err;
    // Copies take a " (2)" suffix on the volume name. The first disc and its copy must hold the
    // same two tracks, while the second disc holds only c.ogg.mp3.
    EXPECT_EQ(QDir(images).entryList({QStringLiteral("*.iso")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("SPLIT 1 (2).iso"), QStringLiteral("SPLIT 1.iso"),
                           QStringLiteral("SPLIT 2 (2).iso"), QStringLiteral("SPLIT 2.iso")}));
    for (const char* image : {"SPLIT 1.iso", "SPLIT 1 (2).iso"}) {
        EXPECT_EQ(vantrel::test::isoNames(images + QLatin1Char('/') + QString::fromLatin1(image)),
                  (QStringList{QStringLiteral("a.wav.mp3"), QStringLiteral("b.mp3")}));
    }
    EXPECT_EQ(vantrel::test::isoNames(images + QStringLiteral("/SPLIT 2.iso")),
              QStringList{QStringLiteral("c.ogg.mp3")});

    // --fit-floor is given 100, which the comment above says is not accepted, so the command
    // refuses it with 2. The other tests use that code for bad use.
    EXPECT_EQ(burn({mp3File, QStringLiteral("--drive"), QStringLiteral("Z"),
                    QStringLiteral("--fit"), QStringLiteral("--fit-floor"), QStringLiteral("100")}),
              2);
}

// The read-back must come after the session is closed. The image must also pass a separate
// "verify" run.
TEST_F(BurnCommandTest, VerifyReadsTheDiscBackAfterTheWrite) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    QProcess process;
    process.start(kCli, {QStringLiteral("burn"), mp3File, QStringLiteral("--drive"),
                         QStringLiteral("Z"), QStringLiteral("--verify")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    const qsizetype closing = err.indexOf(QStringLiteral("Closing session"));
    ASSERT_GE(closing, 0) << err.toStdString();
    // Searching for "Verifying..." from the index of "Closing session" and requiring a later index
    // proves the order, not just that both lines appear.
    EXPECT_GT(err.indexOf(QStringLiteral("Verifying..."), closing), closing) << err.toStdString();
    QByteArray out;
    // The verify subcommand compares the one written track against the image and reports "1 files
    // match" with exit code 0.
    EXPECT_EQ(
        vantrel::test::runProgram(
            kCli, {QStringLiteral("verify"), images + QStringLiteral("/NEW_MP3_CD.iso")}, &out),
        0);
    EXPECT_TRUE(out.contains("1 files match")) << out.toStdString();
}

// The same four tracks are burned with one and with two decoding jobs; every file on both discs
// must match byte for byte. The position of --jobs also varies, after the files in the first run
// and before them in the second.
TEST_F(BurnCommandTest, JobsOneAndTwoWriteTheSameDisc) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    // A 3 s WAV adds a fourth decoded track, so two jobs have work running side by side.
    const QString second = vantrel::test::makeTone(sources, QStringLiteral("d.wav"), 3);
    ASSERT_FALSE(second.isEmpty());
    const QStringList tracks{wav, ogg, mp3File, second};
    const QStringList drive{QStringLiteral("--drive"), QStringLiteral("Z")};
    ASSERT_EQ(burn(tracks + drive +
                   QStringList{QStringLiteral("--jobs"), QStringLiteral("1"),
                               QStringLiteral("--volume-id"), QStringLiteral("ONE")}),
              0);
    // A fresh temp folder, so nothing of the first run is taken over.
    storeValue(QStringLiteral("General"), QStringLiteral("txtTempDIr"),
               home.scratch(QStringLiteral("temp2")) + QLatin1Char('/'));
    // This run writes to a new temp folder, so nothing decoded by the first run can be reused and
    // both discs come from their own decoding.
    ASSERT_EQ(burn(QStringList{QStringLiteral("--jobs"), QStringLiteral("2")} + tracks + drive +
                   QStringList{QStringLiteral("--volume-id"), QStringLiteral("TWO")}),
              0);
    const QString one = images + QStringLiteral("/ONE.iso");
    const QString two = images + QStringLiteral("/TWO.iso");
    const QStringList names = vantrel::test::isoNames(one);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.wav.mp3"), QStringLiteral("b.mp3"),
                                  QStringLiteral("c.ogg.mp3"), QStringLiteral("d.wav.mp3")}));
    EXPECT_EQ(vantrel::test::isoNames(two), names);
    // Each disc is extracted to its own folder (x1, x2), since the names are the same and one copy
    // would otherwise overwrite the other before the comparison.
    for (const QString& name : names) {
        const QString a = vantrel::test::isoExtract(one, name, home.scratch(QStringLiteral("x1")));
        const QString b = vantrel::test::isoExtract(two, name, home.scratch(QStringLiteral("x2")));
        QFile fa(a);
        QFile fb(b);
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly))
            << name.toStdString();
        EXPECT_TRUE(fa.readAll() == fb.readAll()) << name.toStdString();
    }
}

// Two exit codes are told apart: 2 for a command line that cannot be used, 1 for a valid command
// that fails.
TEST_F(BurnCommandTest, BadUseAndMissingDrives) {
    // A file but no --drive is bad use, and so is a drive with no files.
    EXPECT_EQ(burn({mp3File}), 2);
    EXPECT_EQ(burn({QStringLiteral("--drive"), QStringLiteral("Z")}), 2);
    // Q is a drive letter the image writer does not provide. The command line itself is valid, so
    // the answer is 1.
    EXPECT_EQ(burn({mp3File, QStringLiteral("--drive"), QStringLiteral("Q")}), 1);
    // Each value here is refused with 2: zero, negative, 65, text and an empty string.
    for (const char* jobs : {"0", "-1", "65", "two", ""}) {
        EXPECT_EQ(burn({mp3File, QStringLiteral("--drive"), QStringLiteral("Z"),
                        QStringLiteral("--jobs"), QString::fromLatin1(jobs)}),
                  2)
            << jobs;
    }
    // --jobs as the last argument has no value and is bad use too.
    EXPECT_EQ(
        burn({mp3File, QStringLiteral("--drive"), QStringLiteral("Z"), QStringLiteral("--jobs")}),
        2);
    // A list file that does not exist is a failure at run time (1), not bad use.
    EXPECT_EQ(burn({sources + QStringLiteral("/none.abp"), QStringLiteral("--drive"),
                    QStringLiteral("Z")}),
              1);
}

// Files that other programs made: two WAVs of one name in two folders, and
// a WAV named ".mp3". Each reaches the disc as its own MP3.
TEST_F(BurnCommandTest, SameNamesAndAWavNamedMp3AllReachTheDiscAsMp3) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    // Two sources share the name track.wav but differ in length (2 s, 1 s) and title, so each
    // image entry can be traced to its source.
    const QString first = vantrel::test::makeTone(
        sources + QStringLiteral("/a"), QStringLiteral("track.wav"), 2, QStringLiteral("First"));
    const QString second = vantrel::test::makeTone(
        sources + QStringLiteral("/b"), QStringLiteral("track.wav"), 1, QStringLiteral("Second"));
    // A WAV copied under an .mp3 name: its contents, not its name, must decide that it is decoded.
    const QString wavNamedMp3 = sources + QStringLiteral("/fake.mp3");
    ASSERT_TRUE(QFile::copy(
        vantrel::test::makeTone(sources, QStringLiteral("fake.wav"), 3, QStringLiteral("Fake")),
        wavNamedMp3));
    ASSERT_EQ(
        burn({first, second, wavNamedMp3, QStringLiteral("--drive"), QStringLiteral("Z"),
              QStringLiteral("--volume-id"), QStringLiteral("SAME"), QStringLiteral("--yes")}),
        0);
    const QString image = images + QStringLiteral("/SAME.iso");
    QStringList names = vantrel::test::isoNames(image);
    names.sort();
    // The second track.wav gets " (2)" before the added ".mp3". fake.mp3 is decoded and so gains a
    // second ".mp3". Sorting makes the check independent of the order in the image.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("fake.mp3.mp3"), QStringLiteral("track.wav (2).mp3"),
                           QStringLiteral("track.wav.mp3")}));
    const QString out = home.scratch(QStringLiteral("out"));
    struct Expected {
        QString name;
        double seconds;
        QString title;
    };
    const Expected expected[] = {
        {QStringLiteral("track.wav.mp3"), 2.0, QStringLiteral("First")},
        {QStringLiteral("track.wav (2).mp3"), 1.0, QStringLiteral("Second")},
        {QStringLiteral("fake.mp3.mp3"), 3.0, QStringLiteral("Fake")},
    };
    // Duration and title tie each name to its source, for example the 1 s "Second" to "track.wav
    // (2).mp3". So the suffix goes to the file named second on the command line.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name.toStdString());
        const QString copy = vantrel::test::isoExtract(image, e.name, out);
        EXPECT_NEAR(vantrel::test::probeDuration(copy), e.seconds, 0.1);
        EXPECT_EQ(vantrel::test::probeTag(copy, QStringLiteral("title")), e.title);
    }
}

// The image writer holds no more than its folder's disk: a nearly full disk
// stops the job at the size question, before anything is written.
TEST_F(BurnCommandTest, NearlyFullImageFolderStopsAtTheSizeQuestion) {
    // The test is skipped where a private user and mount namespace cannot be made.
    VANTREL_REQUIRE(vantrel::test::runProgram(QStringLiteral("unshare"),
                                              {QStringLiteral("-rm"), QStringLiteral("true")}) == 0,
                    "no private mount namespaces here (unshare -rm)");
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    QProcess cli;
    // In a private namespace an 8 MB tmpfs is mounted over the images folder, so the folder's free
    // space is far below the writer's stated capacity. The script's $0 is "sh", $1 the images
    // folder, $2 the program and $3 the MP3. It exits 10 if the mount fails and lists the folder
    // on standard output after the burn.
    cli.start(QStringLiteral("unshare"),
              {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o size=8m tmpfs \"$1\" || exit 10; "
                              "\"$2\" burn \"$3\" --drive Z; rc=$?; ls -A \"$1\"; exit $rc"),
               QStringLiteral("sh"), images, kCli, mp3File});
    ASSERT_TRUE(cli.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 1) << err;
    EXPECT_TRUE(err.contains(QStringLiteral("bigger than the free space of the disc"))) << err;
    // `ls -A` printed the mounted folder's contents, so empty output means no image file was left
    // there.
    EXPECT_TRUE(cli.readAllStandardOutput().trimmed().isEmpty()) << "the image was written";
}

// Every file left out is named with its reason on standard error, with the
// count that remains; a temp folder that is not the program's own is named
// too, since it will never be emptied.
TEST_F(BurnCommandTest, NamesEveryFileLeftOutAndATempFolderItWillNotEmpty) {
    // A folder whose name has a space is passed as a source and must be left out as a folder.
    const QString folder = home.scratch(QStringLiteral("a folder"));
    const QString empty = vantrel::test::writeFile(sources + QStringLiteral("/empty.mp3"), {});
    // Text under an .mp3 name: the file exists and is not empty, but has no play time.
    const QString text =
        vantrel::test::writeFile(sources + QStringLiteral("/notes.mp3"), "no audio in here");
    const QString missing = sources + QStringLiteral("/gone.wav");
    const QString temp = home.scratch(QStringLiteral("temp"));
    // A file the program did not make sits in the temp folder, which is what makes the folder "not
    // one the program made its own".
    vantrel::test::writeFile(temp + QStringLiteral("/mine.txt"), "the user's");

    // Q has no writer, so each run ends with 1 once the track list is built, after all left-out
    // files have been reported. The lambda lets the same run be repeated after the temp folder
    // changes.
    const auto run = [&] {
        QProcess cli;
        // A drive that does not exist: the command stops once the list is made.
        cli.start(kCli, {QStringLiteral("burn"), folder, empty, wav, text, missing,
                         QStringLiteral("--drive"), QStringLiteral("Q")});
        EXPECT_TRUE(cli.waitForFinished(120000));
        EXPECT_EQ(cli.exitCode(), 1);
        return QString::fromLocal8Bit(cli.readAllStandardError());
    };
    const QString err = run();
    // Five sources were named and only a.wav is kept, hence "1 of 5 tracks remain". Each of the
    // other four has its own reason text.
    for (const QString& expected :
         {QStringLiteral("left out %1: a folder").arg(folder),
          QStringLiteral("left out %1: an empty file").arg(empty),
          QStringLiteral("left out %1: no play time").arg(text),
          QStringLiteral("left out %1: no such file").arg(missing),
          QStringLiteral("1 of 5 tracks remain"),
          QStringLiteral("The temp folder %1/ is not one the program made its own").arg(temp)}) {
        EXPECT_TRUE(err.contains(expected)) << expected << "\n" << err;
    }
    // Kept files are not named on standard error; only left-out ones are.
    EXPECT_FALSE(err.contains(wav)) << err;

    // Once the folder is the program's own, nothing more is said about it.
    QFile::remove(temp + QStringLiteral("/mine.txt"));
    // chooseTempFolder is expected to return an empty string here, which this test takes as the
    // folder being accepted as the program's own.
    ASSERT_TRUE(vantrel::settings::chooseTempFolder(temp).isEmpty());
    EXPECT_FALSE(run().contains(QStringLiteral("temp folder"))) << err;
}

// Two burns at once in two processes, each with a source called song.wav.
// Run B decodes its song, then (held while it decodes its next track) run A
// decodes its own song and writes its disc; B's disc must still get B's
// song, not the file A decoded under the same name.
TEST_F(BurnCommandTest, TwoProcessesDecodingOneNameKeepTheirOwnAudio) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    // song.wav in folders B and A has different lengths (1 s, 3 s) and titles. Those two facts
    // tell the decoded copies apart, since both decode under the same name.
    const QString songB = vantrel::test::makeTone(
        sources + QStringLiteral("/B"), QStringLiteral("song.wav"), 1, QStringLiteral("B"));
    const QString slow =
        vantrel::test::makeTone(sources + QStringLiteral("/B"), QStringLiteral("slow.wav"), 40);
    const QString songA = vantrel::test::makeTone(
        sources + QStringLiteral("/A"), QStringLiteral("song.wav"), 3, QStringLiteral("A"));
    ASSERT_FALSE(songB.isEmpty() || slow.isEmpty() || songA.isEmpty());

    QProcess runB;
    // With one job, B decodes song.wav to the end before it starts slow.wav. Seeing "Decoding -
    // slow.wav" therefore means B's song is already decoded.
    runB.start(kCli, {QStringLiteral("burn"), songB, slow, QStringLiteral("--drive"),
                      QStringLiteral("Z"), QStringLiteral("--volume-id"), QStringLiteral("DISC_B"),
                      QStringLiteral("--jobs"), QStringLiteral("1")});
    QString errB;
    QElapsedTimer waited;
    waited.start();
    // Reads B's standard error for up to 120 s until the line appears or B ends, waking at least
    // once a second.
    while (!errB.contains(QStringLiteral("Decoding - slow.wav")) && waited.elapsed() < 120000 &&
           runB.state() != QProcess::NotRunning) {
        runB.waitForReadyRead(1000);
        errB += QString::fromLocal8Bit(runB.readAllStandardError());
    }
    ASSERT_TRUE(errB.contains(QStringLiteral("Decoding - slow.wav"))) << errB.toStdString();
    // SIGSTOP freezes B in the middle of slow.wav, the 40 s tone, so A can decode its own song.wav
    // and finish while B's decoded song waits.
    ASSERT_EQ(::kill(pid_t(runB.processId()), SIGSTOP), 0);
    QByteArray outA;
    // A runs to the end while B is frozen, so any decoded file that A's song.wav shares with B's
    // is written before B uses its own.
    const int exitA = burn({songA, QStringLiteral("--drive"), QStringLiteral("Z"),
                            QStringLiteral("--volume-id"), QStringLiteral("DISC_A")},
                           &outA);
    // B resumes before A's result is checked, so B is not left stopped whatever that check finds.
    ASSERT_EQ(::kill(pid_t(runB.processId()), SIGCONT), 0);
    EXPECT_EQ(exitA, 0) << outA.toStdString();
    // The longer wait covers the rest of the 40 s tone after B resumes.
    ASSERT_TRUE(runB.waitForFinished(180000));
    errB += QString::fromLocal8Bit(runB.readAllStandardError());
    ASSERT_EQ(runB.exitCode(), 0) << errB.toStdString();

    struct Expected {
        QString disc;
        QString folder;
        double seconds;
        QString title;
    };
    // Each disc's song.wav.mp3 is extracted into its own folder. The disc must hold its own run's
    // song, with 3 s and "A" for DISC_A and 1 s and "B" for DISC_B.
    for (const Expected& e :
         {Expected{QStringLiteral("DISC_A"), QStringLiteral("a"), 3.0, QStringLiteral("A")},
          Expected{QStringLiteral("DISC_B"), QStringLiteral("b"), 1.0, QStringLiteral("B")}}) {
        SCOPED_TRACE(e.disc.toStdString());
        const QString copy = vantrel::test::isoExtract(
            images + QLatin1Char('/') + e.disc + QStringLiteral(".iso"),
            QStringLiteral("song.wav.mp3"), home.scratch(QStringLiteral("out/") + e.folder));
        EXPECT_NEAR(vantrel::test::probeDuration(copy), e.seconds, 0.1);
        EXPECT_EQ(vantrel::test::probeTag(copy, QStringLiteral("title")), e.title);
    }
}

// A track left out (here: a file that is gone) stops the burn unless --yes
// says to write the others; either way the exit code says that the disc is
// not the one asked for. A sound of 0.4 s is a track like any other.
TEST_F(BurnCommandTest, ATrackLeftOutNeedsYesAndExitsThree) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    // makeTone takes fractional seconds. This 0.4 s sound must be kept and decoded like a longer
    // track.
    const QString blip = vantrel::test::makeTone(sources, QStringLiteral("blip.wav"), 0.4);
    ASSERT_FALSE(blip.isEmpty());
    const QString image = images + QStringLiteral("/SHORT.iso");
    const QStringList arguments{blip,
                                sources + QStringLiteral("/gone.wav"),
                                QStringLiteral("--drive"),
                                QStringLiteral("Z"),
                                QStringLiteral("--volume-id"),
                                QStringLiteral("SHORT")};
    QByteArray out;
    // Without --yes a missing track stops the burn with 3 and no image is made.
    EXPECT_EQ(burn(arguments, &out), 3) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(image));

    out.clear();
    // With --yes the other tracks are written, but the exit code stays 3 because the disc lacks a
    // track that was asked for.
    EXPECT_EQ(burn(arguments + QStringList{QStringLiteral("--yes")}, &out), 3) << out.toStdString();
    EXPECT_EQ(vantrel::test::isoNames(image), QStringList{QStringLiteral("blip.wav.mp3")});
    const QString copy = vantrel::test::isoExtract(image, QStringLiteral("blip.wav.mp3"),
                                                   home.scratch(QStringLiteral("out")));
    EXPECT_NEAR(vantrel::test::probeDuration(copy), 0.4, 0.1);

    // All tracks there: 0 as before.
    EXPECT_EQ(burn({blip, QStringLiteral("--drive"), QStringLiteral("Z"),
                    QStringLiteral("--volume-id"), QStringLiteral("ALL")}),
              0);
}

// Files named ".mp3" that other programs made with other contents: an MP2
// stream, MP3 audio inside WAV, MP4 and Matroska, MP2 inside MP4. Each is
// decoded to a plain MP3; a real MP3 goes onto the disc as it is.
TEST_F(BurnCommandTest, MpegLookAlikesNamedMp3AreDecoded) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    struct LookAlike {
        QString name;
        QString codec;
        QString format;
    };
    // Each case gives ffmpeg a codec and a container. Every file ends in .mp3 while its contents
    // differ from a plain MP3 stream.
    const LookAlike lookAlikes[] = {
        {QStringLiteral("layer2.mp3"), QStringLiteral("mp2"), QStringLiteral("mp2")},
        {QStringLiteral("riff.mp3"), QStringLiteral("libmp3lame"), QStringLiteral("wav")},
        {QStringLiteral("mp4.mp3"), QStringLiteral("libmp3lame"), QStringLiteral("mp4")},
        {QStringLiteral("mp2mp4.mp3"), QStringLiteral("mp2"), QStringLiteral("mp4")},
        {QStringLiteral("mkv.mp3"), QStringLiteral("libmp3lame"), QStringLiteral("matroska")},
    };
    QStringList files;
    // b.mp3 is a real MP3 and keeps its name. Each look-alike is expected back as its own name
    // plus ".mp3", since it is decoded.
    QStringList expected{QStringLiteral("b.mp3")};
    for (const LookAlike& lookAlike : lookAlikes) {
        const QString path = sources + QLatin1Char('/') + lookAlike.name;
        // The source is a 2 s 440 Hz sine from ffmpeg's lavfi. -f sets the container whatever the
        // .mp3 extension says.
        ASSERT_EQ(vantrel::test::runProgram(
                      QStringLiteral("ffmpeg"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"),
                       lookAlike.codec, QStringLiteral("-f"), lookAlike.format, path}),
                  0)
            << path.toStdString();
        files.append(path);
        expected.append(lookAlike.name + QStringLiteral(".mp3"));
    }
    ASSERT_EQ(burn(files + QStringList{mp3File, QStringLiteral("--drive"), QStringLiteral("Z"),
                                       QStringLiteral("--volume-id"), QStringLiteral("LOOK")}),
              0);
    const QString image = images + QStringLiteral("/LOOK.iso");
    QStringList names = vantrel::test::isoNames(image);
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const QString copy =
            vantrel::test::isoExtract(image, name, home.scratch(QStringLiteral("out")));
        QByteArray probed;
        // ffprobe prints the stream's codec name and the container's format name, one per line.
        // simplified() joins them with a space, so "mp3 mp3" means an MP3 stream in an MP3 file.
        vantrel::test::runProgram(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-show_entries"),
                                   QStringLiteral("format=format_name:stream=codec_name"),
                                   QStringLiteral("-of"), QStringLiteral("csv=p=0"), copy},
                                  &probed);
        EXPECT_EQ(probed.simplified(), QByteArray("mp3 mp3"));
    }
}

// Ctrl+C while a track decodes stops the job: no disc, no "Ready.", and the
// exit code of an interrupted command. A file named twice goes onto the disc
// once, and the count of tracks says so.
TEST_F(BurnCommandTest, InterruptExitsWith130AndAFileListedTwiceIsWrittenOnce) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    // A 600 s tone is still decoding when the signal arrives, so the interrupt falls inside a
    // track's decoding.
    const QString slow = vantrel::test::makeTone(sources, QStringLiteral("slow.wav"), 600);
    ASSERT_FALSE(slow.isEmpty());
    QProcess cli;
    cli.start(kCli, {QStringLiteral("burn"), slow, QStringLiteral("--drive"), QStringLiteral("Z"),
                     QStringLiteral("--volume-id"), QStringLiteral("STOPPED")});
    QString err;
    QElapsedTimer waited;
    waited.start();
    // Waits up to 120 s, reading standard error, until decoding of slow.wav is reported or the
    // process ends.
    while (!err.contains(QStringLiteral("Decoding - slow.wav")) && waited.elapsed() < 120000 &&
           cli.state() != QProcess::NotRunning) {
        cli.waitForReadyRead(1000);
        err += QString::fromLocal8Bit(cli.readAllStandardError());
    }
    ASSERT_TRUE(err.contains(QStringLiteral("Decoding - slow.wav"))) << err.toStdString();
    // SIGINT is the signal Ctrl+C sends. The command must stop with 130, say "stopped", never
    // reach "Ready." and leave no STOPPED.iso.
    ASSERT_EQ(::kill(pid_t(cli.processId()), SIGINT), 0);
    ASSERT_TRUE(cli.waitForFinished(60000));
    err += QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("stopped"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Ready."))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("/STOPPED.iso")));

    QProcess twice;
    // b.mp3 is named twice among three files. The duplicate is reported on standard error, and the
    // summary on standard output counts 2 tracks.
    twice.start(kCli,
                {QStringLiteral("burn"), mp3File, ogg, mp3File, QStringLiteral("--drive"),
                 QStringLiteral("Z"), QStringLiteral("--volume-id"), QStringLiteral("TWICE")});
    ASSERT_TRUE(twice.waitForFinished(120000));
    const QString twiceErr = QString::fromLocal8Bit(twice.readAllStandardError());
    EXPECT_EQ(twice.exitCode(), 0) << twiceErr.toStdString();
    EXPECT_TRUE(twiceErr.contains(mp3File + QStringLiteral(" is listed twice")))
        << twiceErr.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(twice.readAllStandardOutput())
                    .contains(QStringLiteral("volume ID TWICE, 2 tracks")));
    QStringList names = vantrel::test::isoNames(images + QStringLiteral("/TWICE.iso"));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("b.mp3"), QStringLiteral("c.ogg.mp3")}));
}

// check prints each track's names and the findings; its exit code is the
// worst finding: 0 clean, 1 warnings, 2 errors.
TEST_F(BurnCommandTest, CheckExitsWithTheWorstFinding) {
    // 256 copies of b.mp3 under different names. The expected error counts 257 files for them, one
    // more than the tracks, as the playlist that the car profile adds in the car burn test would
    // make it.
    QStringList many;
    for (int n = 0; n < 256; ++n) {
        const QString copy = sources + QStringLiteral("/copy %1.mp3").arg(n);
        ASSERT_TRUE(QFile::copy(mp3File, copy));
        many.append(copy);
    }
    const QString at48 = sources + QStringLiteral("/high.mp3");
    // An MP3 at 48 kHz; -nostdin keeps ffmpeg from reading the terminal. Under the car profile it
    // is only a warning, since it will be decoded to 44.1 kHz.
    ASSERT_EQ(vantrel::test::runProgram(
                  QStringLiteral("ffmpeg"),
                  {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1"),
                   QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), at48}),
              0);
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString shows;
    };
    // The computer profile shows Joliet names such as a.wav.mp3, and the car profile numbered ISO
    // 9660 names. An empty "shows" matches any output, so the unknown profile is judged only by
    // its exit code 2.
    const Case cases[] = {
        {"computer, a list file",
         {QStringLiteral("--profile"), QStringLiteral("computer"), list},
         0,
         QStringLiteral("    Joliet:     a.wav.mp3\n")},
        {"car, clean",
         {QStringLiteral("--profile"), QStringLiteral("car"), wav, mp3File},
         0,
         QStringLiteral("    ISO 9660:   01___A.MP3\n")},
        {"car, a 48 kHz MP3",
         {QStringLiteral("--profile"), QStringLiteral("car"), at48},
         1,
         QStringLiteral(
             "Warning: Track 1 (01 - high.mp3): 48 kHz MP3: will be decoded to 44.1 kHz")},
        {"car, 256 files", QStringList{QStringLiteral("--profile"), QStringLiteral("car")} + many,
         2, QStringLiteral("Error: Disc: 257 files on the disc")},
        {"no such profile",
         {QStringLiteral("--profile"), QStringLiteral("boat"), wav},
         2,
         QString()},
    };
    // Each case is a fresh check process. Only standard output is searched; standard error appears
    // in the failure message.
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QProcess process;
        process.start(kCli, QStringList{QStringLiteral("check")} + item.arguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), item.exitCode)
            << out.toStdString() << process.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(item.shows)) << out.toStdString();
    }
}

// A free-format MP3 gives no bit rate in its frame headers: FFmpeg cannot
// decode it and few players play it. Checking, burning and converting say
// so instead of copying it to a car's disc or failing on "invalid data".
TEST_F(BurnCommandTest, AFreeFormatMp3IsRefusedInWords) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString freeFormat = sources + QStringLiteral("/free.mp3");
    const QString ordinary = sources + QStringLiteral("/ordinary.mp3");
    // lame encodes the fixture's a.wav twice at 320 kbit/s with an ID3v2 title "Tagged", once with
    // --freeformat. Only the bit rate field should differ, so the ordinary file shows the car
    // check accepts that rate.
    for (const QString& made : {freeFormat, ordinary}) {
        QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("--add-id3v2"),
                              QStringLiteral("--tt"),    QStringLiteral("Tagged"),
                              QStringLiteral("-b"),      QStringLiteral("320")};
        if (made == freeFormat) {
            arguments << QStringLiteral("--freeformat");
        }
        // `arguments << wav << made` appends the input and output, the last two arguments lame
        // takes.
        ASSERT_EQ(vantrel::test::runProgram(QStringLiteral("lame"), arguments << wav << made), 0)
            << "lame is needed to make the files";
    }
    struct Case {
        const char* name;
        QStringList arguments;
        bool fails;
        QString says;
    };
    const QString car = QStringLiteral("car");
    const QString output = sources + QStringLiteral("/out.wav");
    // Check, burn and convert must all fail on the free-format file and say why. The ordinary file
    // passes check, with an empty "says" that matches anything.
    const Case cases[] = {
        {"check, free-format",
         {QStringLiteral("check"), QStringLiteral("--profile"), car, freeFormat},
         true,
         QStringLiteral("Free-format MP3")},
        {"check, its count",
         {QStringLiteral("check"), QStringLiteral("--profile"), car, freeFormat},
         true,
         QStringLiteral("0 warnings, 1 error\n")},
        {"check, an ordinary 320 kbit/s MP3",
         {QStringLiteral("check"), QStringLiteral("--profile"), car, ordinary},
         false,
         QString()},
        {"burn, free-format",
         {QStringLiteral("burn"), QStringLiteral("--drive"), QStringLiteral("z"),
          QStringLiteral("--profile"), car, QStringLiteral("--volume-id"), QStringLiteral("Free"),
          freeFormat},
         true,
         QStringLiteral("Free-format MP3")},
        {"convert, free-format",
         {QStringLiteral("convert"), freeFormat, output},
         true,
         QStringLiteral("is a free-format MP3, which cannot be decoded")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QProcess process;
        process.start(kCli, item.arguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        // Standard output and standard error are joined, so the wording is found whichever stream
        // carries it.
        const QString said =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_EQ(process.exitCode() != 0, item.fails) << said.toStdString();
        EXPECT_TRUE(said.contains(item.says)) << said.toStdString();
    }
    // Neither the refused burn nor the refused convert may leave a file behind.
    EXPECT_FALSE(QFile::exists(images + QStringLiteral("/Free.iso")));
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(BurnCommandTest, BurnWithTheCarProfileNumbersTheNamesAndAddsThePlaylist) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    QByteArray out;
    ASSERT_EQ(
        burn({list, QStringLiteral("--drive"), QStringLiteral("z"), QStringLiteral("--profile"),
              QStringLiteral("car"), QStringLiteral("--volume-id"), QStringLiteral("Car Mix")},
             &out),
        0)
        << out.toStdString();
    EXPECT_EQ(vantrel::test::isoNames(images + QStringLiteral("/Car Mix.iso")),
              (QStringList{QStringLiteral("01 - a.mp3"), QStringLiteral("02 - b.mp3"),
                           QStringLiteral("Car Mix.m3u")}));
}

// Every track of a list is opened to learn its play time; a long list shows
// how far that has come instead of a silent terminal.
TEST_F(BurnCommandTest, LongListShowsProgressWhileItsTracksAreChecked) {
    // Sixty files: one file named sixty times would be written once.
    QByteArray lines;
    // Sixty copies under their own names, one per list line with CRLF. As the comment above says,
    // one file named sixty times would be counted once.
    for (int i = 0; i < 60; ++i) {
        const QString copy = sources + QStringLiteral("/long %1.mp3").arg(i);
        ASSERT_TRUE(QFile::copy(mp3File, copy));
        lines += copy.toUtf8() + "\r\n";
    }
    const QString longList = vantrel::test::writeFile(sources + QStringLiteral("/long.abp"), lines);
    QProcess process;
    // Lower-case q has no writer, so the command fails only after every track of the list has been
    // opened.
    process.start(
        kCli, {QStringLiteral("burn"), longList, QStringLiteral("--drive"), QStringLiteral("q")});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(process.waitForFinished(300000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The percentage is padded to three places, hence two spaces before "50%" and one before
    // "100%".
    EXPECT_TRUE(err.contains(QStringLiteral("Checking tracks  50%"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Checking tracks 100%"))) << err.toStdString();
    // Then the missing drive is reported as before.
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("no writer drive"))) << err.toStdString();
}

} // namespace

TEST_F(BurnCommandTest, LevelsAnAlbumAsAWholeAndKeepsItsTracksApart) {
    // The test needs ffmpeg both to make the album and to measure the loudness of what lands on
    // the disc.
    VANTREL_REQUIRE(vantrel::test::runFfmpeg({QStringLiteral("-version")}), "ffmpeg is needed");
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    // Two channels split at "|": the left holds 220 Hz with a weaker 660 Hz, the right 330 Hz.
    const QString chord = QStringLiteral(
        "aevalsrc=0.1*sin(2*PI*220*t)+0.05*sin(2*PI*660*t)|0.1*sin(2*PI*330*t):s=44100");
    const QString album = home.scratch(QStringLiteral("album"));
    // The two tracks are made 6 LU apart, at -20 and -26 LUFS. The test then checks that levelling
    // the album keeps that gap.
    const QString loud =
        vantrel::test::makeAtLoudness(album + QStringLiteral("/loud.wav"), chord, -20.0, 5.0);
    const QString soft =
        vantrel::test::makeAtLoudness(album + QStringLiteral("/soft.wav"), chord, -26.0, 5.0);
    ASSERT_FALSE(loud.isEmpty() || soft.isEmpty());
    // The album tag joins them (with their folder).
    for (const QString& path : {loud, soft}) {
        // ffmpeg cannot rewrite a file in place. The tag is copied into a new file, which then
        // replaces the source.
        const QString tagged = path + QStringLiteral(".tagged.wav");
        ASSERT_TRUE(vantrel::test::runFfmpeg({QStringLiteral("-i"), path, QStringLiteral("-c"),
                                              QStringLiteral("copy"), QStringLiteral("-metadata"),
                                              QStringLiteral("album=Road"), tagged}));
        ASSERT_TRUE(QFile::remove(path) && QFile::rename(tagged, path));
    }

    QProcess cli;
    // Merged channels let readAll() take the summary and any message from one stream.
    cli.setProcessChannelMode(QProcess::MergedChannels);
    // b.mp3 has no album tag, so it is not part of the album: it must be reported as left as it is
    // and reach the disc byte for byte.
    cli.start(kCli, {QStringLiteral("burn"), QStringLiteral("--drive"), QStringLiteral("Z"),
                     QStringLiteral("--volume-id"), QStringLiteral("ROAD"),
                     QStringLiteral("--loudness"), QStringLiteral("album"), loud, soft, mp3File});
    ASSERT_TRUE(cli.waitForFinished(180000));
    const QString output = QString::fromLocal8Bit(cli.readAll());
    ASSERT_EQ(cli.exitCode(), 0) << output;
    EXPECT_TRUE(output.contains(QStringLiteral("2 tracks levelled, 1 left as they are"))) << output;

    const QString image = images + QStringLiteral("/ROAD.iso");
    const QString out = home.scratch(QStringLiteral("out"));
    const auto loudOut = vantrel::test::ffmpegLoudness(
        vantrel::test::isoExtract(image, QStringLiteral("loud.wav.mp3"), out));
    const auto softOut = vantrel::test::ffmpegLoudness(
        vantrel::test::isoExtract(image, QStringLiteral("soft.wav.mp3"), out));
    ASSERT_TRUE(loudOut.ok && softOut.ok);
    // Both tracks move by the same gain: the 6 LU gap stays within 0.5, the loud one ends above
    // -16 LUFS and the soft one below.
    EXPECT_NEAR(loudOut.lufs - softOut.lufs, 6.0, 0.5);
    EXPECT_GT(loudOut.lufs, -16.0);
    EXPECT_LT(softOut.lufs, -16.0);
    EXPECT_EQ(
        vantrel::test::readFile(vantrel::test::isoExtract(image, QStringLiteral("b.mp3"), out)),
        vantrel::test::readFile(mp3File));

    // A mode the command does not know is refused before anything is written.
    cli.start(kCli, {QStringLiteral("burn"), QStringLiteral("--drive"), QStringLiteral("Z"),
                     QStringLiteral("--loudness"), QStringLiteral("loud"), loud});
    // The finished QProcess is started again for a new command.
    ASSERT_TRUE(cli.waitForFinished(60000));
    // "loud" is not a mode, so the command answers 2 and names the allowed ones: track, album or
    // off.
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_TRUE(
        QString::fromLocal8Bit(cli.readAll()).contains(QStringLiteral("track, album or off")));
}
