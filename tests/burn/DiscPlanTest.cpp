// The disc check before decoding: each profile's limits on generated lists,
// the findings and what the job will do about them.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burnjob/BurnJob.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/DiscPlan.h"
#include "tracks/SourceFacts.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using settings::DiscProfile;
using tracks::DiscFinding;
using tracks::DiscPlan;
using tracks::planDisc;
using tracks::PlanTrack;

// An MP3 of a sine tone made by ffmpeg: `rate` Hz, CBR 128 kbit/s or VBR.
QString makeMp3(const QString& path, int rate, bool vbr) {
    QStringList arguments{QStringLiteral("-nostdin"),
                          QStringLiteral("-v"),
                          QStringLiteral("error"),
                          QStringLiteral("-y"),
                          QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=%1:duration=2").arg(rate),
                          QStringLiteral("-ac"),
                          QStringLiteral("2"),
                          QStringLiteral("-c:a"),
                          QStringLiteral("libmp3lame")};
    if (vbr) {
        arguments << QStringLiteral("-q:a") << QStringLiteral("2");
    } else {
        arguments << QStringLiteral("-b:a") << QStringLiteral("128k");
    }
    arguments << path;
    // Creates the parent folder first so ffmpeg can write the output. Returns the path only when
    // ffmpeg exits with 0 and an empty string otherwise, which every caller checks with isEmpty().
    QDir().mkpath(QFileInfo(path).absolutePath());
    return runProgram(QStringLiteral("ffmpeg"), arguments) == 0 ? path : QString();
}

// Puts a real PNG of `side`×`side` noise into the file's ID3v2 tag, through
// mutagen: a cover of about 3 bytes a pixel.
bool addCover(const QString& path, int side) {
    // Builds a valid but uncompressed PNG: each row is a 0 filter byte followed by side*3 random
    // RGB bytes, and zlib level 0 keeps the data at full size. Each chunk is its length, type,
    // data and a CRC over type and data. For side 820 the image data is 820 * 2461 = 2,018,020
    // bytes, which is why the caller expects a file over 2,000,000 bytes. The tag is saved as
    // ID3v2.3 with one APIC frame of picture type 3.
    const QString script = QStringLiteral(R"(
import os, struct, sys, zlib
from mutagen.id3 import ID3, APIC
side = int(sys.argv[2])
raw = b''.join(b'\0' + os.urandom(side * 3) for _ in range(side))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0))
       + chunk(b'IDAT', zlib.compress(raw, 0)) + chunk(b'IEND', b''))
tags = ID3()
tags.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=png))
tags.save(sys.argv[1], v2_version=3)
)");
    // Any nonzero exit from the script, including a failed mutagen import, makes this return
    // false.
    return runProgram(debianPython(),
                      {QStringLiteral("-c"), script, path, QString::number(side)}) == 0;
}

// Leaves the third and fourth fields false, the slots decodedTrack fills with true and `vbr`. The
// 128 matches the CBR rate makeMp3 uses by default.
PlanTrack plainTrack(const QString& path) {
    return PlanTrack{path, QFileInfo(path).fileName(), false, false, 128};
}

// The 192 here is the rate that appears as "written CBR at 192 kbit/s" in the sound-rules test.
PlanTrack decodedTrack(const QString& path, bool vbr = false) {
    return PlanTrack{path, QFileInfo(path).fileName(), true, vbr, 192};
}

// Renders each finding with findingText, in the plan's order, so failures can print the whole
// report.
QStringList texts(const DiscPlan& plan) {
    QStringList lines;
    for (const DiscFinding& finding : plan.findings) {
        lines.append(tracks::findingText(finding, plan));
    }
    return lines;
}

class DiscPlanTest : public ::testing::Test {
protected:
    // The fixture needs ffmpeg before any test runs. Each test then starts with a fresh 44.1 kHz
    // CBR MP3 in its own scratch folder.
    void SetUp() override {
        VANTREL_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(),
                        "ffmpeg is not installed");
        cbr = makeMp3(folder + QStringLiteral("/cbr.mp3"), 44100, false);
        ASSERT_FALSE(cbr.isEmpty());
    }

    // `count` copies of the plain 44.1 kHz MP3, named "Track N.mp3".
    QList<PlanTrack> copies(int count) {
        // QFile::copy does not overwrite an existing file. A fresh folder per test keeps "Track
        // N.mp3" from clashing with an earlier run.
        QList<PlanTrack> list;
        for (int n = 1; n <= count; ++n) {
            const QString path = folder + QStringLiteral("/Track %1.mp3").arg(n);
            QFile::copy(cbr, path);
            list.append(plainTrack(path));
        }
        return list;
    }

    // `home` must be declared before `folder`, because members are initialised in declaration
    // order and `folder` is taken from home.scratch().
    ScopedProgramHome home;
    QString folder = home.scratch();
    QString cbr;
};

// The cases below read exit code 0 as a clean plan and 2 as one that stops the disc. The limit of
// 255 counts the car profile's playlist, so 255 tracks plus 1 playlist makes 256 and fails. The
// computer profile writes no playlist and takes all 256.
TEST_F(DiscPlanTest, FileLimitStopsTheCarDiscOnlyPastItsLimit) {
    const QList<PlanTrack> list = copies(256);
    struct Case {
        const char* name;
        DiscProfile profile;
        int tracks;
        int exitCode;
    };
    // The car disc holds a playlist beside the tracks: 254 + 1 fit in 255.
    const Case cases[] = {
        {"car, 254 tracks and the playlist", settings::carProfile(), 254, 0},
        {"car, 255 tracks and the playlist", settings::carProfile(), 255, 2},
        {"car, 256 tracks", settings::carProfile(), 256, 2},
        {"computer, 256 tracks", settings::computerProfile(), 256, 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const DiscPlan plan =
            planDisc(list.mid(0, item.tracks), item.profile, QStringLiteral("DISC"));
        EXPECT_EQ(plan.exitCode(), item.exitCode) << texts(plan).join(u'\n');
        if (item.exitCode == 2) {
            ASSERT_FALSE(plan.findings.isEmpty());
            // The file-count finding is recorded against track index 0, so it comes first in the
            // list.
            EXPECT_EQ(plan.findings.front().track, 0);
            EXPECT_TRUE(plan.findings.front().problem.contains(QStringLiteral("at most 255")));
        }
    }
}

// The car profile puts the list position in front of each name. A decoded source gets .mp3 in
// place of its own extension, so song.wav becomes "02 - song.mp3".
TEST_F(DiscPlanTest, CarNamesCarryThePositionAndTheDecodedExtensionReplacesTheSources) {
    const QString wav = makeTone(folder, QStringLiteral("song.wav"), 1);
    ASSERT_FALSE(wav.isEmpty());
    QList<PlanTrack> list = copies(2);
    list.insert(1, decodedTrack(wav));
    const DiscPlan car = planDisc(list, settings::carProfile(), QStringLiteral("My Mix"));
    EXPECT_EQ(car.exitCode(), 0) << texts(car).join(u'\n');
    EXPECT_EQ(car.discName(0), QStringLiteral("01 - Track 1.mp3"));
    EXPECT_EQ(car.discName(1), QStringLiteral("02 - song.mp3"));
    EXPECT_EQ(car.discName(2), QStringLiteral("03 - Track 2.mp3"));
    EXPECT_EQ(car.playlists, QStringList{QStringLiteral("My Mix.m3u")});
    // The car playlist holds one disc name per line with CRLF endings, in list order. Here the
    // inserted WAV sits between the two copies.
    EXPECT_EQ(car.playlistBytes(false),
              QByteArray("01 - Track 1.mp3\r\n02 - song.mp3\r\n03 - Track 2.mp3\r\n"));

    const DiscPlan computer = planDisc(list, settings::computerProfile(), QStringLiteral("My Mix"));
    // The computer profile keeps the source extension and appends .mp3, and it writes no playlist.
    EXPECT_EQ(computer.discName(1), QStringLiteral("song.wav.mp3"));
    EXPECT_TRUE(computer.playlists.isEmpty());

    // From 100 tracks on the position has three digits.
    const DiscPlan hundred =
        planDisc(copies(100), settings::carProfile(), QStringLiteral("My Mix"));
    // The width of the position follows the track count: 100 tracks need three digits, so even the
    // first becomes "001".
    EXPECT_EQ(hundred.discName(0), QStringLiteral("001 - Track 1.mp3"));
    EXPECT_EQ(hundred.discName(99), QStringLiteral("100 - Track 100.mp3"));
}

// Both names share a 110-character head, so with prefix and playlist turned off only the length
// and collision rules apply. Track 1 is cut to a 56-character stem plus .mp3. Track 2 cuts to the
// same name, so it gets " (2)": 56 + 4 + 4 = 64 characters. Only two warnings come out, and exit
// code 1 means warnings only.
TEST_F(DiscPlanTest, LongAndCollidingNamesAreWarningsThatSayTheNewName) {
    const QString head = QStringLiteral("An Extremely Long Track Title Written Especially For Car "
                                        "Stereo Listening On Long Drives Across The Countryside ")
                             .left(110);
    QList<PlanTrack> list;
    for (const QString& tail : {QStringLiteral("Part One.mp3"), QStringLiteral("Part Two.mp3")}) {
        const QString path = folder + QLatin1Char('/') + head + tail;
        ASSERT_TRUE(QFile::copy(cbr, path));
        list.append(plainTrack(path));
    }
    DiscProfile profile = settings::carProfile();
    profile.playOrderPrefix = false;
    profile.playlist = false;
    const DiscPlan plan = planDisc(list, profile, QStringLiteral("DISC"));
    EXPECT_EQ(plan.exitCode(), 1);
    const QStringList lines = texts(plan);
    EXPECT_EQ(lines.size(), 2) << lines.join(u'\n');
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Warning: Track 1 (%1Part One.mp3): Name longer than 64 characters: "
                       "shortened to \"An Extremely Long Track Title Written Especially For "
                       "Car.mp3\"")
            .arg(head)))
        << lines.join(u'\n');
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Warning: Track 2 (%1Part Two.mp3): Another file has the name \"%1Part "
                       "Two.mp3\": written as \"An Extremely Long Track Title Written Especially "
                       "For Car (2).mp3\"")
            .arg(head)))
        << lines.join(u'\n');
}

// The five entries give three plain MP3s that each break one car rule, a decoded 48 kHz WAV that
// asks for VBR, and the plain CBR file, which breaks none. The WAV yields two findings (sample
// rate and VBR), so indices 3 and 4 both belong to it.
TEST_F(DiscPlanTest, SoundThatBreaksTheCarRulesIsMendedOrNamed) {
    const QString mp3At48 = makeMp3(folder + QStringLiteral("/fortyeight.mp3"), 48000, false);
    const QString vbr = makeMp3(folder + QStringLiteral("/vbr.mp3"), 44100, true);
    const QString covered = makeMp3(folder + QStringLiteral("/covered.mp3"), 44100, false);
    const QString wavAt48 = folder + QStringLiteral("/wav48.wav");
    ASSERT_EQ(
        runProgram(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                    QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1"), wavAt48}),
        0);
    ASSERT_FALSE(mp3At48.isEmpty() || vbr.isEmpty() || covered.isEmpty());
    // A cover of 820×820 pushes the file past 2 MB, which is the size the cover rule reacts to
    // here.
    ASSERT_TRUE(addCover(covered, 820)) << "mutagen (python3-mutagen) is needed";
    ASSERT_GT(QFileInfo(covered).size(), 2000000);

    // The facts the rules work from, as the headers give them.
    EXPECT_EQ(tracks::readSourceFacts(mp3At48).sampleRate, 48000);
    EXPECT_TRUE(tracks::readSourceFacts(vbr).variableBitrate);
    EXPECT_FALSE(tracks::readSourceFacts(cbr).variableBitrate);
    const tracks::SourceFacts cover = tracks::readSourceFacts(covered);
    EXPECT_EQ(cover.coverWidth, 820);
    EXPECT_GT(cover.coverBytes, 2000000);

    const QList<PlanTrack> list = {plainTrack(mp3At48), plainTrack(vbr), plainTrack(covered),
                                   decodedTrack(wavAt48, true), plainTrack(cbr)};
    struct Case {
        const char* name;
        bool decodeToConform;
        QList<bool> decode;
        QStringList outcomes;
    };
    // With decodeToConform on, each rule-breaking MP3 is marked for decoding. With it off, they
    // are left as they are and only named in the findings. In both cases the WAV is decoded
    // because its track asked for it, and the clean CBR file is never decoded.
    const Case cases[] = {
        {"mended",
         true,
         {true, true, true, true, false},
         {QStringLiteral("will be decoded to 44.1 kHz"),
          QStringLiteral("will be decoded to CBR at 128 kbit/s"),
          QStringLiteral("will be decoded without it"), QStringLiteral("resampled to 44.1 kHz"),
          QStringLiteral("written CBR at 192 kbit/s")}},
        {"named",
         false,
         {false, false, false, true, false},
         {QStringLiteral("left as it is: some players skip it"),
          QStringLiteral("left as it is: some players skip it"),
          QStringLiteral("left as it is: some players stop on it"),
          QStringLiteral("resampled to 44.1 kHz"), QStringLiteral("written CBR at 192 kbit/s")}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        DiscProfile profile = settings::carProfile();
        profile.decodeToConform = item.decodeToConform;
        const DiscPlan plan = planDisc(list, profile, QStringLiteral("DISC"));
        EXPECT_EQ(plan.decode, item.decode);
        // Both cases end with exit code 1: every finding is mended or accepted, none stops the
        // disc.
        EXPECT_EQ(plan.exitCode(), 1);
        QStringList outcomes;
        for (const DiscFinding& finding : plan.findings) {
            outcomes.append(finding.outcome);
        }
        EXPECT_EQ(outcomes, item.outcomes) << texts(plan).join(u'\n');
        EXPECT_EQ(plan.findings[0].problem, QStringLiteral("48 kHz MP3"));
        EXPECT_TRUE(plan.findings[2].problem.startsWith(QStringLiteral("Cover of ")));
        EXPECT_TRUE(plan.findings[2].problem.endsWith(QStringLiteral(", 820×820")));
        EXPECT_EQ(plan.findings[3].problem, QStringLiteral("48 kHz source"));
    }
    // Computers take every file as it is.
    EXPECT_EQ(planDisc(list, settings::computerProfile(), QStringLiteral("DISC")).exitCode(), 0);
}

// "Café" fits Latin-1 but the Greek name does not, so the plan adds a UTF-8 .m3u8 beside the .m3u.
// In the .m3u the Greek track is listed by its ISO 9660 name.
TEST_F(DiscPlanTest, NamesOutsideLatin1GetAnM3u8AndTheM3uNamesTheIsoFile) {
    const QString greek = folder + QStringLiteral("/Ελληνικά.mp3");
    const QString accented = folder + QStringLiteral("/Café.mp3");
    ASSERT_TRUE(QFile::copy(cbr, greek));
    ASSERT_TRUE(QFile::copy(cbr, accented));
    const DiscPlan plan = planDisc({plainTrack(accented), plainTrack(greek)},
                                   settings::carProfile(), QStringLiteral("Trip"));
    ASSERT_EQ(plan.playlists,
              (QStringList{QStringLiteral("Trip.m3u"), QStringLiteral("Trip.m3u8")}));
    EXPECT_EQ(plan.playlistBytes(true),
              QStringLiteral("01 - Café.mp3\r\n02 - Ελληνικά.mp3\r\n").toUtf8());
    // 0xE9 is é in Latin-1. The second line is taken from the plan's own ISO 9660 name for the
    // Greek track, because it cannot be written in Latin-1.
    EXPECT_EQ(plan.playlistBytes(false), QByteArray("01 - Caf\xe9.mp3\r\n") +
                                             plan.names[1].written.iso9660.toLatin1() +
                                             QByteArray("\r\n"));
    // The playlists are numbered after the tracks, so with two tracks they take positions 2 and 3.
    EXPECT_EQ(plan.discName(2), QStringLiteral("Trip.m3u"));
    EXPECT_EQ(plan.discName(3), QStringLiteral("Trip.m3u8"));
}

// What mutagen reads of an MP3: "<sample rate> <bitrate mode> <has ID3v1>".
QString mutagenSays(const QString& path) {
    // Seeking -128 from the end (whence 2) reaches where an ID3v1 block starts with "TAG". A
    // bitrate mode of UNKNOWN is counted as CBR.
    const QString script = QStringLiteral(R"(
import sys
from mutagen.mp3 import MP3, BitrateMode
info = MP3(sys.argv[1]).info
with open(sys.argv[1], 'rb') as f:
    f.seek(-128, 2)
    v1 = f.read(3) == b'TAG'
print(info.sample_rate, 'CBR' if info.bitrate_mode in (BitrateMode.CBR, BitrateMode.UNKNOWN) else 'VBR', v1)
)");
    QByteArray out;
    // The exit code is ignored: if the script fails, the output is empty and the comparison with
    // the expected text fails.
    runProgram(debianPython(), {QStringLiteral("-c"), script, path}, &out);
    return QString::fromUtf8(out).trimmed();
}

TEST_F(DiscPlanTest, CarDiscHasTheListOrderInItsNamesAPlaylistThatResolvesAndCbrAt44k) {
    VANTREL_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("isoinfo")).isEmpty(),
                    "isoinfo (genisoimage) is not installed");
    // The options are reset so that settings from other tests do not leak in. The temp folder ends
    // in a separator.
    settings::ProgramOptions = {};
    settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp")) + QLatin1Char('/');
    const QString images = home.scratch(QStringLiteral("images"));
    // The image writer gets 737,280,000 bytes of room, more than enough for three short tracks, so
    // capacity plays no part here.
    setImageWriter(images, Q_INT64_C(737280000));
    const QString wavAt48 = folder + QStringLiteral("/Intro.wav");
    ASSERT_EQ(
        runProgram(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                    QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1"), wavAt48}),
        0);
    const QString vbr = makeMp3(folder + QStringLiteral("/Road.mp3"), 44100, true);
    const QString greek = folder + QStringLiteral("/Ελληνικά.mp3");
    ASSERT_TRUE(QFile::copy(cbr, greek));

    tracks::TracksModel list;
    // The WAV asks for VBR: the car profile writes it CBR at its bit rate.
    addTrack(list, wavAt48, true, QStringLiteral("False\r\nTrue\r\n320\r\n2\r\n160\r\n"));
    addTrack(list, vbr, false);
    addTrack(list, greek, false);
    const auto transcoder = engines::createTranscodeEngine();
    const auto writer = engines::createDiscWriterEngine();
    ScriptedQuestions questions;
    // The choices give the drive name, the number 0, the volume name "Road Trip", false, and the
    // car profile, which drives the naming and sound rules below.
    burn::BurnJob job(list, *transcoder, *writer, questions,
                      burn::BurnChoices{[] { return QStringLiteral("Z: image"); }, [] { return 0; },
                                        [] { return QStringLiteral("Road Trip"); },
                                        [] { return false; },
                                        [] {
                                            return settings::carProfile();
                                        }});
    QSignalSpy finished(&job, &burn::BurnJob::finished);
    job.Start();
    // The wait ends either when `finished` fires or when the job stops without it. The next
    // assertion separates the two cases and prints the status text on failure.
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1 || !job.Running(); }, 120000));
    ASSERT_EQ(finished.count(), 1) << job.StatusText();
    // The transcoder is shut down only after the job has ended and `job` is no longer in use.
    transcoder->Shutdown();

    const QString image = images + QStringLiteral("/Road Trip.iso");
    const QStringList expected = {QStringLiteral("01 - Intro.mp3"), QStringLiteral("02 - Road.mp3"),
                                  QStringLiteral("03 - Ελληνικά.mp3"),
                                  QStringLiteral("Road Trip.m3u"),
                                  QStringLiteral("Road Trip.m3u8")};
    // The expected names show the position prefix kept after decoding, the Greek name kept whole,
    // and both playlists on the disc.
    EXPECT_EQ(isoNames(image), expected);
    const QString out = home.scratch(QStringLiteral("out"));
    // Decoded at 44.1 kHz and a constant bit rate, with an ID3v1 block; the
    // VBR MP3 decoded to follow the profile.
    for (const QString& name : {expected[0], expected[1]}) {
        const QString file = isoExtract(image, name, out);
        ASSERT_FALSE(file.isEmpty()) << name;
        EXPECT_EQ(mutagenSays(file), QStringLiteral("44100 CBR True")) << name;
    }
    // The UTF-8 playlist names each track in list order, and each name is a file of the disc.
    const QString m3u8 = isoExtract(image, QStringLiteral("Road Trip.m3u8"), out);
    const QStringList entries =
        QString::fromUtf8(readFile(m3u8)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The UTF-8 playlist must match the first three disc names exactly, one per CRLF line.
    EXPECT_EQ(entries, expected.mid(0, 3));
    // The Latin-1 one names what it cannot hold by its ISO 9660 name, which
    // isoinfo finds in that tree.
    const QString m3u = isoExtract(image, QStringLiteral("Road Trip.m3u"), out);
    const QStringList latin1 =
        QString::fromLatin1(readFile(m3u)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // In the Latin-1 playlist the first two lines match the disc names, and the third stands in
    // for the Greek name.
    ASSERT_EQ(latin1.size(), 3);
    EXPECT_EQ(latin1.mid(0, 2), expected.mid(0, 2));
    QByteArray isoTree;
    runProgram(QStringLiteral("isoinfo"), {QStringLiteral("-i"), image, QStringLiteral("-f")},
               &isoTree);
    // `isoinfo -f` lists the plain ISO 9660 tree with ";1" version suffixes. Finding "/name;1"
    // shows that the playlist line points to a real file in that tree.
    EXPECT_TRUE(isoTree.contains("/" + latin1[2].toLatin1() + ";1"))
        << latin1[2] << isoTree.toStdString();
    // The primary label in ISO 9660's own characters.
    EXPECT_EQ(isoVolumeId(image), QStringLiteral("ROAD_TRIP"));
}

} // namespace
} // namespace vantrel::test
