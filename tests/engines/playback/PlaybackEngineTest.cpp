/*
 * Drives AudioPlaybackEngine against a real sound server and checks what it reports through its
 * signals. Each test makes a tone with makePlaybackTone, loads it, then plays, seeks or stops it,
 * while Recorder collects the position, Time, Error and playbackFinished reports. Reports are read
 * only after waitUntil has pumped the event loop, which is where queued reports get delivered.
 * soundServerStreamsOfThisProcess shows whether a stream is still open on the server. The cases
 * with no server, or with a server that dies, run the playback probe in a child process and judge
 * it by its exit code.
 */
#include "engines/playback/PlaybackEngine.h"
#include "engines/playback/AudioPlaybackEngine.h"

#include "PlaybackTestSupport.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using vantrel::engines::AudioPlaybackEngine;
using vantrel::engines::PlaybackEngine;
namespace PlaybackError = vantrel::engines::PlaybackError;
using namespace vantrel::test;

namespace {

// Everything one playback reported, and on which thread.
struct Recorder {
    // Every connection uses the engine as its context. A report queued from another thread
    // therefore runs on the engine's thread, and the connections end when the engine is destroyed.
    explicit Recorder(PlaybackEngine& engine) {
        QObject::connect(&engine, &PlaybackEngine::position, &engine, [this](long value) {
            positions.push_back(value);
            // offThread becomes true once any position or Time report runs on a thread other than
            // the application's main thread. clear leaves it set, so it covers the whole life of
            // the Recorder.
            offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        });
        QObject::connect(&engine, &PlaybackEngine::Time, &engine, [this](int seconds) {
            times.push_back(seconds);
            offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        });
        QObject::connect(&engine, &PlaybackEngine::Error, &engine,
                         [this](int number, const QString& text) {
                             // Each Error report adds one entry to errors and one to errorTexts,
                             // in the same order.
                             errors.push_back(number);
                             errorTexts.push_back(text);
                         });
        QObject::connect(&engine, &PlaybackEngine::playbackFinished, &engine,
                         [this] { ++finished; });
    }
    // Called between phases of a test so that the checks which follow see only reports from the
    // new phase. errorTexts and offThread are kept.
    void clear() {
        positions.clear();
        times.clear();
        errors.clear();
        finished = 0;
    }
    // Returns -1 while nothing has come, so a wait such as lastPosition() >= 200 stays false until
    // a first report arrives.
    long lastPosition() const { return positions.empty() ? -1 : positions.back(); }

    std::vector<long> positions;
    std::vector<int> times;
    std::vector<int> errors;
    QStringList errorTexts;
    int finished = 0;
    bool offThread = false;
};

// True when each position is at least the one before it. An empty vector or a single value passes.
bool nonDecreasing(const std::vector<long>& values) {
    return std::is_sorted(values.begin(), values.end());
}

class PlaybackTest : public ::testing::Test {
protected:
    // Every test needs a sound server. ensureAudioServer returns an empty text when one answers
    // and the reason otherwise, and the ASSERT prints that reason on failure.
    void SetUp() override {
        const QString server = ensureAudioServer();
        ASSERT_TRUE(server.isEmpty()) << server.toStdString();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Returns the path of a new tone in this test's temporary folder, or an empty path, which
    // callers then reject with ASSERT_FALSE.
    QString tone(const QString& format, double seconds) {
        const QString path = makePlaybackTone(m_dir, format, seconds);
        EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not make a " << format.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
};

class PlaybackFormatTest : public PlaybackTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(PlaybackFormatTest, PlaysToTheEndReportingPositionAndTimeOnTheOwnersThread) {
    const QString file = tone(QString::fromLatin1(GetParam()), 2.0);
    ASSERT_FALSE(file.isEmpty());
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(file));
    // Length is in milliseconds: a 2-second tone must give 2000 give or take 100.
    EXPECT_NEAR(engine.Length(), 2000, 100);

    QElapsedTimer clock;
    clock.start();
    engine.Play();
    EXPECT_TRUE(engine.isPlaying());
    // Waits for either an end or an error, so a failed playback shows its error text below instead
    // of only a timeout.
    ASSERT_TRUE(waitUntil([&] { return events.finished > 0 || !events.errors.empty(); }))
        << "playback never ended";
    ASSERT_TRUE(events.errors.empty()) << events.errorTexts.join(' ').toStdString();
    EXPECT_FALSE(engine.isPlaying());
    // A null sink plays in real time: the end cannot come much sooner than
    // the length of the file.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_FALSE(events.offThread);

    // Over two seconds there must be at least five position reports. The first must be near the
    // start and the last within 150 ms of Length.
    ASSERT_GE(events.positions.size(), 5u);
    EXPECT_TRUE(nonDecreasing(events.positions));
    EXPECT_LT(events.positions.front(), 500);
    EXPECT_NEAR(events.lastPosition(), engine.Length(), 150);
    ASSERT_FALSE(events.times.empty());
    // Time counts whole seconds starting at 0, so a 2-second file reaches at least 1.
    EXPECT_EQ(events.times.front(), 0);
    EXPECT_GE(events.times.back(), 1);
    EXPECT_TRUE(std::is_sorted(events.times.begin(), events.times.end()));
    // Played out: the server holds no stream of ours any more.
    EXPECT_TRUE(waitUntil([] { return soundServerStreamsOfThisProcess() == 0; }, 10000));

    // Play again after the end starts over from the beginning.
    events.clear();
    engine.Play();
    // Passing 100 ms shows the replay really runs. A first position under 500 shows it restarted
    // rather than resuming at the end.
    ASSERT_TRUE(waitUntil([&] { return events.lastPosition() > 100; }));
    EXPECT_LT(events.positions.front(), 500);
    engine.StopPlayback();
}

TEST_P(PlaybackFormatTest, SetPositionContinuesFromThere) {
    const QString file = tone(QString::fromLatin1(GetParam()), 8.0);
    ASSERT_FALSE(file.isEmpty());
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(file));
    engine.Play();
    ASSERT_TRUE(waitUntil([&] { return events.lastPosition() >= 200; }));

    events.clear();
    // Seeks forward while playing, to 6000 ms of an 8-second tone, which leaves more than a second
    // for reports at or after 6100.
    engine.SetPosition(6000);
    ASSERT_TRUE(waitUntil([&] { return events.lastPosition() >= 6100; }));
    EXPECT_GE(events.positions.front(), 6000) << "a report from before the seek came through";
    EXPECT_TRUE(nonDecreasing(events.positions));
    // The first Time after the seek is 6000 / 1000 = 6 seconds.
    EXPECT_EQ(events.times.front(), 6);

    // Backwards too.
    events.clear();
    engine.SetPosition(1000);
    ASSERT_TRUE(waitUntil([&] { return events.lastPosition() >= 1100; }));
    EXPECT_GE(events.positions.front(), 1000);
    // Playback was already past 6100, so a first report under 2000 can only come from the backward
    // seek.
    EXPECT_LT(events.positions.front(), 2000);
    EXPECT_EQ(events.times.front(), 1);
    EXPECT_TRUE(events.errors.empty());
    engine.StopPlayback();
}

// Each format test runs once per listed extension, and makePlaybackTone picks the codec from it.
INSTANTIATE_TEST_SUITE_P(Formats, PlaybackFormatTest, ::testing::Values("wav", "mp3", "ogg"));

TEST_F(PlaybackTest, StopPlaybackStopsAtOnceAndNothingFollows) {
    const QString file = tone(QStringLiteral("wav"), 10.0);
    ASSERT_FALSE(file.isEmpty());
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(file));
    engine.Play();
    ASSERT_TRUE(waitUntil([&] { return events.lastPosition() >= 300; }));
    // While playing, this process has exactly one stream on the server; the checks below expect it
    // gone after the stop.
    EXPECT_EQ(soundServerStreamsOfThisProcess(), 1);

    engine.StopPlayback();
    EXPECT_FALSE(engine.isPlaying());
    events.clear();
    // A condition that is never true just pumps events for 700 ms, long enough for any queued
    // report to arrive and be recorded.
    waitUntil([] { return false; }, 700);
    EXPECT_TRUE(events.positions.empty());
    EXPECT_TRUE(events.times.empty());
    EXPECT_EQ(events.finished, 0);
    EXPECT_TRUE(waitUntil([] { return soundServerStreamsOfThisProcess() == 0; }, 10000))
        << "the stream is still open on the sound server";
}

TEST_F(PlaybackTest, PositionUpdatesOffHoldsPositionButNotTime) {
    const QString file = tone(QStringLiteral("wav"), 4.0);
    ASSERT_FALSE(file.isEmpty());
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(file));
    engine.Play();
    ASSERT_TRUE(waitUntil([&] { return !events.positions.empty(); }));
    // With position updates off, Time must still come: the wait for a Time of 1 second succeeds
    // while positions stays empty.
    engine.setPositionUpdates(false);
    events.clear();
    ASSERT_TRUE(waitUntil([&] { return !events.times.empty() && events.times.back() >= 1; }));
    EXPECT_TRUE(events.positions.empty());
    // Seeking turns them back on.
    engine.SetPosition(2500);
    // SetPosition turns position updates back on at once, before any report has come.
    EXPECT_TRUE(engine.PositionUpdates());
    ASSERT_TRUE(waitUntil([&] { return events.lastPosition() >= 2500; }));
    engine.StopPlayback();
}

TEST_F(PlaybackTest, SetPositionBeforePlayStartsThere) {
    const QString file = tone(QStringLiteral("mp3"), 4.0);
    ASSERT_FALSE(file.isEmpty());
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(file));
    // Seeking before Play sets where playback starts. At 3000 ms into a 4-second file, the first
    // position is at least 3000 and the first Time is 3.
    engine.SetPosition(3000);
    engine.Play();
    ASSERT_TRUE(waitUntil([&] { return events.finished > 0; }));
    ASSERT_FALSE(events.positions.empty());
    EXPECT_GE(events.positions.front(), 3000);
    EXPECT_EQ(events.times.front(), 3);
}

// The user moves the slider just as the file ends: the engine must still
// learn that playback is over.
TEST_F(PlaybackTest, SeekingAsPlaybackEndsStillEndsIt) {
    // A 0.3-second tone ends well inside the 3 seconds this thread then sleeps without running its
    // event loop.
    const QString file = tone(QStringLiteral("ogg"), 0.3);
    ASSERT_FALSE(file.isEmpty());
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(file));
    engine.Play();
    // The user interface is busy while the worker plays the file out, so the
    // end report waits in the queue when the seek is asked for.
    QThread::msleep(3000);
    // The seek is asked for after the worker has played out, while the end report is still queued.
    engine.SetPosition(100);
    // The engine must still leave the playing state, and the end must be counted exactly once.
    ASSERT_TRUE(waitUntil([&] { return !engine.isPlaying(); }, 20000));
    EXPECT_EQ(events.finished, 1);
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(PlaybackTest, LoadingAnotherFileStopsTheCurrentOne) {
    const QString first = tone(QStringLiteral("wav"), 10.0);
    const QString second = tone(QStringLiteral("ogg"), 1.0);
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(first));
    engine.Play();
    ASSERT_TRUE(waitUntil([&] { return events.lastPosition() >= 200; }));
    // Loading while playing stops the 10-second file. isPlaying turns false at once, and fileName
    // and Length describe the 1-second file.
    ASSERT_TRUE(engine.LoadFile(second));
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.fileName(), second);
    EXPECT_NEAR(engine.Length(), 1000, 100);
    events.clear();
    engine.Play();
    ASSERT_TRUE(waitUntil([&] { return events.finished > 0; }));
    // No report beyond 1100 ms means nothing from the 10-second first file came through after the
    // switch.
    EXPECT_LE(events.lastPosition(), 1100);
}

TEST_F(PlaybackTest, DestroyingAPlayingEngineReleasesTheOutput) {
    const QString file = tone(QStringLiteral("wav"), 10.0);
    {
        AudioPlaybackEngine engine;
        Recorder events(engine);
        ASSERT_TRUE(engine.LoadFile(file));
        engine.Play();
        ASSERT_TRUE(waitUntil([&] { return !events.positions.empty(); }));
    }
    EXPECT_TRUE(waitUntil([] { return soundServerStreamsOfThisProcess() == 0; }, 10000));
}

// One owner's worth of quick plays, seeks, stops and teardowns, each engine
// destroyed with its last stop still on the way to the worker. Returns why it
// went wrong, or an empty text.
QString churnEngines(const QString& file, int rounds) {
    // Each round gets its own engine and Recorder, both destroyed when the round ends.
    for (int round = 0; round < rounds; ++round) {
        AudioPlaybackEngine engine;
        Recorder events(engine);
        if (!engine.LoadFile(file)) {
            return QStringLiteral("cannot load ") + file;
        }
        // Calls pile up in the worker's queue while it opens and closes
        // streams on the sound server.
        for (int burst = 0; burst < 4; ++burst) {
            // Four bursts of play, volume, seek and stop, 16 calls in all, are sent without
            // waiting between them.
            engine.Play();
            engine.setVolume(40 + burst);
            engine.SetPosition(100 * burst);
            engine.StopPlayback();
        }
        engine.Play();
        // A last Play must bring either a position or an error; an error ends the churn with its
        // text.
        if (!waitUntil([&] { return !events.positions.empty() || !events.errors.empty(); })) {
            return QStringLiteral("round %1: playback never started").arg(round);
        }
        if (!events.errors.empty()) {
            return QStringLiteral("round %1: ").arg(round) + events.errorTexts.join(' ');
        }
        // The round ends and the engine is destroyed right after this stop, without waiting for it
        // to take effect.
        engine.StopPlayback();
    }
    return {};
}

// Qt's audio output runs the event loop while one of its sinks is destroyed;
// the calls that reach the worker meanwhile must not find it half way
// through closing a stream, nor half destroyed. Two owners on two threads at
// once keep the worker threads and the sound server busy.
TEST_F(PlaybackTest, QuickPlaysStopsAndTeardownsOnTwoThreadsKeepWorking) {
    const QString file = tone(QStringLiteral("wav"), 0.6);
    ASSERT_FALSE(file.isEmpty());
    // 25 rounds run on each of two threads at the same time.
    constexpr int kRounds = 25;
    QString otherResult;
    std::unique_ptr<QThread> other(
        QThread::create([&] { otherResult = churnEngines(file, kRounds); }));
    other->start();
    const QString result = churnEngines(file, kRounds);
    // The second owner gets up to 300000 ms, five minutes.
    ASSERT_TRUE(other->wait(QDeadlineTimer(300000))) << "the second owner hung";
    EXPECT_TRUE(result.isEmpty()) << result.toStdString();
    EXPECT_TRUE(otherResult.isEmpty()) << otherResult.toStdString();

    // After all that, a playback still runs to its end.
    AudioPlaybackEngine engine;
    Recorder events(engine);
    ASSERT_TRUE(engine.LoadFile(file));
    engine.Play();
    ASSERT_TRUE(waitUntil([&] { return events.finished > 0 || !events.errors.empty(); }));
    EXPECT_TRUE(events.errors.empty()) << events.errorTexts.join(' ').toStdString();
    EXPECT_TRUE(waitUntil([] { return soundServerStreamsOfThisProcess() == 0; }, 10000))
        << "a stream is still open on the sound server";
}

// One bad-input case. name is both the file name and the test name, and create false leaves the
// file absent.
struct BadFile {
    const char* name;
    QByteArray bytes; // written unless the case is about a missing file
    bool create;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class PlaybackBadFileTest : public PlaybackTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PlaybackBadFileTest, GivesErrorAndNeverPlays) {
    const BadFile& bad = GetParam();
    const QString path = m_dir.filePath(QString::fromLatin1(bad.name));
    if (bad.create) {
        writeFile(path, bad.bytes);
    }
    AudioPlaybackEngine engine;
    Recorder events(engine);
    // A bad file may fail at LoadFile or only after Play. Both paths must end in an Error with
    // text and no finish.
    const bool loaded = engine.LoadFile(path);
    if (loaded) {
        engine.Play();
    }
    ASSERT_TRUE(waitUntil([&] { return !events.errors.empty(); }, 20000));
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_FALSE(events.errorTexts.front().isEmpty());
    EXPECT_EQ(events.finished, 0);
    // Failing at load must give kCannotLoad and a Length of 0, and a later Play then reports
    // kNothingLoaded.
    if (!loaded) {
        EXPECT_EQ(events.errors.front(), PlaybackError::kCannotLoad);
        EXPECT_EQ(engine.Length(), 0);
        // Play on a file that did not load reports, and does not crash.
        engine.Play();
        EXPECT_EQ(events.errors.back(), PlaybackError::kNothingLoaded);
    }
}

// Returns size bytes from a fixed-seed generator: the top byte of a 32-bit state that is stepped
// once per byte. Every run therefore writes the same content.
QByteArray noise(int size) {
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackBadFileTest,
    ::testing::Values(BadFile{"noise.mp3", noise(200000), true}, BadFile{"empty.wav", {}, true},
                      BadFile{"text.ogg", QByteArray("not audio at all\r\n").repeated(100), true},
                      BadFile{"missing.wav", {}, false},
                      BadFile{"header-only.wav",
                              QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + noise(20), true}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // gtest test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. For example, noise.mp3 becomes noise_mp3.
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(PlaybackWithoutLoad, PlayReportsNothingLoaded) {
    AudioPlaybackEngine engine;
    Recorder events(engine);
    // Error is sent inside Play itself, since its count is checked without any wait.
    engine.Play();
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors.front(), PlaybackError::kNothingLoaded);
    EXPECT_FALSE(engine.isPlaying());
    engine.StopPlayback(); // harmless
    EXPECT_EQ(engine.Length(), 0);
}

// Without a sound server the engine must report an error and return; a child
// process points at a server that does not exist.
TEST(PlaybackWithoutServer, ReportsErrorWithoutHanging) {
    // The tone's folder also gives the server path: PULSE_SERVER points to a socket under it that
    // nothing created.
    QTemporaryDir dir;
    const QString file = makePlaybackTone(dir, QStringLiteral("wav"), 2.0);
    ASSERT_FALSE(file.isEmpty());
    // In engine mode the probe plays through the engine, and in sound mode through playSoundAsync.
    // It exits 0 only after seeing the report it expects.
    for (const QString& mode : {QStringLiteral("engine"), QStringLiteral("sound")}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"),
                           QStringLiteral("unix:") + dir.path() + QStringLiteral("/no/server"));
        // The probe builds a QApplication; the offscreen platform lets it run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(VANTREL_PLAYBACK_PROBE), {mode, file});
        ASSERT_TRUE(child.waitForStarted());
        // A hang is the failure looked for here. After 60 s the child is killed and waited for, so
        // its output can still be read for the message.
        const bool ended = child.waitForFinished(60000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromUtf8(child.readAll());
        ASSERT_TRUE(ended) << mode.toStdString() << " hung: " << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << mode.toStdString() << ": " << output.toStdString();
    }
}

// The sound server goes away in the middle of a file: the engine reports it
// and nothing hangs. The server here belongs to this test alone.
TEST(PlaybackServerLoss, ReportsErrorWithoutHanging) {
    QTemporaryDir dir;
    const QString file = makePlaybackTone(dir, QStringLiteral("wav"), 30.0);
    ASSERT_FALSE(file.isEmpty());
    // A runtime folder only the owner may enter gives this server its own socket, apart from the
    // server the other tests use.
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // PULSE_SERVER is removed so the new server runs without it; the child is pointed at this
    // server's socket further down.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    QProcess server;
    server.setProcessEnvironment(environment);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    // With --daemonize=no the server stays the process of this QProcess, so kill below ends it.
    server.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                  QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=false"),
                  QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                  QStringLiteral("--load=module-native-protocol-unix")});
    ASSERT_TRUE(server.waitForStarted());
    const QString socket = runtime + QStringLiteral("/pulse/native");
    // The server counts as ready once its socket file exists, with up to 30 s allowed.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }, 30000));

    QProcess child;
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(VANTREL_PLAYBACK_PROBE), {QStringLiteral("engine"), file});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    // Reads the child's output in 50 ms slices until it prints playing or exits, so that the
    // server dies in the middle of the 30-second tone.
    const bool playing = waitUntil(
        [&] {
            child.waitForReadyRead(50);
            output += child.readAll();
            return output.contains("playing") || child.state() == QProcess::NotRunning;
        },
        30000);
    // The server dies mid-file. The probe exits 0 only when the engine reports kAudioOutput.
    server.kill();
    server.waitForFinished();
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    output += child.readAll();
    // Requires both conditions, so that a child which exited early without playing fails here.
    ASSERT_TRUE(playing && output.contains("playing")) << output.toStdString();
    ASSERT_TRUE(ended) << "hung after the server went: " << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

} // namespace
