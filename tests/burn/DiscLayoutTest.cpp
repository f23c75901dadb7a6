// Fit to disc, a split over several discs and copies, with the real engines
// and the image-file writer; xorriso and ffprobe read the images back.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burnjob/BurnJob.h"
#include "engines/discwriter/DiscNames.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/DiscSplit.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

using vantrel::burn::BurnChoices;
using vantrel::burn::BurnJob;
using vantrel::burn::BurnState;
using vantrel::burn::DiscLayoutChoice;
using vantrel::burn::kCapacityMargin;
using vantrel::burn::Phase;
using vantrel::burn::PhaseReport;
using vantrel::tracks::TrackColumn;

constexpr const char* kCbr320 = "False\r\nFalse\r\n320\r\n4\r\n320\r\n";

// The bit rate of an MP3's audio stream, by ffprobe, in kbit/s.
int probedKbps(const QString& path) {
    QByteArray out;
    vantrel::test::runProgram(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"),
                               QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                               QStringLiteral("-show_entries"), QStringLiteral("stream=bit_rate"),
                               QStringLiteral("-of"), QStringLiteral("json"), path},
                              &out);
    const QJsonObject stream = QJsonDocument::fromJson(out)
                                   .object()
                                   .value(QStringLiteral("streams"))
                                   .toArray()
                                   .first()
                                   .toObject();
    return stream.value(QStringLiteral("bit_rate")).toString().toInt() / 1000;
}

class DiscLayout : public ::testing::Test {
protected:
    void SetUp() override {
        QByteArray out;
        VANTREL_REQUIRE(vantrel::test::runProgram(QStringLiteral("xorriso"),
                                                  {QStringLiteral("-version")}, &out) == 0,
                        "xorriso reads the images back");
        vantrel::settings::ProgramOptions = {};
        vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp"));
        images = home.scratch(QStringLiteral("images"));
        sources = home.scratch(QStringLiteral("sources"));
    }

    // Runs a job over `tracks` on the image writer until it ends; true when
    // it finished. Counts the Decoding phases of each track.
    bool burn(const QString& volumeId, const DiscLayoutChoice& layout) {
        const auto transcoder = vantrel::engines::createTranscodeEngine();
        const auto writer = vantrel::engines::createDiscWriterEngine();
        QStringList drives;
        writer->GetDrives(drives);
        if (drives.isEmpty()) {
            return false;
        }
        bool finished = false;
        {
            BurnJob job(tracks, *transcoder, *writer, questions,
                        BurnChoices{[&drives] { return drives.last(); },
                                    [] { return 7056; },
                                    [volumeId] { return volumeId; },
                                    {},
                                    {},
                                    [layout] {
                                        return layout;
                                    }});
            QObject::connect(&job, &BurnJob::phaseChanged, &job, [this](const PhaseReport& r) {
                if (r.phase == Phase::Decoding) {
                    ++decodings[r.trackName];
                }
            });
            QSignalSpy done(&job, &BurnJob::finished);
            job.Start();
            finished = vantrel::test::waitUntil([&] { return done.count() == 1 || !job.Running(); },
                                                180000) &&
                       done.count() == 1;
            fitted = job.FittedBitrate();
            status = job.StatusText();
        }
        transcoder->Shutdown();
        return finished;
    }

    QStringList imageNames() const {
        return QDir(images).entryList({QStringLiteral("*.iso")}, QDir::Files, QDir::Name);
    }

    vantrel::test::ScopedProgramHome home;
    QString images;
    QString sources;
    vantrel::tracks::TracksModel tracks;
    vantrel::test::ScriptedQuestions questions;
    std::map<QString, int> decodings;
    int fitted = 0;
    QString status;
};

// Three tracks asking for 320 kbit/s on a disc with room for about 176:
// fit to disc chooses the highest MP3 bit rate that fits, as worked out
// here from the play time alone; the disc is written without a question,
// its MP3s are at that rate, and the list keeps its own format.
TEST_F(DiscLayout, FitToDiscChoosesTheHighestBitRateThatFits) {
    double seconds = 0;
    for (const double length : {20.0, 15.0, 25.0}) {
        const QString path =
            vantrel::test::makeTone(sources, QStringLiteral("t%1.wav").arg(int(length)), length);
        ASSERT_FALSE(path.isEmpty());
        vantrel::test::addTrack(tracks, path, true, QString::fromLatin1(kCbr320));
        seconds += length;
    }
    const qint64 room = qint64(seconds * 176 * 125);
    vantrel::test::setImageWriter(images, kCapacityMargin + room);
    // The tags, the info frame and the encoder's delay: a few KB per track.
    const qint64 overhead = 3 * 8192;
    int expected = 0;
    for (const int kbps : {320, 256, 224, 192, 160, 128, 112, 96}) {
        if (qint64(seconds * kbps * 125) + overhead <= room) {
            expected = kbps;
            break;
        }
    }
    ASSERT_EQ(expected, 160);

    DiscLayoutChoice layout;
    layout.fitToDisc = true;
    ASSERT_TRUE(burn(QStringLiteral("FITTED"), layout)) << status;
    EXPECT_EQ(fitted, expected);
    EXPECT_TRUE(questions.asked.isEmpty()) << questions.asked.join(QLatin1Char(','));
    const QString image = images + QStringLiteral("/FITTED.iso");
    EXPECT_LE(QFileInfo(image).size(), kCapacityMargin + room);
    for (int row = 1; row <= tracks.Rows(); ++row) {
        EXPECT_EQ(tracks.CellText(row, TrackColumn::COL_FORMAT), QString::fromLatin1(kCbr320));
        const QString name = tracks.CellText(row, TrackColumn::FileName) + QStringLiteral(".mp3");
        const QString copy =
            vantrel::test::isoExtract(image, name, home.scratch(QStringLiteral("out")));
        ASSERT_FALSE(copy.isEmpty()) << name;
        EXPECT_EQ(probedKbps(copy), expected) << name;
    }
}

// A disc too small even at the floor: fit to disc says so and offers the
// split (at the tracks' own bit rate); refused, nothing is decoded.
TEST_F(DiscLayout, NoBitRateFitsOffersTheSplit) {
    for (int i = 1; i <= 6; ++i) {
        const QString path = vantrel::test::makeTone(sources, QStringLiteral("s%1.wav").arg(i), 5);
        ASSERT_FALSE(path.isEmpty());
        vantrel::test::addTrack(tracks, path, true, QString::fromLatin1(kCbr320));
    }
    // 30 s at 96 kbit/s is 360,000 bytes; one track at 320 kbit/s 200,000.
    vantrel::test::setImageWriter(images, kCapacityMargin + 300000);
    DiscLayoutChoice layout;
    layout.fitToDisc = true;
    EXPECT_FALSE(burn(QStringLiteral("TOOBIG"), layout));
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("split 96 kbit/s 6 discs")});
    EXPECT_EQ(status, QStringLiteral("The list does not fit the disc, even at 96 kbit/s."));
    EXPECT_TRUE(decodings.empty());
    EXPECT_TRUE(imageNames().isEmpty());
}

struct SplitCase {
    int tracks;
    QList<QList<int>> discs; // list positions from 1
};

class DiscSplitBurn : public DiscLayout, public ::testing::WithParamInterface<SplitCase> {};

// A list three tracks to a disc goes over as many discs as it needs, in list
// order, "PARTS 1", "PARTS 2"...: the last holds the rest. Between two discs
// the job asks for the next blank one.
TEST_P(DiscSplitBurn, FillsEachDiscInListOrder) {
    const SplitCase& split = GetParam();
    constexpr qint64 kTrackBytes = 300000;
    for (int i = 1; i <= split.tracks; ++i) {
        const QString path = vantrel::test::writeFile(
            sources + QStringLiteral("/%1 part.mp3").arg(i, 2, 10, QLatin1Char('0')),
            QByteArray(kTrackBytes, char('a' + i)));
        vantrel::test::addTrack(tracks, path, false);
    }
    vantrel::test::setImageWriter(images, kCapacityMargin + 3 * kTrackBytes + 1000);
    DiscLayoutChoice layout;
    layout.split = true;
    ASSERT_TRUE(burn(QStringLiteral("PARTS"), layout)) << status;

    QStringList expectedImages;
    QStringList expectedQuestions;
    for (int disc = 1; disc <= split.discs.size(); ++disc) {
        expectedImages << QStringLiteral("PARTS %1.iso").arg(disc);
        if (disc > 1) {
            expectedQuestions
                << QStringLiteral("next PARTS %1 %1/%2").arg(disc).arg(split.discs.size());
        }
    }
    EXPECT_EQ(imageNames(), expectedImages);
    EXPECT_EQ(questions.asked, expectedQuestions);
    for (int disc = 1; disc <= split.discs.size(); ++disc) {
        const QString image = images + QLatin1Char('/') + expectedImages[disc - 1];
        QStringList names;
        for (const int position : split.discs[disc - 1]) {
            names << QStringLiteral("%1 part.mp3").arg(position, 2, 10, QLatin1Char('0'));
        }
        EXPECT_EQ(vantrel::test::isoNames(image), names) << disc;
        EXPECT_EQ(vantrel::test::isoVolumeId(image), vantrel::engines::discwriter::isoVolumeLabel(
                                                         QStringLiteral("PARTS %1").arg(disc)));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, DiscSplitBurn,
                         ::testing::Values(SplitCase{5, {{1, 2, 3}, {4, 5}}},
                                           SplitCase{7, {{1, 2, 3}, {4, 5, 6}, {7}}}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return QStringLiteral("%1Tracks").arg(info.param.tracks).toStdString();
                         });

// Copies: the tracks are decoded once and the disc is written as often as
// asked, with a question for a blank disc before each further copy.
TEST_F(DiscLayout, CopiesDecodeOnceAndWriteTheDiscEachTime) {
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    for (const char* name : {"one.wav", "two.wav"}) {
        const QString path = vantrel::test::makeTone(sources, QString::fromLatin1(name), 2);
        ASSERT_FALSE(path.isEmpty());
        vantrel::test::addTrack(tracks, path, true, QString::fromLatin1(kCbr320));
    }
    DiscLayoutChoice layout;
    layout.copies = 3;
    ASSERT_TRUE(burn(QStringLiteral("COPY"), layout)) << status;
    EXPECT_EQ(imageNames(),
              (QStringList{QStringLiteral("COPY (2).iso"), QStringLiteral("COPY (3).iso"),
                           QStringLiteral("COPY.iso")}));
    EXPECT_EQ(questions.asked,
              (QStringList{QStringLiteral("next COPY 2/3"), QStringLiteral("next COPY 3/3")}));
    for (const auto& [name, count] : decodings) {
        EXPECT_EQ(count, 1) << name;
    }
    const QByteArray first = vantrel::test::readFile(vantrel::test::isoExtract(
        images + QStringLiteral("/COPY.iso"), QStringLiteral("two.wav.mp3"),
        home.scratch(QStringLiteral("c1"))));
    ASSERT_FALSE(first.isEmpty());
    for (const char* copy : {"COPY (2).iso", "COPY (3).iso"}) {
        EXPECT_EQ(vantrel::test::readFile(vantrel::test::isoExtract(
                      images + QLatin1Char('/') + QString::fromLatin1(copy),
                      QStringLiteral("two.wav.mp3"), home.scratch(QString::fromLatin1(copy)))),
                  first)
            << copy;
    }

    // Refusing the next blank disc ends the job after the first.
    QDir(images).removeRecursively();
    QDir().mkpath(images);
    questions.asked.clear();
    questions.nextAnswers = {false};
    EXPECT_FALSE(burn(QStringLiteral("STOPPED"), layout));
    EXPECT_EQ(imageNames(), QStringList{QStringLiteral("STOPPED.iso")});
    EXPECT_EQ(status, QStringLiteral("Canceled"));
}

// The split's volume IDs stay within 32 characters, the number kept whole.
TEST(SplitVolumeId, KeepsTheNumberWithinTheLength) {
    using vantrel::tracks::splitVolumeId;
    EXPECT_EQ(splitVolumeId(QStringLiteral("SUMMER"), 2), QStringLiteral("SUMMER 2"));
    const QString longest(32, QLatin1Char('X'));
    EXPECT_EQ(splitVolumeId(longest, 3), QString(30, QLatin1Char('X')) + QStringLiteral(" 3"));
    EXPECT_EQ(splitVolumeId(longest, 12).size(), 32);
    EXPECT_EQ(splitVolumeId(QString(), 1), QStringLiteral("1"));
}

} // namespace
