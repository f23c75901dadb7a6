// The burn job without its window: the chain of steps, the questions, the
// writer's events and the texts they show.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "AudioFixtures.h"
#include "burnjob/BurnJob.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/DiscProfiles.h"
#include "settings/ProgramOptions.h"
#include "settings/TempFolder.h"
#include "tracks/Functions.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using vantrel::burn::BurnChoices;
using vantrel::burn::BurnJob;
using vantrel::burn::BurnState;
using vantrel::burn::kCapacityMargin;
using vantrel::test::RecordingWriter;
using vantrel::test::ScriptedQuestions;
using vantrel::tracks::TrackColumn;
using vantrel::tracks::TracksModel;

namespace {

// Fixture that builds one BurnJob per test over a real transcode engine and test doubles for the
// writer and the questions. Members are destroyed in reverse order of declaration, so `home` and
// its scratch folders outlive every other member. The job is built over tracks, writer, questions
// and the engine.
class BurnJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ProgramOptions is process-wide, so each test first resets it to defaults and then points
        // TempDir at its own scratch folder. TempDir keeps a trailing '/', and the test that needs
        // the bare folder passes it through QDir::cleanPath.
        vantrel::settings::ProgramOptions = {};
        vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp")) + '/';
        transcoder = vantrel::engines::createTranscodeEngine();
        // Each choice is a callable: the first drive the writer offers, the speed 7056 that the
        // writer is expected to receive unchanged, the volume label "MY_DISC", a fourth entry left
        // empty, and the profile. The profile is read from the member each time it is called, so a
        // test can switch `profile` between Starts without rebuilding the job.
        job = std::make_unique<BurnJob>(tracks, *transcoder, writer, questions,
                                        BurnChoices{[this] { return writer.drives.first(); },
                                                    [] { return 7056; },
                                                    [] { return QStringLiteral("MY_DISC"); },
                                                    {},
                                                    [this] {
                                                        return profile;
                                                    }});
        // Every status the job emits is recorded in order, with bold ones suffixed " [bold]", so a
        // test can compare the whole sequence. The job is the context object, so the connection
        // ends with it.
        QObject::connect(job.get(), &BurnJob::statusChanged, job.get(),
                         [this](const QString& text, bool bold) {
                             statuses.append(text + (bold ? QStringLiteral(" [bold]") : QString()));
                         });
    }
    // The job is cancelled and awaited before it is destroyed, so a job still decoding or writing
    // is never destroyed mid-run; the hanging-writer test relies on this. It is reset before the
    // engine is shut down because it was built over that engine.
    void TearDown() override {
        job->Cancel();
        // Allows up to 20 seconds, the same allowance the temp-folder test gives its own cancel.
        vantrel::test::waitUntil([this] { return !job->Running(); }, 20000);
        job.reset();
        transcoder->Shutdown();
    }

    // A file of `bytes` bytes that the job writes as it is.
    QString plainTrack(const QString& name, qint64 bytes) {
        const QString path = home.scratch() + '/' + name;
        // QByteArray takes an int size, so `bytes` must fit in an int; the tests pass at most
        // 5000.
        vantrel::test::writeFile(path, QByteArray(static_cast<int>(bytes), 'x'));
        // false marks the row as one not to decode, so the job burns `path` directly under its own
        // name.
        vantrel::test::addTrack(tracks, path, false);
        return path;
    }

    vantrel::test::ScopedProgramHome home;
    TracksModel tracks;
    RecordingWriter writer;
    ScriptedQuestions questions;
    std::unique_ptr<vantrel::engines::TranscodeEngine> transcoder;
    std::unique_ptr<BurnJob> job;
    // Starts as the computer profile; the tests that depend on the profile switch it to carProfile
    // before Start.
    vantrel::settings::DiscProfile profile = vantrel::settings::computerProfile();
    QStringList statuses;
};

// Two rows not to decode go through the whole chain with no question asked. TotalBytes is the sum
// of the two sizes, 1000 + 2000 = 3000.
TEST_F(BurnJobTest, NoTrackToDecodeWritesTheSourceFilesThemselves) {
    const QString a = plainTrack(QStringLiteral("a.mp3"), 1000);
    const QString b = plainTrack(QStringLiteral("b.mp3"), 2000);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));

    // The job selects the drive returned by the first choice, whose name the test writer gives as
    // "F: Recording writer"; its letter F reaches the burn call.
    EXPECT_EQ(writer.selected, QStringLiteral("F: Recording writer"));
    // Files are handed over in row order under their own paths, since nothing was decoded.
    EXPECT_EQ(writer.burnedFiles, (QStringList{a, b}));
    // The volume label from the third choice leads the identifiers the writer received.
    EXPECT_EQ(writer.burnedIds, QStringLiteral("MY_DISC|CDFS|Vantrel|Vantrel|false"));
    EXPECT_EQ(writer.burnLetter, QChar(u'F'));
    EXPECT_EQ(writer.burnSpeed, 7056);
    EXPECT_EQ(job->TotalBytes(), 3000);
    EXPECT_EQ(job->State(), BurnState::Done);
    EXPECT_FALSE(job->ErrorFlag());
    // The first status is empty, and each scanned row gets its own "Scan files to decode:" line
    // with its file name. On success no status carries " [bold]".
    EXPECT_EQ(statuses,
              (QStringList{QStringLiteral(""), QStringLiteral("Scan files to decode:a.mp3"),
                           QStringLiteral("Scan files to decode:b.mp3"),
                           QStringLiteral("Preparing to Burn..."), QStringLiteral("Burning"),
                           QStringLiteral("Closing session"), QStringLiteral("Finished")}));
    EXPECT_TRUE(questions.asked.isEmpty());
}

// Two runs of the blank-disc check. A cancelled question stops before any burn, and a confirmed
// one makes the job look at the drive again.
TEST_F(BurnJobTest, CancelledBlankDiscPromptEndsTheJobAndOkTestsAgain) {
    plainTrack(QStringLiteral("a.mp3"), 1000);
    // The writer reports no blank disc once, and the scripted answer to the question is cancel.
    writer.blankAnswers = {false};
    questions.blankAnswers = {false};
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !job->Running(); }));
    // A cancel leaves the job Idle rather than Done, with the prompt shown bold as its last
    // status.
    EXPECT_EQ(job->State(), BurnState::Idle);
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("blank F")});
    EXPECT_EQ(job->StatusText(), QStringLiteral("Insert a blank CD to drive F:"));
    EXPECT_TRUE(job->StatusBold());
    EXPECT_EQ(writer.burns, 0);

    // The disc goes in after the second question.
    questions.asked.clear();
    // The writer finds no blank disc on the first two checks and one on the third. Each failure
    // asks once and both answers are OK, so two questions are asked and one burn follows.
    writer.blankAnswers = {false, false, true};
    questions.blankAnswers = {true, true};
    // This spy is created after the first run, so `finished` counts the second run only.
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(questions.asked.size(), 2);
    EXPECT_EQ(writer.burns, 1);
}

// Checks that the file bytes plus kCapacityMargin must fit in the free space, capacity minus used.
// Each disc size is tested at the exact edge and one byte short.
TEST_F(BurnJobTest, CapacityQuestionKeepsItsMargin) {
    plainTrack(QStringLiteral("a.mp3"), 5000);
    struct Case {
        qint64 capacity;
        qint64 used;
        bool answer;
        bool asked;
        bool written;
    };
    // A DVD: more bytes than 32 bits can count, which must not wrap.
    const qint64 dvd = Q_INT64_C(8547991552);
    // With capacity 5000 + margin and nothing used, the files fit exactly, so nothing is asked.
    // One byte less asks "oversize", and the answer decides whether the burn goes on. On the DVD,
    // used = dvd − 5000 − margin + 1 leaves 5000 + margin − 1 free, again one byte short.
    const Case cases[] = {
        {5000 + kCapacityMargin, 0, false, false, true},
        {5000 + kCapacityMargin - 1, 0, false, true, false},
        {5000 + kCapacityMargin - 1, 0, true, true, true},
        {dvd, 0, false, false, true},
        {dvd, dvd - 5000 - kCapacityMargin + 1, false, true, false},
    };
    // The same job is started once per case. Counters, recorded calls, questions and statuses are
    // cleared first so each case sees only its own run.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " used " << c.used);
        writer.capacity = c.capacity;
        writer.used = c.used;
        writer.burns = 0;
        writer.calls.clear();
        questions.asked.clear();
        questions.oversizeAnswer = c.answer;
        statuses.clear();
        job->Start();
        vantrel::test::waitUntil([&] { return !job->Running(); });
        EXPECT_EQ(questions.asked.contains(QStringLiteral("oversize")), c.asked);
        EXPECT_EQ(writer.burns, c.written ? 1 : 0);
        // A refused oversize question leaves the writer's file list empty, the job Idle and a bold
        // prompt to remove tracks.
        if (!c.written) {
            EXPECT_EQ(job->StatusText(), QStringLiteral("Remove some tracks then try again..."));
            EXPECT_TRUE(job->StatusBold());
            EXPECT_TRUE(writer.files.isEmpty());
            EXPECT_EQ(job->State(), BurnState::Idle);
        }
    }
}

// A capacity of -1 makes the job ask "not ready" once. It then takes each added file off the
// writer's list, one RemoveFile call per track, before stopping.
TEST_F(BurnJobTest, DriveNotReadyTakesEveryFileOffTheList) {
    const QString a = plainTrack(QStringLiteral("a.mp3"), 1000);
    const QString b = plainTrack(QStringLiteral("b.mp3"), 1000);
    writer.capacity = -1;
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !job->Running(); }));
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("not ready")});
    EXPECT_EQ(writer.burns, 0);
    EXPECT_TRUE(writer.files.isEmpty());
    EXPECT_TRUE(writer.calls.contains(QStringLiteral("RemoveFile ") + a));
    EXPECT_TRUE(writer.calls.contains(QStringLiteral("RemoveFile ") + b));
    EXPECT_EQ(job->State(), BurnState::Idle);
}

// Each case pairs an error number from the writer with the exact status text the job is expected
// to show. The Error outcome is set once, outside the loop, because it is the same for every case.
TEST_F(BurnJobTest, WriterErrorsShowTheirTexts) {
    plainTrack(QStringLiteral("a.mp3"), 1000);
    struct Case {
        int number;
        QString text;
    };
    const Case cases[] = {
        {6, QStringLiteral("Insert an empty media to drive F: Recording writer")},
        {7, QStringLiteral("Ready.")},
        {8, QStringLiteral("Error: Recorded failure(8)")},
    };
    writer.outcome = RecordingWriter::Outcome::Error;
    for (const Case& c : cases) {
        writer.errorNumber = c.number;
        // A new spy per case, so a count of one means this case's error only.
        QSignalSpy failed(job.get(), &BurnJob::writerFailed);
        job->Start();
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return failed.count() == 1; }));
        EXPECT_EQ(job->StatusText(), c.text);
        // The error flag stays set and the job returns to Idle, so the next case can Start again
        // on the same job.
        EXPECT_TRUE(job->ErrorFlag());
        EXPECT_EQ(job->State(), BurnState::Idle);
    }
}

// A drive that is slow to answer: the four media questions are asked once
// each, and the job's thread goes on handling events (a window would paint)
// while each of them waits.
TEST_F(BurnJobTest, MediaQuestionsLeaveTheEventLoopRunning) {
    const QString track = plainTrack(QStringLiteral("a.mp3"), 1000);
    // A separate writer and job are built here; slowJob is destroyed at the end of the test body,
    // before the fixture's TearDown runs.
    vantrel::test::SlowMediaWriter slow;
    // Only three choices are given; the remaining members of BurnChoices are value-initialized.
    BurnJob slowJob(tracks, *transcoder, slow, questions,
                    BurnChoices{[&slow] { return slow.drives.first(); }, [] { return 7056; },
                                [] {
                                    return QStringLiteral("MY_DISC");
                                }});
    // A 10 ms timer on the test's thread counts handled events. questionsThatSawEvents must equal
    // the question count, so each of the four waits must have let the timer fire.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&slow] { ++slow.eventsHandled; });
    ticker.start(10);
    QSignalSpy finished(&slowJob, &BurnJob::finished);
    slowJob.Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(slow.questions.load(), 4); // blank, writable, capacity, used space
    EXPECT_EQ(slow.questionsThatSawEvents.load(), 4);
    EXPECT_EQ(slow.burns, 1);
}

// The writer reports an error and then completion. The late completion must not turn the failed
// job into a finished one.
TEST_F(BurnJobTest, DoneAfterAWriterErrorIsIgnored) {
    plainTrack(QStringLiteral("a.mp3"), 1000);
    writer.outcome = RecordingWriter::Outcome::ErrorThenDone;
    QSignalSpy failed(job.get(), &BurnJob::writerFailed);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return failed.count() == 1; }));
    // One more pass of the event loop lets a queued completion be delivered before the counts are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(job->State(), BurnState::Idle);
    EXPECT_EQ(job->StatusText(), QStringLiteral("Error: Recorded failure(8)"));
    EXPECT_FALSE(statuses.contains(QStringLiteral("Finished")));
}

TEST_F(BurnJobTest, FormatTextReachesTheEngine) {
    const QString wav = vantrel::test::makeTone(home.scratch(), QStringLiteral("t.wav"), 1);
    ASSERT_FALSE(wav.isEmpty());
    // The format text holds CRLF-terminated fields in the order copyTags, vbr, maxVbr, quality,
    // bitrate, as the cases show. Each case lists the engine values expected after Start.
    struct Case {
        QString format;
        bool copyTags;
        bool vbr;
        int maxVbr;
        int quality;
        int bitrate;
    };
    // Before each case the engine holds copy off, VBR on, 96 / 7 / 64.
    const Case cases[] = {
        {QStringLiteral("False\r\nTrue\r\n256\r\n3\r\n160\r\n"), false, true, 256, 3, 160},
        {QStringLiteral("True\r\ntrue\r\n320\r\n0\r\n192\r\n"), true, false, 320, 0, 192},
        // Nothing given: tags are copied, the rest stays as the engine had it.
        {QString(), true, true, 96, 7, 64},
        {QStringLiteral("false\r\nTrue\r\n\r\nx\r\n"), false, true, 96, 7, 64},
    };
    // "False/True/256/3/160" turns copying off, turns VBR on and sets 256, 3 and 160. With
    // "True/true/…", lowercase true is expected to leave VBR off. An empty format copies tags and
    // changes nothing else. In the last case, an empty field and "x" keep 96 and 7, and the
    // missing fifth field keeps 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        tracks.Clear();
        // The list is cleared and rebuilt per case; the row addTrack returns must become the
        // selected row.
        const int row = vantrel::test::addTrack(tracks, wav, true, c.format);
        // The same engine object serves every case, and fields the format does not give keep their
        // earlier values, so each field is reset by hand.
        transcoder->CopySourceTags = false;
        transcoder->Mp3Vbr = true;
        transcoder->Mp3MaxVbrBitrate = 96;
        transcoder->Mp3Quality = 7;
        transcoder->Mp3Bitrate = 64;
        transcoder->TagTitle.clear();
        transcoder->TagTrack.clear();
        QSignalSpy ended(transcoder.get(), &vantrel::engines::TranscodeEngine::ConvertStopped);
        QSignalSpy done(transcoder.get(), &vantrel::engines::TranscodeEngine::ConvertDone);
        QSignalSpy error(transcoder.get(), &vantrel::engines::TranscodeEngine::ConvertError);
        // The checks below run as soon as Start returns, with no event loop turn in between. So
        // Start itself must configure the engine, select the row and set the "Decoding - " status.
        job->Start();
        EXPECT_EQ(transcoder->OutputFormat, 2);
        EXPECT_EQ(transcoder->InputFile, wav);
        // The decoded output is expected to be named t.wav.mp3 inside a job folder under TempDir.
        EXPECT_EQ(vantrel::test::inJobFolder(transcoder->OutputFile,
                                             vantrel::settings::ProgramOptions.TempDir,
                                             QStringLiteral("t.wav.mp3")),
                  transcoder->OutputFile);
        EXPECT_EQ(transcoder->CopySourceTags, c.copyTags);
        // When tags are not copied, the title and track number come from the row instead; when
        // they are copied, both stay empty.
        EXPECT_EQ(transcoder->TagTitle, c.copyTags ? QString() : QStringLiteral("Row title t.wav"));
        EXPECT_EQ(transcoder->TagTrack, c.copyTags ? QString() : QStringLiteral("1"));
        EXPECT_EQ(transcoder->Mp3Vbr, c.vbr);
        EXPECT_EQ(transcoder->Mp3MaxVbrBitrate, c.maxVbr);
        EXPECT_EQ(transcoder->Mp3Quality, c.quality);
        EXPECT_EQ(transcoder->Mp3Bitrate, c.bitrate);
        EXPECT_EQ(tracks.SelectedRow(), row);
        EXPECT_EQ(job->StatusText(), QStringLiteral("Decoding - t.wav"));
        // Waits for the conversion to end in any of its three ways, then for the job, so the next
        // case never starts over a running one.
        vantrel::test::waitUntil([&] { return ended.count() + done.count() + error.count() > 0; });
        vantrel::test::waitUntil([&] { return !job->Running(); });
    }
}

// The track keeps its source, name, flag and mark; the MP3 is recorded
// beside them, and the next burn writes it again without decoding.
TEST_F(BurnJobTest, DecodedTrackKeepsItsSourceAndRecordsItsMp3) {
    const QString wav = vantrel::test::makeTone(home.scratch(), QStringLiteral("song.wav"), 2.2);
    ASSERT_FALSE(wav.isEmpty());
    vantrel::test::addTrack(tracks, wav, true);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));
    // Rows are numbered from 1; Decoded(1) is the first row's decoded record.
    const QString mp3 = tracks.Decoded(1).file;
    EXPECT_EQ(vantrel::test::inJobFolder(mp3, vantrel::settings::ProgramOptions.TempDir,
                                         QStringLiteral("song.wav.mp3")),
              mp3);
    // The row's own cells still point at the WAV; only the decoded record names the MP3.
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), wav);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::FileName), QStringLiteral("song.wav"));
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Info), QStringLiteral("1"));
    EXPECT_EQ(tracks.DecodeMark(1), 1);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_FILE_AS_SOURCE), wav);
    EXPECT_EQ(writer.burnedFiles, QStringList{mp3});
    EXPECT_NEAR(vantrel::test::probeDuration(mp3), 2.2, 0.1);
    // The title tag is expected to be the row's title, not one taken from the WAV.
    EXPECT_EQ(vantrel::test::probeTag(mp3, QStringLiteral("title")),
              QStringLiteral("Row title song.wav"));

    // Unchanged, the MP3 is burnt again as it is; a changed format makes it anew.
    int decodings = 0;
    // Counts Decoding phase reports, which tells a reused MP3 from a newly made one.
    QObject::connect(job.get(), &BurnJob::phaseChanged, job.get(),
                     [&decodings](const vantrel::burn::PhaseReport& report) {
                         decodings += report.phase == vantrel::burn::Phase::Decoding ? 1 : 0;
                     });
    writer.burnedFiles.clear();
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(writer.burnedFiles, QStringList{mp3});
    // With no Decoding phase, the recorded MP3 was burnt as it is.
    EXPECT_EQ(decodings, 0);
    // A changed format makes the recorded MP3 stale, so the third run decodes once.
    tracks.SetCell(1, TrackColumn::COL_FORMAT,
                   QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n96\r\n"));
    writer.burnedFiles.clear();
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 3; }));
    EXPECT_EQ(decodings, 1);
    // A new run decodes into a folder of its own.
    const QString remade = tracks.Decoded(1).file;
    EXPECT_NE(remade, mp3);
    // Joined with spaces, the list equals `remade` only if it holds exactly that one file.
    EXPECT_EQ(writer.burnedFiles.join(' ').toStdString(), remade.toStdString());
    EXPECT_NEAR(vantrel::test::probeDuration(remade), 2.2, 0.1);
}

// An earlier MP3 is only the track's MP3 while it was made the way this burn
// would make it: the disc's profile (its sample rate) and the levelling gain
// count as much as the track's own format.
TEST_F(BurnJobTest, AnEarlierMp3IsReusedOnlyWhileProfileAndGainAreTheSame) {
    // A 48 kHz tone, so an MP3 made for the computer profile keeps 48000 while one for the car
    // profile has 44100.
    const QString wav =
        vantrel::test::makeTone(home.scratch() + QStringLiteral("/song.wav"), 2.5, 48000);
    ASSERT_FALSE(wav.isEmpty());
    vantrel::test::addTrack(tracks, wav, true);
    int decodings = 0;
    QObject::connect(job.get(), &BurnJob::phaseChanged, job.get(),
                     [&decodings](const vantrel::burn::PhaseReport& report) {
                         decodings += report.phase == vantrel::burn::Phase::Decoding ? 1 : 0;
                     });
    QSignalSpy finished(job.get(), &BurnJob::finished);
    using vantrel::engines::LoudnessMode;
    // Each step sets the profile and levelling, runs one burn, and gives the expected decode count
    // and the sample rate of the resulting MP3.
    struct Step {
        const char* what;
        bool car;
        LoudnessMode loudness;
        double target;
        int decoded;
        int rate;
        // Not decoded, and not the last burn's MP3 either: the conversion
        // cache still holds the one made at this earlier step (from 0).
        int cachedFrom = -1;
    };
    // The first burn decodes and the repeat reuses it. Switching to the car profile changes the
    // rate to 44100, so it decodes, and its repeat reuses that. Levelling at -20 decodes and its
    // repeat reuses it; -14 decodes again. Turning levelling off matches the first car step's
    // settings, so that step's MP3 (made[2]) is burnt with no decode.
    const Step steps[] = {
        {"first burn, computer", false, LoudnessMode::Off, -16.0, 1, 48000},
        {"again, nothing changed", false, LoudnessMode::Off, -16.0, 0, 48000},
        {"car players want 44.1 kHz", true, LoudnessMode::Off, -16.0, 1, 44100},
        {"again for the car", true, LoudnessMode::Off, -16.0, 0, 44100},
        {"levelled to -20 LUFS", true, LoudnessMode::Track, -20.0, 1, 44100},
        {"the same gain again", true, LoudnessMode::Track, -20.0, 0, 44100},
        {"another target", true, LoudnessMode::Track, -14.0, 1, 44100},
        {"levelling off again", true, LoudnessMode::Off, -16.0, 0, 44100, 2},
    };
    // `earlier` holds the previous step's MP3, and `made` holds every step's, indexed as the steps
    // are.
    QString earlier;
    QStringList made;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        profile = step.car ? vantrel::settings::carProfile() : vantrel::settings::computerProfile();
        // Levelling is set on the job directly; the profile reaches it through the fifth choice at
        // Start.
        job->SetLoudness(step.loudness, step.target);
        decodings = 0;
        writer.burnedFiles.clear();
        const int before = finished.count();
        job->Start();
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == before + 1; }))
            << job->StatusText().toStdString();
        EXPECT_EQ(decodings, step.decoded);
        const QString mp3 = tracks.Decoded(1).file;
        // A cached step must burn the MP3 of the step it names. Otherwise the MP3 changes exactly
        // when a decode happened.
        if (step.cachedFrom >= 0) {
            EXPECT_EQ(mp3, made.value(step.cachedFrom));
        } else {
            EXPECT_EQ(mp3 == earlier, step.decoded == 0);
        }
        earlier = mp3;
        made << mp3;
        // The car disc also holds its playlist.
        ASSERT_FALSE(writer.burnedFiles.isEmpty());
        EXPECT_EQ(writer.burnedFiles.first().toStdString(), mp3.toStdString());
        // The sample rate read back from the file shows which profile the MP3 was made for.
        EXPECT_EQ(vantrel::test::ffprobe(mp3).sampleRate, step.rate);
    }
}

// A decoded track carries its source's cover, unless the disc's players
// cannot take a picture that large (the car profile: 500 pixels each way).
TEST_F(BurnJobTest, ACoverLargerThanTheProfileTakesIsLeftOutOfTheDecodedMp3) {
    const QString folder = home.scratch();
    const QString wav = vantrel::test::makeTone(folder + QStringLiteral("/tone.wav"), 1.5);
    ASSERT_FALSE(wav.isEmpty());
    struct Case {
        const char* name;
        int pixels;
        bool car;
        bool keptCover;
    };
    // An 800-pixel cover is kept for computers but dropped for the car; a 300-pixel cover is kept
    // for the car too.
    const Case cases[] = {
        {"large", 800, false, true},
        {"large", 800, true, false},
        {"small", 300, true, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.name) + (item.car ? " for the car" : " for computers"));
        // A square red PNG of the case's size, a single frame.
        const QString cover = folder + QStringLiteral("/%1.png").arg(item.pixels);
        ASSERT_TRUE(vantrel::test::runFfmpeg(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("color=c=red:s=%1x%1").arg(item.pixels), QStringLiteral("-frames:v"),
             QStringLiteral("1"), cover}));
        // The source name includes the case name and the profile flag, so the two 800-pixel cases
        // write different files.
        const QString source =
            folder + QStringLiteral("/%1-%2.mp3").arg(QLatin1String(item.name)).arg(item.car);
        // Embeds the PNG in the MP3 as an attached picture with ID3v2.3 tags, giving the source a
        // cover for the job to carry over or drop.
        ASSERT_TRUE(vantrel::test::runFfmpeg(
            {QStringLiteral("-i"), wav, QStringLiteral("-i"), cover, QStringLiteral("-map"),
             QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
             QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-c:v"),
             QStringLiteral("png"), QStringLiteral("-id3v2_version"), QStringLiteral("3"),
             QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), source}));
        // Rows are numbered from 1, so removing row 1 until none remain clears the previous case's
        // track.
        while (tracks.Rows() > 0) {
            tracks.RemoveRow(1);
        }
        vantrel::test::addTrack(tracks, source, true);
        profile = item.car ? vantrel::settings::carProfile() : vantrel::settings::computerProfile();
        // A new spy per case, so a count of one belongs to this case's burn.
        QSignalSpy finished(job.get(), &BurnJob::finished);
        job->Start();
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }))
            << job->StatusText().toStdString();
        QByteArray pictures;
        // ffprobe prints the codec of each video stream. An attached picture shows up as png, so
        // empty output means the cover was left out.
        ASSERT_EQ(vantrel::test::runProgram(
                      QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"),
                       QStringLiteral("-select_streams"), QStringLiteral("v"),
                       QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"),
                       QStringLiteral("-of"), QStringLiteral("csv=p=0"), tracks.Decoded(1).file},
                      &pictures),
                  0);
        EXPECT_EQ(pictures.trimmed(), item.keptCover ? QByteArray("png") : QByteArray());
    }
}

// The program starting or ending with "erase temp files" on while a burn
// writes (the terminal's, or another job) must leave the decoded files that
// are still to reach the disc; once the job has ended, the folder is emptied.
TEST_F(BurnJobTest, TempFolderIsNotEmptiedUnderARunningJob) {
    // Here TempDir is the default temp folder, the same folder eraseTempFolder is called on below.
    const QString temp = vantrel::settings::defaultTempFolder();
    vantrel::settings::ProgramOptions.TempDir = temp;
    const QString wav = vantrel::test::makeTone(home.scratch(), QStringLiteral("song.wav"), 1);
    ASSERT_FALSE(wav.isEmpty());
    vantrel::test::addTrack(tracks, wav, true);
    // With Hang the writer never finishes, so the job stays in Writing until it is cancelled.
    writer.outcome = RecordingWriter::Outcome::Hang;
    job->Start();
    // The 60-second allowance covers the decode that has to finish before Writing begins.
    ASSERT_TRUE(
        vantrel::test::waitUntil([&] { return job->State() == BurnState::Writing; }, 60000));
    const QString mp3 = tracks.Decoded(1).file;
    ASSERT_EQ(vantrel::test::inJobFolder(mp3, temp, QStringLiteral("song.wav.mp3")), mp3);
    ASSERT_TRUE(QFileInfo::exists(mp3));
    // While the job runs, erasing reports false and leaves the decoded file in place.
    EXPECT_FALSE(vantrel::settings::eraseTempFolder(temp));
    EXPECT_TRUE(QFileInfo::exists(mp3));

    job->Cancel();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !job->Running(); }, 20000));
    // Once the job has ended, erasing succeeds and removes both the MP3 and its job folder.
    EXPECT_TRUE(vantrel::settings::eraseTempFolder(temp));
    EXPECT_FALSE(QFileInfo::exists(mp3));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(mp3).path())) << "the job's folder stays behind";
}

TEST_F(BurnJobTest, ConversionErrorStopsTheChain) {
    // Plain text under a .wav name, so the conversion fails.
    const QString missing = home.scratch() + QStringLiteral("/gone.wav");
    vantrel::test::writeFile(missing, "not audio at all");
    vantrel::test::addTrack(tracks, missing, true);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !job->Running(); }));
    EXPECT_TRUE(job->ErrorFlag());
    // The failure text has the same "Error: …)" shape as the writer's "Error: Recorded
    // failure(8)".
    EXPECT_TRUE(job->StatusText().startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(job->StatusText().endsWith(QStringLiteral(")")));
    EXPECT_TRUE(job->StatusBold());
    EXPECT_EQ(writer.burns, 0);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Info), QStringLiteral("1"));
}

// a/track.wav and b/track.wav both decode to "track.wav.mp3" by name: the
// second must get a file of its own, or the disc holds the second twice.
TEST_F(BurnJobTest, TwoTracksOfOneNameDecodeToTwoFiles) {
    // Two sources with the same name but different lengths and titles, so each decoded file can be
    // told apart by its duration and title tag.
    const QString first = vantrel::test::makeTone(
        home.scratch(QStringLiteral("a")), QStringLiteral("track.wav"), 2, QStringLiteral("First"));
    const QString second =
        vantrel::test::makeTone(home.scratch(QStringLiteral("b")), QStringLiteral("track.wav"), 1,
                                QStringLiteral("Second"));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    // The first field is True, so each WAV's own title is copied into its MP3.
    const QString copyTags = QStringLiteral("True\r\nFalse\r\n320\r\n4\r\n128\r\n");
    vantrel::test::addTrack(tracks, first, true, copyTags);
    vantrel::test::addTrack(tracks, second, true, copyTags);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));

    const QString temp = vantrel::settings::ProgramOptions.TempDir;
    ASSERT_EQ(writer.burnedFiles.size(), 2);
    const QString one = writer.burnedFiles[0];
    const QString two = writer.burnedFiles[1];
    // The first file keeps the plain name; the second gets " (2)" before ".mp3" in the same job
    // folder.
    EXPECT_EQ(vantrel::test::inJobFolder(one, temp, QStringLiteral("track.wav.mp3")), one);
    EXPECT_EQ(vantrel::test::inJobFolder(two, temp, QStringLiteral("track.wav (2).mp3")), two);
    EXPECT_EQ(QFileInfo(one).path(), QFileInfo(two).path());
    EXPECT_EQ(tracks.Decoded(2).file, two);
    EXPECT_EQ(tracks.CellText(2, TrackColumn::Location), second);
    EXPECT_NEAR(vantrel::test::probeDuration(one), 2.0, 0.1);
    EXPECT_EQ(vantrel::test::probeTag(one, QStringLiteral("title")), QStringLiteral("First"));
    EXPECT_NEAR(vantrel::test::probeDuration(two), 1.0, 0.1);
    EXPECT_EQ(vantrel::test::probeTag(two, QStringLiteral("title")), QStringLiteral("Second"));
}

// A row that already points at "track.wav.mp3" in the temp folder (decoded by
// an earlier job, or renamed there) keeps its file.
TEST_F(BurnJobTest, DecodedFileOfAnotherRowIsNeverReplaced) {
    const QString temp = vantrel::settings::ProgramOptions.TempDir;
    // cleanPath drops TempDir's trailing slash. The file is made in the temp folder itself, under
    // the name the job would give a decoded track.wav.
    const QString decodedBefore =
        vantrel::test::makeTone(QDir::cleanPath(temp), QStringLiteral("track.wav.mp3"), 1);
    ASSERT_FALSE(decodedBefore.isEmpty());
    const QByteArray before = vantrel::test::readFile(decodedBefore);
    // Added as a row not to decode, so the job burns this file as it is.
    vantrel::test::addTrack(tracks, decodedBefore, false);
    const QString source =
        vantrel::test::makeTone(home.scratch(QStringLiteral("b")), QStringLiteral("track.wav"), 2);
    vantrel::test::addTrack(tracks, source, true);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));

    // The old file's bytes must be unchanged after the burn.
    EXPECT_EQ(vantrel::test::readFile(decodedBefore), before);
    ASSERT_EQ(writer.burnedFiles.size(), 2);
    EXPECT_EQ(writer.burnedFiles[0], decodedBefore);
    // The new decode still uses the plain name "track.wav.mp3", in a job folder under TempDir.
    EXPECT_EQ(
        vantrel::test::inJobFolder(writer.burnedFiles[1], temp, QStringLiteral("track.wav.mp3")),
        writer.burnedFiles[1]);
    EXPECT_NEAR(vantrel::test::probeDuration(writer.burnedFiles.value(1)), 2.0, 0.1);
}

// Two jobs at once (two lists) with a track of one name each: the second job
// may not decode over the file the first one is still making.
TEST_F(BurnJobTest, RunningJobKeepsItsDecodedFileFromAnotherJob) {
    // Twenty seconds of audio keeps the first job decoding while the second job's one-second track
    // finishes.
    const QString first =
        vantrel::test::makeTone(home.scratch(QStringLiteral("a")), QStringLiteral("track.wav"), 20);
    const QString second =
        vantrel::test::makeTone(home.scratch(QStringLiteral("b")), QStringLiteral("track.wav"), 1);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    vantrel::test::addTrack(tracks, first, true);
    TracksModel otherTracks;
    vantrel::test::addTrack(otherTracks, second, true);
    RecordingWriter otherWriter;
    ScriptedQuestions otherQuestions;
    const auto otherTranscoder = vantrel::engines::createTranscodeEngine();
    // This job has its own engine, writer, questions and label "OTHER"; the temp folder comes to
    // both jobs from ProgramOptions.
    BurnJob other(otherTracks, *otherTranscoder, otherWriter, otherQuestions,
                  BurnChoices{[&] { return otherWriter.drives.first(); }, [] { return 7056; },
                              [] {
                                  return QStringLiteral("OTHER");
                              }});

    QSignalSpy finished(job.get(), &BurnJob::finished);
    QSignalSpy otherFinished(&other, &BurnJob::finished);
    job->Start();
    other.Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return otherFinished.count() == 1; }));
    // Checked at the moment the other job finished.
    EXPECT_TRUE(job->Running()) << "the first job should still be decoding";
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));

    const QString temp = vantrel::settings::ProgramOptions.TempDir;
    ASSERT_EQ(writer.burnedFiles.size(), 1);
    ASSERT_EQ(otherWriter.burnedFiles.size(), 1);
    // Each job decodes into a folder of its own under the name it chose.
    EXPECT_EQ(
        vantrel::test::inJobFolder(writer.burnedFiles[0], temp, QStringLiteral("track.wav.mp3")),
        writer.burnedFiles[0]);
    EXPECT_EQ(vantrel::test::inJobFolder(otherWriter.burnedFiles[0], temp,
                                         QStringLiteral("track.wav.mp3")),
              otherWriter.burnedFiles[0]);
    // The two files share a name but sit in different job folders.
    EXPECT_NE(writer.burnedFiles[0], otherWriter.burnedFiles[0]);
    EXPECT_NEAR(vantrel::test::probeDuration(writer.burnedFiles.value(0)), 20.0, 0.1);
    EXPECT_NEAR(vantrel::test::probeDuration(otherWriter.burnedFiles.value(0)), 1.0, 0.1);
    // The other job has finished, so its engine can be shut down here; the fixture's engine is
    // shut down in TearDown.
    otherTranscoder->Shutdown();
}

// A row kept from before as one not to decode, whose file is MPEG Layer II
// audio under an MP3's name, is decoded all the same: the disc gets MP3.
TEST_F(BurnJobTest, UndecodedRowOfLayerTwoAudioIsDecodedAllTheSame) {
    const QString layer2 = home.scratch() + QStringLiteral("/old.mp3");
    // Encodes MPEG Layer II audio with -f mp2 but saves it under an .mp3 name.
    ASSERT_EQ(vantrel::test::runProgram(
                  QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:duration=1.5"), QStringLiteral("-c:a"),
                   QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mp2"), layer2}),
              0);
    const QString plain = vantrel::test::makeTone(home.scratch(), QStringLiteral("new.mp3"), 1);
    // Both rows are marked not to decode, yet only the Layer II one is expected to come out
    // decoded, as "old.mp3.mp3".
    vantrel::test::addTrack(tracks, layer2, false);
    vantrel::test::addTrack(tracks, plain, false);
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }));
    ASSERT_EQ(writer.burnedFiles.size(), 2);
    EXPECT_EQ(vantrel::test::inJobFolder(writer.burnedFiles[0],
                                         vantrel::settings::ProgramOptions.TempDir,
                                         QStringLiteral("old.mp3.mp3")),
              writer.burnedFiles[0]);
    EXPECT_NEAR(vantrel::test::probeDuration(writer.burnedFiles[0]), 1.5, 0.1);
    // The real MP3 row is burnt from its own path.
    EXPECT_EQ(writer.burnedFiles[1], plain);
}

// Source names of 254 bytes leave no room for ".mp3", nor for " (2).mp3"
// when two share a name: the decoded files' names are shortened (whole
// characters only, é takes two bytes) and the job goes on.
TEST_F(BurnJobTest, LongSourceNamesAreShortenedForTheirDecodedFiles) {
    // 125 é characters at two bytes each plus ".wav" make 254 bytes; the plain name is 250 + 4 =
    // 254 bytes as well.
    const QString accented = QString(125, QChar(0xE9)) + QStringLiteral(".wav");
    const struct {
        QString folder;
        QString name;
    } sources[] = {{QStringLiteral("a"), QString(250, QLatin1Char('n')) + QStringLiteral(".wav")},
                   {QStringLiteral("a"), accented},
                   {QStringLiteral("b"), accented}};
    for (const auto& source : sources) {
        ASSERT_EQ(QFile::encodeName(source.name).size(), 254);
        const QString path = vantrel::test::makeTone(home.scratch(source.folder), source.name, 1);
        ASSERT_FALSE(path.isEmpty());
        vantrel::test::addTrack(tracks, path, true);
    }
    QSignalSpy finished(job.get(), &BurnJob::finished);
    job->Start();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return finished.count() == 1; }))
        << job->StatusText().toStdString();
    ASSERT_EQ(writer.burnedFiles.size(), 3);
    const QString endings[] = {QStringLiteral(".mp3"), QStringLiteral(".mp3"),
                               QStringLiteral(" (2).mp3")};
    for (int index = 0; index < 3; ++index) {
        const QString decoded = writer.burnedFiles[index];
        const QString fileName = QFileInfo(decoded).fileName();
        SCOPED_TRACE(fileName.toStdString());
        // ".mp3" leaves 251 bytes of source name, such as 250 n characters plus "." (255 in all).
        // " (2).mp3" leaves 247 bytes, which fit only 123 é characters (246 bytes), giving 254.
        // That is why both 254 and 255 are accepted.
        EXPECT_LE(QFile::encodeName(fileName).size(), 255);
        EXPECT_GE(QFile::encodeName(fileName).size(), 254);
        // An é cut in half would decode as a replacement character.
        EXPECT_FALSE(fileName.contains(QChar::ReplacementCharacter));
        ASSERT_TRUE(fileName.endsWith(endings[index]));
        // The shortened stem must be a prefix of its source's name.
        EXPECT_TRUE(sources[index].name.startsWith(fileName.chopped(endings[index].size())));
        EXPECT_NEAR(vantrel::test::probeDuration(decoded), 1.0, 0.1);
    }
}

} // namespace
