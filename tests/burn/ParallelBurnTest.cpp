// The burn job decoding several tracks at once with the real engines: the
// disc it gives, the order of rows and files, Cancel, an error part-way, and
// one conversion at a time as a plain chain.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burnjob/BurnJob.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/FfmpegTranscodeEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using vantrel::burn::BurnChoices;
using vantrel::burn::BurnJob;
using vantrel::burn::BurnState;
using vantrel::test::RecordingWriter;
using vantrel::test::ScriptedQuestions;
using vantrel::test::waitUntil;
using vantrel::tracks::TrackColumn;
using vantrel::tracks::TracksModel;

namespace {

// Five-line format texts given to addTrack for each row; kCopyTags differs from kFormat in every
// line.
const QString kFormat = QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n128\r\n");
const QString kCopyTags = QStringLiteral("True\r\nTrue\r\n256\r\n2\r\n128\r\n");

// Every file in a folder, hidden ones (an engine's unfinished output) too.
QStringList filesIn(const QString& folder) {
    // Hidden and System entries are included so an engine's unfinished output counts as a
    // leftover; sorting by name makes the lists comparable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Where a run of the job decoded `name`: its own folder inside the temp folder.
QString decodedFile(const QString& temp, const QString& name) {
    // Each run of the job decodes into its own vantrel-job-* folder; the first such folder holding
    // the name wins, otherwise the path falls back to one directly in temp, which the tests then
    // compare against.
    for (const QString& folder : QDir(temp).entryList({QStringLiteral("vantrel-job-*")},
                                                      QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = temp + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return temp + QLatin1Char('/') + name;
}

// The names of the files every run decoded, sorted.
QStringList decodedFilesIn(const QString& temp) {
    QStringList names;
    // Names from every job folder are gathered and sorted, so neither the order of the folders nor
    // which run made a file changes the result.
    for (const QString& folder : QDir(temp).entryList({QStringLiteral("vantrel-job-*")},
                                                      QDir::Dirs | QDir::NoDotAndDotDot)) {
        names += filesIn(temp + QLatin1Char('/') + folder);
    }
    names.sort();
    return names;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A source cut short inside its header, as a copy interrupted early leaves it.
QString truncatedCopy(const QString& source, const QString& path) {
    // An unreadable source gives an empty path, which the caller asserts against.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Only the first 40 bytes are kept, so the copy cannot be decoded and its track fails part-way
    // through a job.
    return vantrel::test::writeFile(path, in.read(40));
}

// Each test gets a scratch home, a track list, scripted questions and a counting engine factory;
// makeJob builds the job and hooks its signals to record the statuses shown, the most rows
// decoding at once and whether two decodes share an output file.
class ParallelBurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantrel::settings::ProgramOptions = {};
        useTempFolder(QStringLiteral("temp"));
        sources = home.scratch(QStringLiteral("sources"));
        // Real engines, counted: the job makes each further one it needs.
        previousFactory = vantrel::engines::setTranscodeEngineFactory([this] {
            ++enginesMade;
            auto made = std::make_unique<vantrel::engines::FfmpegTranscodeEngine>();
            extraEngines.push_back(made.get());
            return made;
        });
        // This engine goes to the job directly, so enginesMade counts only the extra ones: one at
        // a time needs 0, two at once needs 1.
        transcoder = std::make_unique<vantrel::engines::FfmpegTranscodeEngine>();
    }
    void TearDown() override {
        // A test's writer may be gone by now: only a job still running (a
        // failed test) is cancelled.
        if (job && job->Running()) {
            job->Cancel();
            waitUntil([this] { return !job->Running(); }, 20000);
        }
        // The job holds a reference to *transcoder, so it is destroyed before that engine is shut
        // down.
        job.reset();
        transcoder->Shutdown();
        // The factory is global: the previous one is restored so later tests get ordinary engines.
        vantrel::engines::setTranscodeEngineFactory(previousFactory);
    }

    // Each call sets a new scratch folder as the global TempDir, with a trailing slash as in
    // SetUp.
    QString useTempFolder(const QString& name) {
        temp = home.scratch(name);
        vantrel::settings::ProgramOptions.TempDir = temp + QLatin1Char('/');
        return temp;
    }

    // A job over `tracks` with `jobs` conversions at once, writing to
    // `writer`; records what it shows and how many tracks ran at once.
    void makeJob(vantrel::engines::DiscWriterEngine& writer, int jobs,
                 const QString& volumeId = QStringLiteral("PARALLEL")) {
        // The drive callback asks the writer for its drives and takes the last one; the writer is
        // captured by reference, so the job must not outlive it, which is why burnWith resets the
        // job before its writer goes away.
        job = std::make_unique<BurnJob>(tracks, *transcoder, writer, questions,
                                        BurnChoices{[&writer] {
                                                        QStringList drives;
                                                        writer.GetDrives(drives);
                                                        return drives.last();
                                                    },
                                                    [] { return 7056; },
                                                    [volumeId] {
                                                        return volumeId;
                                                    }});
        job->SetParallelJobs(jobs);
        // look keeps the highest count of rows decoding at once, and flags sharedTarget when two
        // running decodes name the same output file: files {x.mp3, x.mp3} make a set of 1 against
        // a list of 2.
        const auto look = [this] {
            const QList<int> rows = job->DecodingRows();
            mostAtOnce = std::max(mostAtOnce, int(rows.size()));
            const QStringList files = job->DecodingFiles();
            const std::set<QString> distinct(files.begin(), files.end());
            if (distinct.size() != std::size_t(files.size())) {
                sharedTarget = true;
            }
        };
        QObject::connect(
            job.get(), &BurnJob::statusChanged, job.get(),
            [this, look](const QString& text, bool bold) {
                // Each status is recorded with " [bold]" appended when bold, so the tests can
                // compare the whole sequence.
                statuses.append(text + (bold ? QStringLiteral(" [bold]") : QString()));
                look();
                const QList<int> rows = job->DecodingRows();
                if (text.startsWith(QLatin1String("Decoding - "))) {
                    // The status line names the lowest track still decoding.
                    EXPECT_FALSE(rows.isEmpty());
                    if (!rows.isEmpty()) {
                        EXPECT_EQ(text, QStringLiteral("Decoding - ") +
                                            tracks.CellText(rows.first(), TrackColumn::FileName));
                        EXPECT_EQ(tracks.SelectedRow(), rows.first());
                    }
                }
            });
        // The same check runs on progress and cell changes, so short overlaps of decodes are
        // sampled more often than status changes alone would allow.
        QObject::connect(job.get(), &BurnJob::currentProgressChanged, job.get(), look);
        QObject::connect(&tracks, &TracksModel::dataChanged, job.get(), look);
    }

    vantrel::test::ScopedProgramHome home;
    TracksModel tracks;
    ScriptedQuestions questions;
    vantrel::engines::TranscodeEngineFactory previousFactory;
    std::unique_ptr<vantrel::engines::TranscodeEngine> transcoder;
    std::unique_ptr<BurnJob> job;
    QString temp;
    QString sources;
    QStringList statuses;
    int enginesMade = 0;
    QList<vantrel::engines::TranscodeEngine*> extraEngines;
    // Most rows seen decoding at once; burnWith resets it before each run.
    int mostAtOnce = 0;
    bool sharedTarget = false;
};

TEST_F(ParallelBurnTest, FourTracksTwoAtOnceGiveTheSameDiscAsOneAtATime) {
    const QString wav =
        vantrel::test::makeTone(sources, QStringLiteral("first.wav"), 6, QStringLiteral("Wave"));
    const QString ogg = vantrel::test::makeTone(sources, QStringLiteral("second.ogg"), 2,
                                                QStringLiteral("Vorbis title"));
    const QString mp3 = vantrel::test::makeTone(sources, QStringLiteral("third.mp3"), 3);
    const QString wav2 = vantrel::test::makeTone(sources, QStringLiteral("fourth.wav"), 1);
    ASSERT_FALSE(wav.isEmpty() || ogg.isEmpty() || mp3.isEmpty() || wav2.isEmpty());
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));

    struct Result {
        QString image;
        QStringList rows;
    };
    // Each run clears the list and adds the same four rows, uses its own temp folder so decoded
    // files of the two runs never mix, and burns with a real disc writer.
    const auto burnWith = [&](int jobs, const QString& volumeId) {
        tracks.Clear();
        vantrel::test::addTrack(tracks, wav, true, kFormat);
        vantrel::test::addTrack(tracks, ogg, true, kCopyTags);
        vantrel::test::addTrack(tracks, mp3, true, kFormat);
        vantrel::test::addTrack(tracks, wav2, true, kFormat);
        useTempFolder(QStringLiteral("temp") + QString::number(jobs));
        const auto writer = vantrel::engines::createDiscWriterEngine();
        // The volume ID names the image, so each run gets its own.
        makeJob(*writer, jobs, volumeId);
        // Reset after makeJob and before Start, so only this run's overlap is measured.
        mostAtOnce = 0;
        QSignalSpy done(job.get(), &BurnJob::finished);
        job->Start();
        EXPECT_TRUE(waitUntil([&] { return done.count() == 1; }, 120000)) << job->StatusText();
        // The job is released here, while the local writer it refers to still exists.
        job.reset();
        Result result{images + QLatin1Char('/') + volumeId + QStringLiteral(".iso"), {}};
        // Each row is summarised as name, size, time, info and source file name joined by '|', so
        // the two runs compare equal only if they left the same cells.
        for (int row = 1; row <= tracks.Rows(); ++row) {
            result.rows.append(tracks.CellText(row, TrackColumn::FileName) + QLatin1Char('|') +
                               tracks.CellText(row, TrackColumn::Size) + QLatin1Char('|') +
                               tracks.CellText(row, TrackColumn::TimeLength) + QLatin1Char('|') +
                               tracks.CellText(row, TrackColumn::Info) + QLatin1Char('|') +
                               QFileInfo(tracks.CellText(row, TrackColumn::Location)).fileName());
        }
        return result;
    };

    const Result one = burnWith(1, QStringLiteral("ONE"));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(enginesMade, 0);
    const Result two = burnWith(2, QStringLiteral("TWO"));
    EXPECT_EQ(mostAtOnce, 2);
    // Two at once needs exactly one engine beyond the given transcoder; a second extra engine
    // would mean one was made per track.
    EXPECT_EQ(enginesMade, 1);

    EXPECT_EQ(one.rows, two.rows);
    const QStringList names = vantrel::test::isoNames(one.image);
    // Every name is the source name with .mp3 appended, even third.mp3, because all four rows are
    // marked for decoding.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("first.wav.mp3"), QStringLiteral("fourth.wav.mp3"),
                           QStringLiteral("second.ogg.mp3"), QStringLiteral("third.mp3.mp3")}));
    EXPECT_EQ(vantrel::test::isoNames(two.image), names);
    const QMap<QString, double> seconds{{QStringLiteral("first.wav.mp3"), 6},
                                        {QStringLiteral("second.ogg.mp3"), 2},
                                        {QStringLiteral("third.mp3.mp3"), 3},
                                        {QStringLiteral("fourth.wav.mp3"), 1}};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString a =
            vantrel::test::isoExtract(one.image, name, home.scratch(QStringLiteral("out1")));
        const QString b =
            vantrel::test::isoExtract(two.image, name, home.scratch(QStringLiteral("out2")));
        ASSERT_FALSE(a.isEmpty() || b.isEmpty());
        EXPECT_NEAR(vantrel::test::probeDuration(b), seconds.value(name), 0.1);
        EXPECT_EQ(vantrel::test::probeTag(b, QStringLiteral("title")),
                  vantrel::test::probeTag(a, QStringLiteral("title")));
        // The same encoder settings on the same audio: the same bytes.
        EXPECT_TRUE(contentOf(a) == contentOf(b));
    }
    // The ogg row uses kCopyTags, so its MP3 keeps the source's own title.
    EXPECT_EQ(vantrel::test::probeTag(
                  vantrel::test::isoExtract(two.image, QStringLiteral("second.ogg.mp3"),
                                            home.scratch(QStringLiteral("out3"))),
                  QStringLiteral("title")),
              QStringLiteral("Vorbis title"));
}

TEST_F(ParallelBurnTest, TrackThatFinishesFirstButLiesLaterWaitsForItsPlaceOnTheDisc) {
    const QString slow = vantrel::test::makeTone(sources, QStringLiteral("slow.wav"), 90);
    const QString quick = vantrel::test::makeTone(sources, QStringLiteral("quick.wav"), 1);
    ASSERT_FALSE(slow.isEmpty() || quick.isEmpty());
    vantrel::test::addTrack(tracks, slow, true, kFormat);
    vantrel::test::addTrack(tracks, quick, true, kFormat);
    RecordingWriter writer;
    makeJob(writer, 2);
    QList<int> shownPercent;
    QObject::connect(job.get(), &BurnJob::currentProgressChanged, job.get(),
                     [&shownPercent](int percent) { shownPercent.append(percent); });
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    // Directly after Start both rows are already decoding, because two jobs are allowed.
    EXPECT_EQ(job->DecodingRows(), (QList<int>{1, 2}));

    // The quick track's MP3 is recorded while the slow one still decodes.
    ASSERT_TRUE(waitUntil([&] { return !tracks.Decoded(2).isEmpty(); }));
    const QString quickMp3 = decodedFile(temp, QStringLiteral("quick.wav.mp3"));
    EXPECT_EQ(tracks.Decoded(2).file, quickMp3);
    EXPECT_EQ(tracks.CellText(2, TrackColumn::Location), quick);
    EXPECT_EQ(tracks.CellText(2, TrackColumn::FileName), QStringLiteral("quick.wav"));
    EXPECT_TRUE(tracks.Decoded(1).isEmpty());
    EXPECT_EQ(job->DecodingRows(), QList<int>{1});
    EXPECT_EQ(job->State(), BurnState::Decoding);
    EXPECT_EQ(job->StatusText(), QStringLiteral("Decoding - slow.wav"));
    EXPECT_EQ(tracks.SelectedRow(), 1);
    // Nothing is written until every track has finished decoding.
    EXPECT_EQ(writer.burns, 0);
    // The current bar never showed the quick track's end.
    EXPECT_FALSE(shownPercent.contains(100));

    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120000)) << job->StatusText();
    const QString slowMp3 = decodedFile(temp, QStringLiteral("slow.wav.mp3"));
    // The files are burned in row order, not in the order they finished, so the slow track comes
    // first.
    EXPECT_EQ(writer.burnedFiles, (QStringList{slowMp3, quickMp3}));
    EXPECT_NEAR(vantrel::test::probeDuration(slowMp3), 90.0, 0.2);
    EXPECT_NEAR(vantrel::test::probeDuration(quickMp3), 1.0, 0.1);
    // Only the two finished MP3s are left, with no hidden partial output.
    EXPECT_EQ(decodedFilesIn(temp),
              (QStringList{QStringLiteral("quick.wav.mp3"), QStringLiteral("slow.wav.mp3")}));
    EXPECT_FALSE(sharedTarget);
}

TEST_F(ParallelBurnTest, ErrorInOneTrackStopsTheOthersAndKeepsWhatFinished) {
    const QString quick = vantrel::test::makeTone(sources, QStringLiteral("quick.wav"), 1);
    // Still decoding when the cut track fails, however busy the machine is.
    const QString slow = vantrel::test::makeEndlessWav(sources, QStringLiteral("slow.wav"));
    const QString good = vantrel::test::makeTone(sources, QStringLiteral("cut.wav"), 2);
    const QString after = vantrel::test::makeTone(sources, QStringLiteral("after.wav"), 1);
    ASSERT_FALSE(quick.isEmpty() || slow.isEmpty() || good.isEmpty() || after.isEmpty());
    // The truncated copy goes into a subfolder because cut.wav already exists in sources, and the
    // row must keep that same file name.
    const QString cut = truncatedCopy(good, sources + QStringLiteral("/cut/cut.wav"));
    ASSERT_FALSE(cut.isEmpty());
    vantrel::test::addTrack(tracks, quick, true, kFormat);
    vantrel::test::addTrack(tracks, slow, true, kFormat);
    vantrel::test::addTrack(tracks, cut, true, kFormat);
    vantrel::test::addTrack(tracks, after, true, kFormat);
    RecordingWriter writer;
    makeJob(writer, 2);
    QList<int> decodingAtError;
    // Records which rows were still decoding at the moment the error status appears.
    QObject::connect(job.get(), &BurnJob::statusChanged, job.get(), [&](const QString& text) {
        if (text.startsWith(QLatin1String("Error: "))) {
            decodingAtError = job->DecodingRows();
        }
    });
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return !job->Running(); }, 120000));

    // The quick track finished, the cut one failed while the slow one ran.
    EXPECT_EQ(decodingAtError, QList<int>{2});
    EXPECT_TRUE(job->ErrorFlag());
    EXPECT_TRUE(job->StatusText().startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(job->StatusText().contains(QStringLiteral("cut.wav")));
    EXPECT_TRUE(job->StatusText().endsWith(QStringLiteral("(2)")));
    EXPECT_TRUE(job->StatusBold());
    EXPECT_EQ(job->State(), BurnState::Idle);
    // After the error nothing was written to the writer.
    EXPECT_EQ(writer.burns, 0);
    EXPECT_TRUE(writer.files.isEmpty());
    const QString quickMp3 = decodedFile(temp, QStringLiteral("quick.wav.mp3"));
    EXPECT_EQ(tracks.Decoded(1).file, quickMp3);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), quick);
    // All four rows, finished or not, show the same Info text and decode mark, 1.
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(tracks.CellText(row, TrackColumn::Info), QStringLiteral("1")) << row;
        EXPECT_EQ(tracks.DecodeMark(row), 1) << row;
    }
    for (int row = 2; row <= 4; ++row) {
        EXPECT_TRUE(tracks.Decoded(row).isEmpty()) << row;
    }
    EXPECT_EQ(tracks.CellText(2, TrackColumn::Location), slow);
    // Nothing of the stopped or the failed track is left in the temp folder.
    EXPECT_EQ(decodedFilesIn(temp), QStringList{QStringLiteral("quick.wav.mp3")});

    // With the file whole again, and the long one now a recording of a
    // length a test can wait for, the next Burn decodes the stopped track
    // from its start and leaves the finished one alone.
    ASSERT_TRUE(QFile::remove(cut));
    ASSERT_TRUE(QFile::copy(good, cut));
    ASSERT_TRUE(QFile::remove(slow));
    ASSERT_EQ(vantrel::test::makeTone(sources, QStringLiteral("slow.wav"), 20), slow);
    QList<int> firstPercents;
    QObject::connect(job.get(), &BurnJob::currentProgressChanged, job.get(),
                     [&firstPercents](int percent) { firstPercents.append(percent); });
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    // Row 1 already has its MP3, so the restart begins with rows 2 and 3.
    EXPECT_EQ(job->DecodingRows(), (QList<int>{2, 3}));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120000)) << job->StatusText();
    ASSERT_FALSE(firstPercents.isEmpty());
    // A first percentage below 50 shows the stopped track was decoded again from its start.
    EXPECT_LT(firstPercents.first(), 50);
    // The first run's MP3 for row 1 is burned unchanged, next to the three new files.
    EXPECT_EQ(writer.burnedFiles,
              (QStringList{quickMp3, decodedFile(temp, QStringLiteral("slow.wav.mp3")),
                           decodedFile(temp, QStringLiteral("cut.wav.mp3")),
                           decodedFile(temp, QStringLiteral("after.wav.mp3"))}));
    EXPECT_NEAR(vantrel::test::probeDuration(decodedFile(temp, QStringLiteral("slow.wav.mp3"))),
                20.0, 0.2);
    EXPECT_NEAR(vantrel::test::probeDuration(decodedFile(temp, QStringLiteral("cut.wav.mp3"))), 2.0,
                0.1);
}

TEST_F(ParallelBurnTest, TwoRowsOfOneFileNameNeverDecodeIntoOneFileAtOnce) {
    // Both sources are named track.wav in different folders, and the 20 s one keeps running while
    // the 3 s one decodes, so their output names would clash.
    const QString first =
        vantrel::test::makeTone(sources + QStringLiteral("/a"), QStringLiteral("track.wav"), 20);
    const QString second =
        vantrel::test::makeTone(sources + QStringLiteral("/b"), QStringLiteral("track.wav"), 3);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    vantrel::test::addTrack(tracks, first, true, kFormat);
    vantrel::test::addTrack(tracks, second, true, kFormat);
    RecordingWriter writer;
    makeJob(writer, 2);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120000)) << job->StatusText();
    EXPECT_FALSE(sharedTarget);
    EXPECT_FALSE(tracks.Decoded(1).isEmpty());
    EXPECT_FALSE(tracks.Decoded(2).isEmpty());
    // The two rows end with different files, and sharedTarget shows they never decoded into one at
    // the same moment.
    EXPECT_NE(tracks.Decoded(1).file, tracks.Decoded(2).file);
}

TEST_F(ParallelBurnTest, SettingsAFormatTextLeavesOutComeFromTheTrackStartedBefore) {
    const QString a = vantrel::test::makeTone(sources, QStringLiteral("a.wav"), 20);
    const QString b = vantrel::test::makeTone(sources, QStringLiteral("b.wav"), 1);
    ASSERT_FALSE(a.isEmpty() || b.isEmpty());
    vantrel::test::addTrack(tracks, a, true,
                            QStringLiteral("False\r\nTrue\r\n256\r\n3\r\n160\r\n"));
    // The second row has an empty format text.
    vantrel::test::addTrack(tracks, b, true, QString());
    RecordingWriter writer;
    makeJob(writer, 2);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    // The second track runs on an engine of its own, with the first one's
    // MP3 settings, as one engine doing both in turn would have it.
    ASSERT_EQ(extraEngines.size(), 1);
    const vantrel::engines::TranscodeEngine& second = *extraEngines.first();
    EXPECT_EQ(job->DecodingRows(), (QList<int>{1, 2}));
    // The empty format leaves the second engine with the settings that the first track's format
    // text gave.
    EXPECT_TRUE(second.Mp3Vbr);
    EXPECT_EQ(second.Mp3MaxVbrBitrate, 256);
    EXPECT_EQ(second.Mp3Quality, 3);
    EXPECT_EQ(second.Mp3Bitrate, 160);
    EXPECT_TRUE(second.CopySourceTags);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120000)) << job->StatusText();
}

TEST_F(ParallelBurnTest, OneJobAtATimeRunsAsAChain) {
    const QString a = vantrel::test::makeTone(sources, QStringLiteral("a.wav"), 2);
    const QString b = vantrel::test::makeTone(sources, QStringLiteral("b.mp3"), 1);
    const QString c = vantrel::test::makeTone(sources, QStringLiteral("c.wav"), 1);
    ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty());
    vantrel::test::addTrack(tracks, a, true, kFormat);
    // b.mp3 is not marked for decoding, so it gets a scan status but no decoding status, and it is
    // burned from its source path.
    vantrel::test::addTrack(tracks, b, false, kFormat);
    vantrel::test::addTrack(tracks, c, true, kFormat);
    RecordingWriter writer;
    makeJob(writer, 1);
    QList<int> totals;
    QObject::connect(job.get(), &BurnJob::totalProgressChanged, job.get(),
                     [&totals](int value) { totals.append(value); });
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(statuses,
              (QStringList{
                  QString(), QStringLiteral("Scan files to decode:a.wav"),
                  QStringLiteral("Decoding - a.wav"), QStringLiteral("Scan files to decode:b.mp3"),
                  QStringLiteral("Scan files to decode:c.wav"), QStringLiteral("Decoding - c.wav"),
                  QStringLiteral("Preparing to Burn..."), QStringLiteral("Burning"),
                  QStringLiteral("Closing session"), QStringLiteral("Finished")}));
    // One step each for the start and the three rows, 0 to 3, then the values that follow during
    // burning.
    EXPECT_EQ(totals, (QList<int>{0, 1, 2, 3, 100, 150, 200}));
    EXPECT_EQ(mostAtOnce, 1);
    // With one job at a time the given transcoder handles every row, so no further engine is made.
    EXPECT_EQ(enginesMade, 0);
    EXPECT_EQ(writer.burnedFiles, (QStringList{decodedFile(temp, QStringLiteral("a.wav.mp3")), b,
                                               decodedFile(temp, QStringLiteral("c.wav.mp3"))}));
}

TEST(ParallelJobCountTest, ASettingAboveZeroWinsElseOnePerUsableCore) {
    // nproc counts the cores this process may run on, as the job does.
    QByteArray out;
    // nproc has to exit with 0, and its trimmed output is read as the number of cores.
    ASSERT_EQ(vantrel::test::runProgram(QStringLiteral("nproc"), {}, &out), 0);
    const int cores = out.trimmed().toInt();
    ASSERT_GT(cores, 0);
    struct Case {
        int setting;
        int expected;
    };
    // A setting of 0 or below falls back to the core count; a positive one is used as given, so 64
    // stays 64, while 65 and above are clamped to kMaxParallelJobs.
    const Case cases[] = {{0, cores},
                          {-3, cores},
                          {1, 1},
                          {3, 3},
                          {64, 64},
                          {65, vantrel::burn::kMaxParallelJobs},
                          {1 << 16, vantrel::burn::kMaxParallelJobs}};
    for (const Case& c : cases) {
        EXPECT_EQ(vantrel::burn::ParallelJobCount(c.setting), c.expected) << c.setting;
    }
}

} // namespace
