// vantrel-cli burn, run as a separate process against the image-file writer.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include "settings/TempFolder.h"
#include <QFile>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kCli = QStringLiteral(VANTREL_CLI);

void storeValue(const QString& subkey, const QString& name, const QString& value) {
    vantrel::settings::RegistryRoutines key;
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    ASSERT_TRUE(key.SetRegistryValue(name, value, 1)) << name;
}

class BurnCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantrel::settings::ensureApplicationKeys();
        const QString mp3 = QStringLiteral("Formats\\MP3");
        storeValue(mp3, QStringLiteral("cboMP3Bit"), QStringLiteral("128"));
        storeValue(mp3, QStringLiteral("cboMP3VBRBit"), QStringLiteral("320"));
        storeValue(mp3, QStringLiteral("cboQualityMP3"), QStringLiteral("2"));
        storeValue(mp3, QStringLiteral("chkMP3VBR"), QStringLiteral("0"));
        storeValue(mp3, QStringLiteral("chkCopyTagsSourceMP3"), QStringLiteral("1"));
        storeValue(mp3, QStringLiteral("chkConvertMP3AsWell"), QStringLiteral("0"));
        storeValue(QStringLiteral("General"), QStringLiteral("txtTempDIr"),
                   home.scratch(QStringLiteral("temp")) + QLatin1Char('/'));
        sources = home.scratch(QStringLiteral("sources"));
        images = home.scratch(QStringLiteral("images"));
        wav =
            vantrel::test::makeTone(sources, QStringLiteral("a.wav"), 2, QStringLiteral("A title"));
        mp3File = vantrel::test::makeTone(sources, QStringLiteral("b.mp3"), 1);
        ogg = vantrel::test::makeTone(sources, QStringLiteral("c.ogg"), 1);
        ASSERT_FALSE(wav.isEmpty() || mp3File.isEmpty() || ogg.isEmpty());
        list = vantrel::test::writeFile(
            sources + QStringLiteral("/list.abp"),
            (wav + QStringLiteral("\r\n") + mp3File + QStringLiteral("\n")).toUtf8());
    }

    int burn(const QStringList& arguments, QByteArray* out = nullptr) {
        return vantrel::test::runProgram(kCli, QStringList{QStringLiteral("burn")} + arguments,
                                         out);
    }

    vantrel::test::ScopedProgramHome home;
    QString sources;
    QString images;
    QString wav;
    QString mp3File;
    QString ogg;
    QString list;
};

TEST_F(BurnCommandTest, BurnsAListFileAndFilesToTheImageWriter) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    ASSERT_EQ(burn({list, ogg, QStringLiteral("--drive"), QStringLiteral("z"),
                    QStringLiteral("--volume-id"), QStringLiteral("CLI_DISC")}),
              0);
    const QString image = images + QStringLiteral("/CLI_DISC.iso");
    EXPECT_EQ(vantrel::test::isoVolumeId(image), QStringLiteral("CLI_DISC"));
    EXPECT_EQ(vantrel::test::isoNames(image),
              (QStringList{QStringLiteral("a.wav.mp3"), QStringLiteral("b.mp3"),
                           QStringLiteral("c.ogg.mp3")}));
    const QString decoded = vantrel::test::isoExtract(image, QStringLiteral("a.wav.mp3"),
                                                      home.scratch(QStringLiteral("out")));
    EXPECT_NEAR(vantrel::test::probeDuration(decoded), 2.0, 0.1);
    // Tags are copied from the source by the stored default.
    EXPECT_EQ(vantrel::test::probeTag(decoded, QStringLiteral("title")), QStringLiteral("A title"));
}

// After "--" every argument is a file, one whose name begins with "-" or
// looks like an option of the command.
TEST_F(BurnCommandTest, EverythingAfterDoubleDashIsAFile) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    ASSERT_TRUE(QFile::copy(mp3File, sources + QStringLiteral("/-b.mp3")));
    QProcess process;
    process.setWorkingDirectory(sources);
    process.start(kCli, {QStringLiteral("burn"), QStringLiteral("--drive"), QStringLiteral("Z"),
                         QStringLiteral("--volume-id"), QStringLiteral("DASH"),
                         QStringLiteral("--"), QStringLiteral("-b.mp3"), QStringLiteral("--jobs")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("left out --jobs"))) << err.toStdString();
    EXPECT_EQ(vantrel::test::isoNames(images + QStringLiteral("/DASH.iso")),
              QStringList{QStringLiteral("-b.mp3")});
}

TEST_F(BurnCommandTest, TooSmallDiscNeedsYes) {
    vantrel::test::setImageWriter(images, QFileInfo(mp3File).size() + 40000000 - 1);
    const QStringList arguments{mp3File, QStringLiteral("--drive"), QStringLiteral("Z")};
    EXPECT_EQ(burn(arguments), 1);
    EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("/NEW_MP3_CD.iso")));
    EXPECT_EQ(burn(arguments + QStringList{QStringLiteral("--yes")}), 0);
    EXPECT_EQ(vantrel::test::isoNames(images + QStringLiteral("/NEW_MP3_CD.iso")),
              QStringList{QStringLiteral("b.mp3")});
}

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
    EXPECT_GT(err.indexOf(QStringLiteral("Verifying..."), closing), closing) << err.toStdString();
    QByteArray out;
    EXPECT_EQ(
        vantrel::test::runProgram(
            kCli, {QStringLiteral("verify"), images + QStringLiteral("/NEW_MP3_CD.iso")}, &out),
        0);
    EXPECT_TRUE(out.contains("1 files match")) << out.toStdString();
}

TEST_F(BurnCommandTest, JobsOneAndTwoWriteTheSameDisc) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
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
    ASSERT_EQ(burn(QStringList{QStringLiteral("--jobs"), QStringLiteral("2")} + tracks + drive +
                   QStringList{QStringLiteral("--volume-id"), QStringLiteral("TWO")}),
              0);
    const QString one = images + QStringLiteral("/ONE.iso");
    const QString two = images + QStringLiteral("/TWO.iso");
    const QStringList names = vantrel::test::isoNames(one);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.wav.mp3"), QStringLiteral("b.mp3"),
                                  QStringLiteral("c.ogg.mp3"), QStringLiteral("d.wav.mp3")}));
    EXPECT_EQ(vantrel::test::isoNames(two), names);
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

TEST_F(BurnCommandTest, BadUseAndMissingDrives) {
    EXPECT_EQ(burn({mp3File}), 2);
    EXPECT_EQ(burn({QStringLiteral("--drive"), QStringLiteral("Z")}), 2);
    EXPECT_EQ(burn({mp3File, QStringLiteral("--drive"), QStringLiteral("Q")}), 1);
    for (const char* jobs : {"0", "-1", "65", "two", ""}) {
        EXPECT_EQ(burn({mp3File, QStringLiteral("--drive"), QStringLiteral("Z"),
                        QStringLiteral("--jobs"), QString::fromLatin1(jobs)}),
                  2)
            << jobs;
    }
    EXPECT_EQ(
        burn({mp3File, QStringLiteral("--drive"), QStringLiteral("Z"), QStringLiteral("--jobs")}),
        2);
    EXPECT_EQ(burn({sources + QStringLiteral("/none.abp"), QStringLiteral("--drive"),
                    QStringLiteral("Z")}),
              1);
}

// Files that other programs made: two WAVs of one name in two folders, and
// a WAV named ".mp3". Each reaches the disc as its own MP3.
TEST_F(BurnCommandTest, SameNamesAndAWavNamedMp3AllReachTheDiscAsMp3) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString first = vantrel::test::makeTone(
        sources + QStringLiteral("/a"), QStringLiteral("track.wav"), 2, QStringLiteral("First"));
    const QString second = vantrel::test::makeTone(
        sources + QStringLiteral("/b"), QStringLiteral("track.wav"), 1, QStringLiteral("Second"));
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
    VANTREL_REQUIRE(vantrel::test::runProgram(QStringLiteral("unshare"),
                                              {QStringLiteral("-rm"), QStringLiteral("true")}) == 0,
                    "no private mount namespaces here (unshare -rm)");
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    QProcess cli;
    cli.start(QStringLiteral("unshare"),
              {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o size=8m tmpfs \"$1\" || exit 10; "
                              "\"$2\" burn \"$3\" --drive Z; rc=$?; ls -A \"$1\"; exit $rc"),
               QStringLiteral("sh"), images, kCli, mp3File});
    ASSERT_TRUE(cli.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 1) << err;
    EXPECT_TRUE(err.contains(QStringLiteral("bigger than the free space of the disc"))) << err;
    EXPECT_TRUE(cli.readAllStandardOutput().trimmed().isEmpty()) << "the image was written";
}

// Every file left out is named with its reason on standard error, with the
// count that remains; a temp folder that is not the program's own is named
// too, since it will never be emptied.
TEST_F(BurnCommandTest, NamesEveryFileLeftOutAndATempFolderItWillNotEmpty) {
    const QString folder = home.scratch(QStringLiteral("a folder"));
    const QString empty = vantrel::test::writeFile(sources + QStringLiteral("/empty.mp3"), {});
    const QString text =
        vantrel::test::writeFile(sources + QStringLiteral("/notes.mp3"), "no audio in here");
    const QString missing = sources + QStringLiteral("/gone.wav");
    const QString temp = home.scratch(QStringLiteral("temp"));
    vantrel::test::writeFile(temp + QStringLiteral("/mine.txt"), "the user's");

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
    for (const QString& expected :
         {QStringLiteral("left out %1: a folder").arg(folder),
          QStringLiteral("left out %1: an empty file").arg(empty),
          QStringLiteral("left out %1: no play time").arg(text),
          QStringLiteral("left out %1: no such file").arg(missing),
          QStringLiteral("1 of 5 tracks remain"),
          QStringLiteral("The temp folder %1/ is not one the program made its own").arg(temp)}) {
        EXPECT_TRUE(err.contains(expected)) << expected << "\n" << err;
    }
    EXPECT_FALSE(err.contains(wav)) << err;

    // Once the folder is the program's own, nothing more is said about it.
    QFile::remove(temp + QStringLiteral("/mine.txt"));
    ASSERT_TRUE(vantrel::settings::chooseTempFolder(temp).isEmpty());
    EXPECT_FALSE(run().contains(QStringLiteral("temp folder"))) << err;
}

// Every track of a list is opened to learn its play time; a long list shows
// how far that has come instead of a silent terminal.
TEST_F(BurnCommandTest, LongListShowsProgressWhileItsTracksAreChecked) {
    QByteArray lines;
    for (int i = 0; i < 60; ++i) {
        lines += mp3File.toUtf8() + "\r\n";
    }
    const QString longList = vantrel::test::writeFile(sources + QStringLiteral("/long.abp"), lines);
    QProcess process;
    process.start(
        kCli, {QStringLiteral("burn"), longList, QStringLiteral("--drive"), QStringLiteral("q")});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(process.waitForFinished(300000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Checking tracks  50%"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Checking tracks 100%"))) << err.toStdString();
    // Then the missing drive is reported as before.
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("no writer drive"))) << err.toStdString();
}

} // namespace
