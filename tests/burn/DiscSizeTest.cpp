// The size of a disc worked out before decoding: against the image the real
// engines then write (ffmpeg makes the sources, the image writer the disc),
// and the size question asked before any track is decoded.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burnjob/BurnJob.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantrel::burn::BurnChoices;
using vantrel::burn::BurnJob;
using vantrel::burn::Phase;
using vantrel::burn::PhaseReport;
using vantrel::tracks::TrackColumn;

// Format text handed to addTrack for each track and chosen per case in the table below. The three
// differ only in their first and last lines, and the cases tell them apart by these constant
// names.
constexpr const char* kCbr128CopyTags = "True\r\nFalse\r\n320\r\n4\r\n128\r\n";
constexpr const char* kCbr320ListTags = "False\r\nFalse\r\n320\r\n4\r\n320\r\n";
constexpr const char* kCbr192CopyTags = "True\r\nFalse\r\n320\r\n4\r\n192\r\n";

// An MP3 of `seconds` with tags and a 300×300 PNG cover in its ID3v2 tag.
QString makeMp3WithCover(const QString& folder, const QString& name, double seconds) {
    // The cover is built only once per folder. A later call finds the PNG already there and skips
    // the ffmpeg run, so every covered MP3 made in the sources folder shares one cover.
    const QString cover = folder + QStringLiteral("/cover.png");
    if (!QFileInfo::exists(cover) &&
        vantrel::test::runProgram(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
             QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("testsrc=size=300x300:rate=1"),
             QStringLiteral("-frames:v"), QStringLiteral("1"), cover}) != 0) {
        // Any failure yields an empty path, which the caller's ASSERT_FALSE(path.isEmpty()) turns
        // into a test failure naming the track.
        return {};
    }
    // The tone is requested under the target's name plus .wav, e.g. "with cover.mp3.wav", so its
    // name differs from the MP3 path built next.
    const QString tone = vantrel::test::makeTone(folder, name + QStringLiteral(".wav"), seconds);
    const QString path = folder + QLatin1Char('/') + name;
    // The first input supplies the audio, re-encoded with libmp3lame at 160 kbit/s. The second,
    // the PNG, is mapped in as a video stream and copied unchanged, and -id3v2_version 3 picks the
    // tag version the file is written with.
    const int code = vantrel::test::runProgram(QStringLiteral("ffmpeg"),
                                               {QStringLiteral("-nostdin"),
                                                QStringLiteral("-v"),
                                                QStringLiteral("error"),
                                                QStringLiteral("-y"),
                                                QStringLiteral("-i"),
                                                tone,
                                                QStringLiteral("-i"),
                                                cover,
                                                QStringLiteral("-map"),
                                                QStringLiteral("0:a"),
                                                QStringLiteral("-map"),
                                                QStringLiteral("1:v"),
                                                QStringLiteral("-c:a"),
                                                QStringLiteral("libmp3lame"),
                                                QStringLiteral("-b:a"),
                                                QStringLiteral("160k"),
                                                QStringLiteral("-c:v"),
                                                QStringLiteral("copy"),
                                                QStringLiteral("-id3v2_version"),
                                                QStringLiteral("3"),
                                                QStringLiteral("-metadata"),
                                                QStringLiteral("title=Covered"),
                                                QStringLiteral("-metadata:s:v"),
                                                QStringLiteral("comment=Cover (front)"),
                                                path});
    return code == 0 ? path : QString();
}

// Probes for ffmpeg by running "ffmpeg -version"; only a zero exit status counts as present.
bool ffmpegPresent() {
    QByteArray out;
    return vantrel::test::runProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-version")},
                                     &out) == 0;
}

// One source in a case: its play time in seconds, whether the job decodes it, and the format text
// for addTrack. A name ending in "cover.mp3" is built by makeMp3WithCover, any other by makeTone.
struct Track {
    const char* name;
    double seconds;
    bool decode;
    const char* format;
};

// A named list of tracks. The label is what PrintTo shows in failure output, and it becomes the
// instantiated test's name suffix.
struct EstimateCase {
    const char* label;
    std::vector<Track> tracks;
};

void PrintTo(const EstimateCase& c, std::ostream* os) {
    *os << c.label;
}

class DiscEstimate : public ::testing::TestWithParam<EstimateCase> {};

// The estimate's distance from the real size, as a fraction of the real size. An estimate of 1005
// against 1000 bytes written gives 0.005, exactly the limit the checks below accept.
double relativeError(qint64 estimate, qint64 real) {
    return std::abs(double(estimate - real)) / double(real);
}

// Each track's file and the whole image, worked out before decoding, are
// within 0.5 % of what the real engines then write.
TEST_P(DiscEstimate, IsWithinHalfAPercentOfTheImageWritten) {
    VANTREL_REQUIRE(ffmpegPresent(), "ffmpeg makes the sources");
    vantrel::test::ScopedProgramHome home;
    // Options are reset to defaults before the temp folder alone is pointed into the scratch home,
    // so values set by an earlier test cannot change what gets written.
    vantrel::settings::ProgramOptions = {};
    vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp"));
    const QString images = home.scratch(QStringLiteral("images"));
    // The image writer puts its output in the images folder, where the image is later found under
    // the name the job is given.
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString sources = home.scratch(QStringLiteral("sources"));

    vantrel::tracks::TracksModel tracks;
    for (const Track& track : GetParam().tracks) {
        const QString name = QString::fromLatin1(track.name);
        const QString path = name.endsWith(QStringLiteral("cover.mp3"))
                                 ? makeMp3WithCover(sources, name, track.seconds)
                                 : vantrel::test::makeTone(sources, name, track.seconds,
                                                           QStringLiteral("Tone of ") + name,
                                                           QStringLiteral("Tester Ünal"));
        ASSERT_FALSE(path.isEmpty()) << name;
        // addTrack returns the row it filled. Rows count from 1, which is why trackBytes is
        // indexed with row - 1 below.
        const int row =
            vantrel::test::addTrack(tracks, path, track.decode, QString::fromLatin1(track.format));
        // Tags of the list, for a format that does not copy the source's.
        tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, QStringLiteral("Listed ") + name);
        tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, QStringLiteral("Ålbum of the list"));
        tracks.SetCell(row, TrackColumn::COL_TAG_COMMENT, QStringLiteral("a comment"));
    }

    const auto transcoder = vantrel::engines::createTranscodeEngine();
    const auto writer = vantrel::engines::createDiscWriterEngine();
    QStringList drives;
    writer->GetDrives(drives);
    ASSERT_FALSE(drives.isEmpty());
    vantrel::test::ScriptedQuestions questions;
    // The job is handed the last entry GetDrives listed. The third choice, "SIZED", is the name
    // the image file later carries as SIZED.iso.
    BurnJob job(tracks, *transcoder, *writer, questions,
                BurnChoices{[&drives] { return drives.last(); }, [] { return 7056; },
                            [] {
                                return QStringLiteral("SIZED");
                            }});
    QSignalSpy sized(&job, &BurnJob::discSized);
    QSignalSpy finished(&job, &BurnJob::finished);
    job.Start();
    // discSized must already have fired once when Start returns, before finished is awaited, so
    // the size read next is the one worked out before the tracks are decoded.
    ASSERT_EQ(sized.count(), 1);
    const vantrel::tracks::DiscSize estimate = job.EstimatedDisc();
    // Waits up to 180000 ms, three minutes, for the job to finish; on a timeout the job's status
    // text shows where it stopped.
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }, 180000))
        << job.StatusText();
    transcoder->Shutdown();
    // Nothing may be asked during the run. If something is, the names of the questions are joined
    // into the failure message.
    EXPECT_TRUE(questions.asked.isEmpty()) << questions.asked.join(QLatin1Char(','));
    EXPECT_TRUE(estimate.exact);

    // One size per row, in row order.
    ASSERT_EQ(estimate.trackBytes.size(), tracks.Rows());
    for (int row = 1; row <= tracks.Rows(); ++row) {
        // A decoded row is compared with the file decoding produced, an undecoded one with its
        // source file at the Location column.
        const bool decoded = !tracks.Decoded(row).isEmpty();
        const QString file =
            decoded ? tracks.Decoded(row).file : tracks.CellText(row, TrackColumn::Location);
        const qint64 real = QFileInfo(file).size();
        SCOPED_TRACE(file.toStdString());
        EXPECT_LE(relativeError(estimate.trackBytes[row - 1], real), 0.005)
            << "estimated " << estimate.trackBytes[row - 1] << ", written " << real;
        // A source taken without decoding has a size known before the burn, so its estimate must
        // match to the byte, not just within 0.5 %.
        if (!decoded) {
            EXPECT_EQ(estimate.trackBytes[row - 1], real);
        }
    }
    // The image's name comes from the "SIZED" choice given to the job.
    const qint64 image = QFileInfo(images + QStringLiteral("/SIZED.iso")).size();
    ASSERT_GT(image, 0);
    EXPECT_LE(relativeError(estimate.imageBytes, image), 0.005)
        << "estimated " << estimate.imageBytes << ", written " << image;
}

// The cases mix WAV, OGG and MP3 sources, decoded and undecoded, with and without a cover, and use
// all three format texts.
INSTANTIATE_TEST_SUITE_P(
    Lists, DiscEstimate,
    ::testing::Values(EstimateCase{"Cbr128",
                                   {{"a.wav", 20, true, kCbr128CopyTags},
                                    {"b.wav", 7.3, true, kCbr128CopyTags},
                                    {"c.ogg", 12, true, kCbr128CopyTags}}},
                      EstimateCase{"Cbr320WithListTags",
                                   {{"loud.wav", 15, true, kCbr320ListTags},
                                    {"short.wav", 1.5, true, kCbr320ListTags}}},
                      EstimateCase{"UndecodedMp3s",
                                   {{"plain.mp3", 9, false, kCbr128CopyTags},
                                    {"with cover.mp3", 11, false, kCbr128CopyTags}}},
                      EstimateCase{"Mixed",
                                   {{"one.wav", 10, true, kCbr320ListTags},
                                    {"two cover.mp3", 8, false, kCbr128CopyTags},
                                    {"three.ogg", 9, true, kCbr192CopyTags},
                                    {"four.mp3", 6, true, kCbr128CopyTags},
                                    // Decoded, its MP3 carries the cover along. An MP3
                                    // source's play time by its headers holds the
                                    // encoder's delay and padding too (two frames,
                                    // under 0.3 % of 20 s).
                                    {"five cover.mp3", 20, true, kCbr128CopyTags}}}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) {
        return std::string(info.param.label);
    });

// A list 40 % bigger than the disc has room for is asked about before any
// track is decoded; giving it up leaves the temp folder empty.
TEST(DiscSizeQuestion, ATooBigListIsAskedAboutBeforeAnyTrackIsDecoded) {
    VANTREL_REQUIRE(ffmpegPresent(), "ffmpeg makes the sources");
    vantrel::test::ScopedProgramHome home;
    vantrel::settings::ProgramOptions = {};
    const QString temp = home.scratch(QStringLiteral("temp"));
    vantrel::settings::ProgramOptions.TempDir = temp;
    const QString images = home.scratch(QStringLiteral("images"));
    const QString sources = home.scratch(QStringLiteral("sources"));
    vantrel::tracks::TracksModel tracks;
    double seconds = 0;
    // Three tones of 30, 25 and 20 s, 75 s in all, each added to be decoded.
    for (const double length : {30.0, 25.0, 20.0}) {
        const QString path =
            vantrel::test::makeTone(sources, QStringLiteral("t%1.wav").arg(int(length)), length);
        ASSERT_FALSE(path.isEmpty());
        vantrel::test::addTrack(tracks, path, true, QString::fromLatin1(kCbr320ListTags));
        seconds += length;
    }
    // The MP3s take 320 kbit/s of play time; the disc has room (beyond the
    // margin every disc keeps) for 1/1.4 of that.
    const qint64 mp3Bytes = qint64(seconds * 320000 / 8);
    // The room beyond the margin is 3,000,000 ÷ 1.4, about 2,142,857 bytes.
    vantrel::test::setImageWriter(images,
                                  vantrel::burn::kCapacityMargin + qint64(double(mp3Bytes) / 1.4));

    const auto transcoder = vantrel::engines::createTranscodeEngine();
    const auto writer = vantrel::engines::createDiscWriterEngine();
    QStringList drives;
    writer->GetDrives(drives);
    ASSERT_FALSE(drives.isEmpty());
    vantrel::test::ScriptedQuestions questions;
    // The scripted answer declines the oversize question.
    questions.oversizeAnswer = false;
    BurnJob job(tracks, *transcoder, *writer, questions,
                BurnChoices{[&drives] { return drives.last(); }, [] { return 7056; },
                            [] {
                                return QStringLiteral("BIG");
                            }});
    QList<Phase> phases;
    // Records every phase the job reports, so the checks can see that Decoding never began and
    // what came last.
    QObject::connect(&job, &BurnJob::phaseChanged, &job,
                     [&phases](const PhaseReport& report) { phases.append(report.phase); });
    job.Start();
    // Answered at once, inside Start: nothing runs afterwards.
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("oversize")});
    EXPECT_FALSE(job.Running());
    EXPECT_EQ(job.StatusText(), QStringLiteral("Remove some tracks then try again..."));
    EXPECT_TRUE(job.StatusBold());
    EXPECT_FALSE(phases.contains(Phase::Decoding));
    // QList::value on an empty list gives a default Phase instead of failing, so an empty record
    // fails this comparison rather than reading out of range.
    EXPECT_EQ(phases.value(phases.size() - 1), Phase::Cancelled);
    // Only files are listed here, so a leftover empty folder would not fail this check.
    EXPECT_TRUE(QDir(temp).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    for (int row = 1; row <= tracks.Rows(); ++row) {
        EXPECT_TRUE(tracks.Decoded(row).isEmpty()) << row;
    }
    // The estimate must exceed 1.35 ÷ 1.4 of the bit-rate size, about 2,892,857 of the 3,000,000
    // bytes.
    EXPECT_GT(double(job.EstimatedDisc().filesBytes), 1.35 * double(mp3Bytes) / 1.4);

    // A disc that holds the list is not asked about before decoding.
    vantrel::test::setImageWriter(images, vantrel::burn::kCapacityMargin + 2 * mp3Bytes);
    // Cleared so that only questions from the second run are checked.
    questions.asked.clear();
    // Created only now, so its count covers only the second run.
    QSignalSpy finished(&job, &BurnJob::finished);
    job.Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }, 180000))
        << job.StatusText();
    EXPECT_TRUE(questions.asked.isEmpty()) << questions.asked.join(QLatin1Char(','));
    transcoder->Shutdown();
}

} // namespace
