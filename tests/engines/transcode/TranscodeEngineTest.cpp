// Events, stopping, errors and the other promises of the engine.
#include "engines/transcode/TranscodeEngine.h"

#include "AudioFixtures.h"
#include "EngineEvents.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vantrel::engines::createTranscodeEngine;
using vantrel::engines::TranscodeEngine;
namespace TranscodeError = vantrel::engines::TranscodeError;
using namespace vantrel::test;

namespace {

// Fixture with a temporary folder, a real engine from createTranscodeEngine, and an EngineEvents
// recorder attached before any conversion starts.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder that could not be made stops the test before the engine is created.
        ASSERT_TRUE(dir.isValid());
        engine = createTranscodeEngine();
        events = std::make_unique<EngineEvents>(*engine);
    }

    // Tones are 44100 Hz stereo; extra passes encoder arguments on to makeTone.
    QString tone(const QString& name, double seconds, const QStringList& extra = {}) {
        return makeTone(dir.filePath(name), seconds, 44100, 2, extra);
    }

    // Every file in the folder, hidden ones (our temporary files) included.
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Sets the three properties Convert reads, then starts the conversion. Events come later,
    // through the event loop.
    void start(const QString& input, const QString& output, int format) {
        engine->InputFile = input;
        engine->OutputFile = output;
        engine->OutputFormat = format;
        engine->Convert();
    }

    // Members are destroyed in reverse order: events, then engine, then the folder. So the
    // recorder goes before the engine it refers to, and the engine goes before its files.
    QTemporaryDir dir;
    std::unique_ptr<TranscodeEngine> engine;
    std::unique_ptr<EngineEvents> events;
};

TEST_F(EngineTest, EventsArriveLaterInOrderOnTheOwnersThread) {
    const QString input = tone(QStringLiteral("in.wav"), 5.0);
    start(input, dir.filePath(QStringLiteral("out.mp3")), TranscodeEngine::FormatMp3);
    // Convert returns before any event is delivered, so nothing is recorded until the loop runs.
    EXPECT_TRUE(events->names.isEmpty()) << "an event was raised inside Convert";
    ASSERT_TRUE(events->waitForEnd());
    EXPECT_TRUE(events->allOnOwnerThread);
    EXPECT_EQ(events->names.last(), QStringLiteral("ConvertDone"));
    EXPECT_EQ(events->ends(), QStringList{QStringLiteral("ConvertDone")});
    ASSERT_FALSE(events->progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(events->progress.begin(), events->progress.end()));
    EXPECT_EQ(events->progress.last(), 100);
    EXPECT_GE(events->progress.size(), 10) << "progress should move in small steps";
}

TEST_F(EngineTest, StopEndsTheConversionAndKeepsTheOldFile) {
    const QString input = tone(QStringLiteral("long.wav"), 120.0);
    const QString output = dir.filePath(QStringLiteral("out.ogg"));
    writeFile(output, "the file that was here");
    engine->OggQuality = 100; // slow enough to catch it midway
    start(input, output, TranscodeEngine::FormatOgg);
    QDeadlineTimer deadline(60000);
    // Pumps the loop until the first progress arrives, which shows the conversion is underway,
    // without waiting for its end.
    while (events->progress.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_FALSE(events->progress.isEmpty());
    // If the 120 s conversion had already ended, Stop could not be tested.
    ASSERT_EQ(events->finished, 0) << "finished before it could be stopped";
    engine->Stop();
    ASSERT_TRUE(events->waitForEnd());
    EXPECT_EQ(events->ends(), QStringList{QStringLiteral("ConvertStopped")});
    EXPECT_LT(events->progress.last(), 100);
    EXPECT_TRUE(events->allOnOwnerThread);
    // The stopped conversion leaves the old content and no temporary file beside it.
    EXPECT_EQ(readFile(output), QByteArray("the file that was here"));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("long.wav"), QStringLiteral("out.ogg")}));

    // A second Stop with nothing running does nothing; the engine converts again.
    engine->Stop();
    const QString shortInput = tone(QStringLiteral("short.wav"), 1.0);
    start(shortInput, output, TranscodeEngine::FormatOgg);
    // finished counts from the start, so 2 means the new conversion has ended too.
    ASSERT_TRUE(events->waitForEnd(2));
    EXPECT_EQ(events->ends(),
              (QStringList{QStringLiteral("ConvertStopped"), QStringLiteral("ConvertDone")}));
    // The output now comes from the 1 s source, not from the 120 s one.
    EXPECT_NEAR(ffprobe(output).durationSeconds, 1.0, 0.05);
}

TEST_F(EngineTest, ConvertRightAfterStopStartsAfresh) {
    const QString input = tone(QStringLiteral("long.wav"), 60.0);
    const QString output = dir.filePath(QStringLiteral("out.mp3"));
    start(input, output, TranscodeEngine::FormatMp3);
    // Stop comes right after Convert, before the loop has run, so the first conversion's
    // ConvertStopped is still queued when the second begins.
    engine->Stop();
    // No event has been handled yet; the next conversion must not be refused.
    const QString shortInput = tone(QStringLiteral("short.wav"), 1.0);
    start(shortInput, output, TranscodeEngine::FormatMp3);
    ASSERT_TRUE(events->waitForEnd(2));
    EXPECT_EQ(events->ends(),
              (QStringList{QStringLiteral("ConvertStopped"), QStringLiteral("ConvertDone")}));
    EXPECT_NEAR(ffprobe(output).durationSeconds, 1.0, 0.05);
    // Neither conversion leaves a temporary file.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("long.wav"), QStringLiteral("out.mp3"),
                                    QStringLiteral("short.wav")}));
}

TEST_F(EngineTest, LoadFileInfoAndNextConvertFromInsideConvertDone) {
    const QString input = tone(QStringLiteral("in.wav"), 2.0);
    const QString first = dir.filePath(QStringLiteral("first.mp3"));
    const QString second = dir.filePath(QStringLiteral("second.mp3"));
    qint64 durationSeen = -1;
    int handled = 0;
    // Runs inside the first ConvertDone. The counter lets only that one start the second
    // conversion, from first.mp3 into second.mp3.
    events->onDone = [&] {
        if (handled++ == 0) {
            engine->LoadFileInfo(first);
            // Duration is in milliseconds; a 2 s tone reads near 2000.
            durationSeen = engine->Duration();
            engine->InputFile = first;
            engine->OutputFile = second;
            engine->Convert();
        }
    };
    start(input, first, TranscodeEngine::FormatMp3);
    ASSERT_TRUE(events->waitForEnd(2));
    EXPECT_EQ(events->ends(),
              (QStringList{QStringLiteral("ConvertDone"), QStringLiteral("ConvertDone")}));
    // The first output's duration, read inside the handler, must be 2000 ms within 50; second.mp3,
    // encoded from it, within 80.
    EXPECT_NEAR(double(durationSeen), 2000.0, 50.0);
    engine->LoadFileInfo(second);
    EXPECT_NEAR(double(engine->Duration()), 2000.0, 80.0);
}

TEST_F(EngineTest, ASecondConvertWhileBusyIsRefused) {
    const QString input = tone(QStringLiteral("in.wav"), 10.0);
    start(input, dir.filePath(QStringLiteral("a.mp3")), TranscodeEngine::FormatMp3);
    // The busy engine refuses this second Convert with ConvertError before the first one's
    // ConvertDone. Changing OutputFile does not redirect the running conversion, which still
    // writes a.mp3.
    engine->OutputFile = dir.filePath(QStringLiteral("b.mp3"));
    engine->Convert();
    ASSERT_TRUE(events->waitForEnd(2));
    EXPECT_EQ(events->ends(),
              (QStringList{QStringLiteral("ConvertError"), QStringLiteral("ConvertDone")}));
    EXPECT_EQ(events->errorNumber, TranscodeError::kBusy);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("a.mp3"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b.mp3"))));
}

TEST_F(EngineTest, ShutdownStopsAndSilencesTheEngine) {
    const QString input = tone(QStringLiteral("long.wav"), 60.0);
    start(input, dir.filePath(QStringLiteral("out.mp3")), TranscodeEngine::FormatMp3);
    QElapsedTimer timer;
    timer.start();
    engine->Shutdown();
    // Not a speed check: a Shutdown that waited for the whole conversion
    // would take many seconds.
    EXPECT_LT(timer.elapsed(), 5000);
    // Pumps the loop for half a second so that any queued event would be recorded. None may come,
    // and no output or temporary file may stay.
    QDeadlineTimer settle(500);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(events->ends().isEmpty());
    EXPECT_EQ(files(), QStringList{QStringLiteral("long.wav")});
    engine.reset(); // destroying after Shutdown is fine
}

TEST_F(EngineTest, DestroyingARunningEngineLeavesNothingBehind) {
    const QString input = tone(QStringLiteral("long.wav"), 60.0);
    start(input, dir.filePath(QStringLiteral("out.wav")), TranscodeEngine::FormatWav);
    // The recorder goes first, then the engine is destroyed mid-conversion. After one event pass
    // only the input may remain.
    events.reset();
    engine.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(files(), QStringList{QStringLiteral("long.wav")});
}

struct ErrorCase {
    const char* name;
    int expectedNumber;
    const char* expectedText;
};

TEST_F(EngineTest, ErrorsAreReportedAndNothingIsLeftOrHarmed) {
    const QString good = tone(QStringLiteral("good.wav"), 1.0);
    QByteArray noise;
    // 50000 bytes of a fixed pattern make a file named .mp3 that holds no audio.
    for (int i = 0; i < 50000; ++i) {
        noise.append(char((i * 7919) % 253));
    }
    const QString corrupt = writeFile(dir.filePath(QStringLiteral("corrupt.mp3")), noise);
    const QString aFile = writeFile(dir.filePath(QStringLiteral("plain")), "not a folder");
    // existing is the output of several cases and must still read "keep me" after every failed
    // conversion.
    const QString existing = writeFile(dir.filePath(QStringLiteral("existing.mp3")), "keep me");

    // Each case pairs an input and an output with the error number and a phrase its text must
    // contain. The cases are a bad or missing input, an output in a missing folder, under a plain
    // file or being a folder, format 9 outside the known ones, and no output name.
    struct Case {
        QString input;
        QString output;
        int format;
        int number;
        QString text;
    } const cases[] = {
        {corrupt, existing, TranscodeEngine::FormatMp3, TranscodeError::kInput,
         QStringLiteral("not an audio file")},
        {dir.filePath(QStringLiteral("missing.wav")), existing, TranscodeEngine::FormatMp3,
         TranscodeError::kInput, QStringLiteral("does not exist")},
        {good, dir.filePath(QStringLiteral("nofolder/out.mp3")), TranscodeEngine::FormatMp3,
         TranscodeError::kOutputCreate, QStringLiteral("does not exist")},
        {good, aFile + QStringLiteral("/out.mp3"), TranscodeEngine::FormatMp3,
         TranscodeError::kOutputCreate, QStringLiteral("not a folder")},
        {good, dir.path(), TranscodeEngine::FormatMp3, TranscodeError::kOutputCreate,
         QStringLiteral("is a folder")},
        {good, existing, 9, TranscodeError::kSettings, QStringLiteral("Unknown output")},
        {good, QString(), TranscodeEngine::FormatMp3, TranscodeError::kOutputCreate,
         QStringLiteral("No output file")},
    };
    // Snapshot of the folder; no case may add or remove a file.
    const QStringList before = files();
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        start(c.input, c.output, c.format);
        // One engine serves all cases, so the end count grows by one per case.
        ASSERT_TRUE(events->waitForEnd(++count));
        EXPECT_EQ(events->names.last(), QStringLiteral("ConvertError"));
        EXPECT_EQ(events->errorNumber, c.number);
        EXPECT_TRUE(events->errorText.contains(c.text)) << events->errorText.toStdString();
        EXPECT_EQ(files(), before);
        EXPECT_EQ(readFile(existing), QByteArray("keep me"));
    }
}

TEST_F(EngineTest, BadSettingsAreErrors) {
    const QString good = tone(QStringLiteral("good.wav"), 1.0);
    // An output name with no extension; no case may create it.
    const QString output = dir.filePath(QStringLiteral("out"));
    struct Case {
        int format;
        std::function<void(TranscodeEngine&)> set;
    } const cases[] = {
        {TranscodeEngine::FormatWav,
         [](TranscodeEngine& e) {
             e.WavBitsPerSample = 12;
         }},
        {TranscodeEngine::FormatWav,
         [](TranscodeEngine& e) {
             e.WavChannels = 3;
         }},
        {TranscodeEngine::FormatWav,
         [](TranscodeEngine& e) {
             e.WavSampleRate = 0;
         }},
        {TranscodeEngine::FormatWma,
         [](TranscodeEngine& e) {
             e.WmaCodecIndex = 99;
         }},
        {TranscodeEngine::FormatWma,
         [](TranscodeEngine& e) {
             e.WmaFormatIndex = -1;
         }},
        {TranscodeEngine::FormatMp3,
         [](TranscodeEngine& e) {
             e.Mp3Bitrate = 100;
         }},
        {TranscodeEngine::FormatMp3,
         [](TranscodeEngine& e) {
             e.Mp3Vbr = true;
             e.Mp3Quality = 12;
         }},
        {TranscodeEngine::FormatOgg,
         [](TranscodeEngine& e) {
             e.OggMode = TranscodeEngine::OggModeNominalBitrate;
             e.OggNominalBitrate = 0;
         }},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(count);
        // A fresh engine and recorder per case, so one bad setting never meets another.
        auto fresh = createTranscodeEngine();
        EngineEvents freshEvents(*fresh);
        c.set(*fresh);
        fresh->InputFile = good;
        fresh->OutputFile = output;
        fresh->OutputFormat = c.format;
        fresh->Convert();
        ASSERT_TRUE(freshEvents.waitForEnd());
        EXPECT_EQ(freshEvents.ends(), QStringList{QStringLiteral("ConvertError")});
        // Every bad setting is reported as kSettings, never as another error number.
        EXPECT_EQ(freshEvents.errorNumber, TranscodeError::kSettings)
            << freshEvents.errorText.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        ++count;
    }
    EXPECT_EQ(files(), QStringList{QStringLiteral("good.wav")});
}

TEST_F(EngineTest, LongNonAsciiOutputNameWorks) {
    // 80 three-byte characters: 244 bytes with the extension, near the
    // file-system limit; the temporary name beside it must fit as well.
    const QString input = tone(QStringLiteral("in.wav"), 1.0);
    const QString output = dir.filePath(QString(80, QChar(0x65E5)) + QStringLiteral(".mp3"));
    start(input, output, TranscodeEngine::FormatMp3);
    ASSERT_TRUE(events->waitForEnd());
    EXPECT_EQ(events->ends(), QStringList{QStringLiteral("ConvertDone")})
        << events->errorText.toStdString();
    EXPECT_TRUE(QFileInfo::exists(output));
}

TEST_F(EngineTest, ConvertingOverItsOwnInputWorks) {
    const QString path = tone(QStringLiteral("self.wav"), 2.0);
    // Output onto the input itself, resampled to 22050 Hz; the 2 s length must survive.
    engine->WavSampleRate = 22050;
    start(path, path, TranscodeEngine::FormatWav);
    ASSERT_TRUE(events->waitForEnd());
    EXPECT_EQ(events->ends(), QStringList{QStringLiteral("ConvertDone")});
    const ProbedAudio probed = ffprobe(path);
    EXPECT_EQ(probed.sampleRate, 22050);
    EXPECT_NEAR(probed.durationSeconds, 2.0, 0.05);
}

TEST_F(EngineTest, LoadFileInfoReadsDurationAndTagsOrClearsThem) {
    const QString path = tone(QStringLiteral("tagged.ogg"), 2.5,
                              {"-c:a", "libvorbis", "-metadata", "title=T", "-metadata", "artist=A",
                               "-metadata", "album=B", "-metadata", "track=2", "-metadata",
                               "date=1987", "-metadata", "genre=Pop", "-metadata", "comment=C"});
    engine->LoadFileInfo(path);
    // 2.5 s reads as 2500 ms within 50, and each tag given to ffmpeg comes back in its Tag
    // property.
    EXPECT_NEAR(double(engine->Duration()), 2500.0, 50.0);
    EXPECT_EQ(engine->TagTitle, QStringLiteral("T"));
    EXPECT_EQ(engine->TagArtist, QStringLiteral("A"));
    EXPECT_EQ(engine->TagAlbum, QStringLiteral("B"));
    EXPECT_EQ(engine->TagTrack, QStringLiteral("2"));
    EXPECT_EQ(engine->TagYear, QStringLiteral("1987"));
    EXPECT_EQ(engine->TagGenre, QStringLiteral("Pop"));
    EXPECT_EQ(engine->TagComment, QStringLiteral("C"));

    // A file with no audio resets Duration to 0 and clears the tags read before.
    engine->LoadFileInfo(writeFile(dir.filePath(QStringLiteral("x.mp3")), "garbage"));
    EXPECT_EQ(engine->Duration(), 0);
    EXPECT_TRUE(engine->TagTitle.isEmpty());
    EXPECT_TRUE(engine->TagComment.isEmpty());
}

// A fake that records what it was asked to do.
class RecordingEngine final : public TranscodeEngine {
public:
    void LoadFileInfo(const QString& path) override { calls << QStringLiteral("Load ") + path; }
    void Convert() override { calls << QStringLiteral("Convert"); }
    void Stop() override { calls << QStringLiteral("Stop"); }
    void Shutdown() override { calls << QStringLiteral("Shutdown"); }
    QStringList GetWmaCodecs() override { return {QStringLiteral("Fake")}; }
    QStringList GetWmaFormats(short) override { return {}; }
    // Each call as one entry: "Load " plus the path, or the method's name.
    QStringList calls;
};

TEST(TranscodeEngineFactoryTest, ATestCanInstallItsOwnEngine) {
    RecordingEngine* made = nullptr;
    // setTranscodeEngineFactory returns the factory it replaces. The lambda notes the fake it
    // makes so the test can compare pointers.
    auto previous = vantrel::engines::setTranscodeEngineFactory([&made] {
        auto fake = std::make_unique<RecordingEngine>();
        made = fake.get();
        return fake;
    });
    auto engine = createTranscodeEngine();
    // The engine returned is the very object the installed factory made.
    ASSERT_EQ(engine.get(), made);
    engine->LoadFileInfo(QStringLiteral("a.wav"));
    engine->Convert();
    EXPECT_EQ(made->calls, (QStringList{QStringLiteral("Load a.wav"), QStringLiteral("Convert")}));
    // Putting the previous factory back makes createTranscodeEngine build the real engine again,
    // which lists Windows Media Audio 2 among its codecs.
    vantrel::engines::setTranscodeEngineFactory(previous);
    auto real = createTranscodeEngine();
    // dynamic_cast gives null, so this engine is not the fake.
    EXPECT_EQ(dynamic_cast<RecordingEngine*>(real.get()), nullptr);
    EXPECT_TRUE(real->GetWmaCodecs().contains(QStringLiteral("Windows Media Audio 2")));
}

} // namespace
