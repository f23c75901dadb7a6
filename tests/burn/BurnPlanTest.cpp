// A burn job works on the list as it was at Burn: real encodes, the
// image-file writer, xorriso and ffprobe as oracles.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burnjob/BurnJob.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "settings/TempFolder.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksModel.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using vantrel::burn::BurnChoices;
using vantrel::burn::BurnJob;
using vantrel::burn::Phase;
using vantrel::burn::PhaseReport;
using vantrel::tracks::TrackColumn;
using vantrel::tracks::TrackId;

// The files of an ISO image in the order their data lies on the disc, by
// xorriso (the writer puts the list's first file first).
QStringList isoNamesByPlace(const QString& image) {
    QByteArray out;
    vantrel::test::runProgram(QStringLiteral("xorriso"),
                              {QStringLiteral("-indev"), image, QStringLiteral("-find"),
                               QStringLiteral("/"), QStringLiteral("-type"), QStringLiteral("f"),
                               QStringLiteral("-exec"), QStringLiteral("report_lba"),
                               QStringLiteral("--")},
                              &out);
    // File data lba:  0 ,       55 ,        2 ,     3000 , '/a.mp3'
    static const QRegularExpression line(
        QStringLiteral("^File data lba:\\s*\\d+\\s*,\\s*(\\d+)\\s*,.*'/([^']*)'\\s*$"),
        QRegularExpression::MultilineOption);
    std::vector<std::pair<long long, QString>> placed;
    for (auto match = line.globalMatch(QString::fromUtf8(out)); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        placed.emplace_back(found.captured(1).toLongLong(), found.captured(2));
    }
    std::sort(placed.begin(), placed.end());
    QStringList names;
    for (const auto& [lba, name] : placed) {
        names << name;
    }
    return names;
}

// Remove, move and sort rows while the second of four tracks decodes: the
// disc still holds the four tracks in their order at Burn, the rows left
// keep their sources and know their MP3s; the next Burn decodes nothing, and
// after the temp folder was emptied the rows burn again, decoding anew.
// One Burn over `tracks` as a burn window runs it: its own engines and job,
// the image-file writer, one track decoded at a time. `during` hears every
// phase. Returns the image written, or "" when the job did not finish.
QString burnOnce(vantrel::tracks::TracksModel& tracks, const QString& images,
                 const QString& volumeId, const std::function<void(const PhaseReport&)>& during) {
    const auto transcoder = vantrel::engines::createTranscodeEngine();
    const auto writer = vantrel::engines::createDiscWriterEngine();
    QStringList drives;
    writer->GetDrives(drives);
    if (drives.isEmpty()) {
        return {};
    }
    vantrel::test::ScriptedQuestions questions;
    QString image;
    {
        BurnJob job(tracks, *transcoder, *writer, questions,
                    BurnChoices{[&drives] { return drives.last(); }, [] { return 7056; },
                                [volumeId] {
                                    return volumeId;
                                }});
        job.SetParallelJobs(1);
        QObject::connect(&job, &BurnJob::phaseChanged, &job, during);
        QSignalSpy finished(&job, &BurnJob::finished);
        job.Start();
        if (vantrel::test::waitUntil([&] { return finished.count() == 1; }, 120000)) {
            image = images + QLatin1Char('/') + volumeId + QStringLiteral(".iso");
        } else {
            ADD_FAILURE() << job.StatusText().toStdString();
        }
    }
    transcoder->Shutdown();
    return image;
}

// Remove, move and sort rows while the second of four tracks decodes: the
// disc still holds the four tracks in their order at Burn, the rows left
// keep their sources and know their MP3s; the next Burn decodes nothing, and
// after the temp folder was emptied the rows burn again, decoding anew.
TEST(BurnPlanTest, TheDiscHoldsTheListAsItWasAtBurn) {
    vantrel::test::ScopedProgramHome home;
    vantrel::settings::ProgramOptions = {};
    // The program's own temp folder, which "Erase temp files" may empty.
    const QString temp = vantrel::settings::defaultTempFolder();
    vantrel::settings::ProgramOptions.TempDir = temp;
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString sources = home.scratch(QStringLiteral("sources"));
    const std::pair<const char*, double> made[] = {
        {"one.wav", 1}, {"two.wav", 4}, {"three.wav", 2}, {"four.wav", 3}};
    vantrel::tracks::TracksModel tracks;
    QMap<QString, double> seconds;
    QMap<QString, QString> sourceOf;
    for (const auto& [name, length] : made) {
        const QString path = vantrel::test::makeTone(sources, QString::fromLatin1(name), length);
        ASSERT_FALSE(path.isEmpty()) << name;
        vantrel::test::addTrack(tracks, path, true);
        seconds[QString::fromLatin1(name) + QStringLiteral(".mp3")] = length;
        sourceOf[QString::fromLatin1(name)] = path;
    }
    const TrackId second = tracks.IdOfRow(2);

    int decodings = 0;
    bool edited = false;
    const auto countDecodings = [&decodings](const PhaseReport& report) {
        decodings += report.phase == Phase::Decoding ? 1 : 0;
    };
    const QString first =
        burnOnce(tracks, images, QStringLiteral("AT_BURN"), [&](const PhaseReport& report) {
            countDecodings(report);
            if (report.phase == Phase::Decoding && report.track == second && !edited) {
                edited = true;
                // As a user would, from the event loop while the track decodes.
                QTimer::singleShot(0, &tracks, [&tracks] {
                    tracks.RemoveRow(1);
                    tracks.SetSelectedRow(tracks.Rows());
                    while (tracks.SelectedRow() > 1) {
                        tracks.MoveTrack(-1);
                    }
                    tracks.SortByHeader(TrackColumn::FileName);
                });
            }
        });
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(edited);
    EXPECT_EQ(decodings, 4);
    EXPECT_EQ(isoNamesByPlace(first),
              (QStringList{QStringLiteral("one.wav.mp3"), QStringLiteral("two.wav.mp3"),
                           QStringLiteral("three.wav.mp3"), QStringLiteral("four.wav.mp3")}));
    const QString out = home.scratch(QStringLiteral("out"));
    for (const QString& name : seconds.keys()) {
        EXPECT_NEAR(vantrel::test::probeDuration(vantrel::test::isoExtract(first, name, out)),
                    seconds.value(name), 0.1)
            << name.toStdString();
    }
    // The list as the user left it, every row on its own source and MP3.
    QStringList names;
    for (int row = 1; row <= tracks.Rows(); ++row) {
        const QString name = tracks.CellText(row, TrackColumn::FileName);
        names << name;
        EXPECT_EQ(tracks.CellText(row, TrackColumn::Location), sourceOf.value(name));
        EXPECT_EQ(tracks.CellText(row, TrackColumn::Info), QStringLiteral("1"));
        const QString decoded = tracks.Decoded(row).file;
        EXPECT_EQ(vantrel::test::inJobFolder(decoded, temp, name + QStringLiteral(".mp3")),
                  decoded);
        EXPECT_TRUE(QFileInfo::exists(tracks.Decoded(row).file));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("four.wav"), QStringLiteral("three.wav"),
                                  QStringLiteral("two.wav")}));
    const QStringList nowListed{QStringLiteral("four.wav.mp3"), QStringLiteral("three.wav.mp3"),
                                QStringLiteral("two.wav.mp3")};

    // Burn again: the MP3s still match, nothing is decoded.
    decodings = 0;
    const QString again = burnOnce(tracks, images, QStringLiteral("AGAIN"), countDecodings);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(isoNamesByPlace(again), nowListed);

    // "Erase temp files": the rows still burn, decoding again.
    ASSERT_TRUE(vantrel::settings::eraseTempFolder(temp));
    ASSERT_FALSE(QFileInfo::exists(temp + QStringLiteral("two.wav.mp3")));
    decodings = 0;
    const QString erased = burnOnce(tracks, images, QStringLiteral("ERASED"), countDecodings);
    ASSERT_FALSE(erased.isEmpty());
    EXPECT_EQ(decodings, 3);
    EXPECT_EQ(isoNamesByPlace(erased), nowListed);
    EXPECT_NEAR(vantrel::test::probeDuration(vantrel::test::isoExtract(
                    erased, QStringLiteral("two.wav.mp3"), home.scratch(QStringLiteral("out2")))),
                4.0, 0.1);
}

} // namespace
