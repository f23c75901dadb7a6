/*
 * Tests PlayerController against RecordingEngine, which logs each engine call as a text line, and
 * two Panels of slider and label that stand for the main window's and the browser's controls. The
 * fixture wires both panels and a flag lambda that reads browserPlayback on every call, so a test
 * picks the panel that gets position and time by setting that field. Engine signals (position,
 * Time, Error) are emitted by hand, and tests check the order of logged calls, slider ranges and
 * values, and label texts. The later fixtures use the engine from createPlaybackEngine and a
 * running sound server, and wait with waitUntil on real playback and on the server's streams.
 */
#include "player/PlayerController.h"
#include "engines/playback/PlaybackEngine.h"
#include "player/SoundPlayer.h"

#include "TestEnvironment.h"
#include "engines/playback/PlaybackTestSupport.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using vantrel::engines::PlaybackEngine;
using vantrel::player::PlayerController;
using namespace vantrel::test;

namespace {

// Records what the controller asks of the engine; events are sent by hand.
class RecordingEngine final : public PlaybackEngine {
public:
    // Returns loadSucceeds, so a test can make loading fail; the call is logged and the name kept
    // either way.
    bool LoadFile(const QString& sFileName) override {
        calls << QStringLiteral("LoadFile ") + sFileName;
        m_fileName = sFileName;
        return loadSucceeds;
    }
    // Starts at 0, so the logged "Volume 100" after a load shows the value the controller chose.
    long Volume() const override { return m_volume; }
    void setVolume(long volume) override {
        calls << QStringLiteral("Volume %1").arg(volume);
        m_volume = volume;
    }
    // The slider tests expect a maximum equal to this value, 187000 by default, after a load.
    long Length() const override { return length; }
    void Play() override { calls << QStringLiteral("Play"); }
    void StopPlayback() override { calls << QStringLiteral("StopPlayback"); }
    bool PositionUpdates() const override { return m_updates; }
    // Logs the change, so the drag tests can see position updates switched off when the handle is
    // pressed.
    void setPositionUpdates(bool enabled) override {
        calls << QStringLiteral("PositionUpdates %1").arg(enabled ? "true" : "false");
        m_updates = enabled;
    }
    void SetPosition(long position) override {
        calls << QStringLiteral("SetPosition %1").arg(position);
    }
    // Always false, whatever was loaded or played.
    bool isPlaying() const override { return false; }
    QString fileName() const override { return m_fileName; }

    // One entry per engine call in call order, as the name and then its argument, e.g.
    // "SetPosition 120000"; tests compare it whole or by index.
    QStringList calls;
    bool loadSucceeds = true;
    long length = 187000;

private:
    QString m_fileName;
    long m_volume = 0;
    // Starts true; only a logged call to setPositionUpdates changes it.
    bool m_updates = true;
};

// The main window's and the browser's player controls, as stand-ins.
struct Panel {
    // QSlider's own default range is 0 to 99, which the PlayIt test uses to show a slider left
    // alone.
    QSlider slider{Qt::Horizontal};
    // Starts at the same text that Stop resets to, so an untouched label and a reset one look the
    // same.
    QLabel label{QStringLiteral("0:00:00")};
};

class PlayerControllerTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the engine and both panels exist before the
    // controller, which is declared last, takes them.
    PlayerControllerTest() : controller(engine) {
        controller.setMainControls(&main.slider, &main.label);
        controller.setBrowserControls(&browser.slider, &browser.label);
        // The lambda reads browserPlayback each time it is called, so a change made in the middle
        // of a test takes effect at the next event.
        controller.setBrowserPlaybackFlag([this] { return browserPlayback; });
    }

    RecordingEngine engine;
    Panel main;
    Panel browser;
    bool browserPlayback = false;
    // Declared last so it is destroyed first, before the engine and widgets it refers to.
    PlayerController controller;
};

// The main slider starts at 0 to 5 so the test shows PlayIt replacing the range; the expected
// order is load, then Volume 100, then Play.
TEST_F(PlayerControllerTest, PlayItLoadsSetsVolumeSizesTheSliderThenPlays) {
    main.slider.setRange(0, 5);
    controller.PlayIt(QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("LoadFile /music/a.mp3"),
                                         QStringLiteral("Volume 100"), QStringLiteral("Play")}));
    EXPECT_EQ(main.slider.minimum(), 0);
    EXPECT_EQ(main.slider.maximum(), 187000);
    EXPECT_EQ(browser.slider.maximum(), 99); // QSlider's own default: untouched
}

// With the flag set only the browser's slider is sized; the main one keeps its 0 to 5.
TEST_F(PlayerControllerTest, PlayItSizesTheBrowsersSliderWhileTheBrowserPlays) {
    browserPlayback = true;
    main.slider.setRange(0, 5);
    controller.PlayIt(QStringLiteral("/music/b.ogg"));
    EXPECT_EQ(browser.slider.maximum(), 187000);
    EXPECT_EQ(main.slider.maximum(), 5);
}

// A failed load logs nothing after LoadFile: no volume, no Play, no new slider range.
TEST_F(PlayerControllerTest, AFileThatDoesNotLoadIsSkippedSilently) {
    engine.loadSucceeds = false;
    main.slider.setRange(0, 5);
    controller.PlayIt(QStringLiteral("/music/broken.mp3"));
    EXPECT_EQ(engine.calls, QStringList{QStringLiteral("LoadFile /music/broken.mp3")});
    EXPECT_EQ(main.slider.maximum(), 5);
    // An Error event changes nothing either.
    emit engine.Error(1, QStringLiteral("broken"));
    EXPECT_EQ(main.label.text(), QStringLiteral("0:00:00"));
}

// An empty location makes no engine call at all; with a location, entry 1 is the volume call
// between load and play.
TEST_F(PlayerControllerTest, PlayButtonWithoutALocationDoesNothing) {
    controller.playButton(QString());
    EXPECT_TRUE(engine.calls.isEmpty());
    controller.playButton(QStringLiteral("/music/c.wav"));
    EXPECT_EQ(engine.calls.value(0), QStringLiteral("LoadFile /music/c.wav"));
    EXPECT_EQ(engine.calls.value(2), QStringLiteral("Play"));
}

// Each step sets the flag, notes the other panel's slider value and label text, emits a position
// and a time, then checks that only the chosen panel changed; e.g. 187 seconds shows as 0:03:07 (3
// × 60 + 7).
TEST_F(PlayerControllerTest, PositionAndTimeGoWhereTheFlagSays) {
    controller.PlayIt(QStringLiteral("/music/a.mp3"));
    // The main slider's range comes from PlayIt; the browser's is set by hand so a position of
    // 187000 fits in it.
    browser.slider.setRange(0, 187000);
    struct Step {
        bool browserFlag;
        long position;
        int seconds;
        const char* text;
    };
    const Step steps[] = {{false, 1500, 1, "0:00:01"},
                          {true, 187000, 187, "0:03:07"},
                          {false, 3000, 3, "0:00:03"}}; // the browser closed
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        browserPlayback = step.browserFlag;
        // Read before the signals are emitted, so any write to the wrong panel shows as a
        // difference afterwards.
        const int otherValue = (step.browserFlag ? main : browser).slider.value();
        const QString otherText = (step.browserFlag ? main : browser).label.text();
        emit engine.position(step.position);
        emit engine.Time(step.seconds);
        Panel& target = step.browserFlag ? browser : main;
        Panel& other = step.browserFlag ? main : browser;
        EXPECT_EQ(target.slider.value(), step.position);
        EXPECT_EQ(target.label.text(), QString::fromLatin1(step.text));
        EXPECT_EQ(other.slider.value(), otherValue);
        EXPECT_EQ(other.label.text(), otherText);
    }
}

// Stop logs only StopPlayback, yet still resets the main slider and label.
TEST_F(PlayerControllerTest, StopResetsTheMainSliderAndLabelEvenWhenNothingPlays) {
    main.slider.setRange(0, 10000);
    main.slider.setValue(4000);
    main.label.setText(QStringLiteral("0:00:04"));
    controller.stopButton();
    EXPECT_EQ(engine.calls, QStringList{QStringLiteral("StopPlayback")});
    EXPECT_EQ(main.slider.value(), 0);
    EXPECT_EQ(main.label.text(), QStringLiteral("0:00:00"));
    // A second Stop on a stopped player does the same, harmlessly.
    controller.stopButton();
    EXPECT_EQ(main.slider.value(), 0);
}

// Pressing the handle turns position updates off at once; moves while it is down log nothing; the
// release seeks once, to the last position, 120000.
TEST_F(PlayerControllerTest, DraggingTheSliderHoldsPositionsAndSeeksOnRelease) {
    main.slider.setRange(0, 187000);
    main.slider.setSliderDown(true); // what a mouse press on the handle does
    EXPECT_EQ(engine.calls, QStringList{QStringLiteral("PositionUpdates false")});
    main.slider.setSliderPosition(90000);
    main.slider.setSliderPosition(120000);
    EXPECT_EQ(engine.calls.size(), 1) << "seeked while still dragging";
    main.slider.setSliderDown(false);
    EXPECT_EQ(engine.calls.value(1), QStringLiteral("SetPosition 120000"));
    EXPECT_EQ(engine.calls.size(), 2);
}

// Actions that change the value without a drag seek at once: one page step from 0 gives 10000, and
// SliderToMaximum gives 187000.
TEST_F(PlayerControllerTest, ClickingTheGrooveOrAKeySeeksAtOnce) {
    main.slider.setRange(0, 187000);
    main.slider.setPageStep(10000);
    main.slider.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(engine.calls, QStringList{QStringLiteral("SetPosition 10000")});
    main.slider.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(engine.calls.value(1), QStringLiteral("SetPosition 187000"));
    // Position reports move the slider without seeking.
    emit engine.position(5000);
    EXPECT_EQ(engine.calls.size(), 2);
}

// A click on the groove, under real mouse events, seeks to the point
// clicked, not one page further.
TEST_F(PlayerControllerTest, AClickOnTheGrooveSeeksToThePointClicked) {
    // The slider must be sized and shown for the mouse event to land on it; x = 300 of a
    // 400-pixel-wide slider is three quarters of the way along.
    main.slider.setRange(0, 187000);
    main.slider.setPageStep(10000);
    main.slider.resize(400, 24);
    main.slider.show();
    QTest::mouseClick(&main.slider, Qt::LeftButton, {}, QPoint(300, 12));
    // A click logs a press (position updates off) and then exactly one seek.
    ASSERT_EQ(engine.calls.size(), 2) << engine.calls.join(", ").toStdString();
    EXPECT_EQ(engine.calls.at(0), QStringLiteral("PositionUpdates false"));
    ASSERT_TRUE(engine.calls.at(1).startsWith(QStringLiteral("SetPosition ")));
    // Skips the 12 characters of "SetPosition " to get the number.
    const long seeked = engine.calls.at(1).mid(12).toLong();
    // Three quarters of 187000 is 140250; the tolerance is a twentieth of the length, 9350.
    EXPECT_NEAR(seeked, 187000 * 3 / 4, 187000 / 20);
}

// No audio output is said in a line the windows show, not swallowed; a
// file that does not load stays silent.
TEST_F(PlayerControllerTest, AMissingAudioOutputIsSaid) {
    // Collects every text the controller sends through playFailed.
    QStringList said;
    QObject::connect(&controller, &PlayerController::playFailed,
                     [&](const QString& text) { said << text; });
    // A file that cannot be loaded sends nothing.
    emit engine.Error(vantrel::engines::PlaybackError::kCannotLoad, QStringLiteral("bad file"));
    EXPECT_TRUE(said.isEmpty());
    emit engine.Error(vantrel::engines::PlaybackError::kAudioOutput,
                      QStringLiteral("No audio output is available; is a sound server running?"));
    // An audio output error is passed on with "Cannot play: " put before the engine's message.
    EXPECT_EQ(said, QStringList{QStringLiteral(
                        "Cannot play: No audio output is available; is a sound server running?")});
}

// Only the slider that shows the playing file seeks it: the browser's idle
// slider does not move a file the main window plays, nor the other way round.
TEST_F(PlayerControllerTest, OnlyTheSliderThatFollowsThePlaybackSeeks) {
    // A seek is expected only when the slider moved is the one the flag picks: main with the flag
    // off, browser with it on.
    const struct {
        bool browserPlays;
        bool moveBrowsers;
        bool seeks;
    } cases[] = {
        {false, false, true},
        {false, true, false},
        {true, true, true},
        {true, false, false},
    };
    for (const auto& c : cases) {
        browserPlayback = c.browserPlays;
        QSlider& slider = c.moveBrowsers ? browser.slider : main.slider;
        slider.setRange(0, 187000);
        // The value is reset before the log is cleared, so a call caused by the reset is not
        // counted.
        slider.setValue(0);
        engine.calls.clear();
        slider.setSliderDown(true);
        slider.setSliderPosition(90000);
        slider.setSliderDown(false);
        // After a drag to 90000 this jumps to 187000, giving the three entries a following slider
        // logs.
        slider.triggerAction(QAbstractSlider::SliderToMaximum);
        const QStringList seeks{QStringLiteral("PositionUpdates false"),
                                QStringLiteral("SetPosition 90000"),
                                QStringLiteral("SetPosition 187000")};
        EXPECT_EQ(engine.calls, c.seeks ? seeks : QStringList())
            << c.browserPlays << c.moveBrowsers;
    }
}

// The browser's widgets are deleted while the flag still points at them; the test passes only if
// PlayIt and the later position and time events do not touch them, and the log still ends with
// Play.
TEST_F(PlayerControllerTest, TheBrowsersControlsMayGoAway) {
    auto slider = std::make_unique<QSlider>();
    auto label = std::make_unique<QLabel>();
    controller.setBrowserControls(slider.get(), label.get());
    browserPlayback = true;
    slider.reset();
    label.reset();
    controller.PlayIt(QStringLiteral("/music/a.mp3"));
    emit engine.position(100);
    emit engine.Time(1);
    EXPECT_EQ(engine.calls.last(), QStringLiteral("Play"));
}

// createPlaybackEngine hands out what the installed factory returns; an empty factory brings back
// the default engine, which is not a RecordingEngine and starts at volume 100.
TEST(PlaybackEngineFactory, HandsOutTheFactorysEngineUntilReset) {
    RecordingEngine* made = nullptr;
    vantrel::engines::setPlaybackEngineFactory([&made] {
        auto engine = std::make_unique<RecordingEngine>();
        made = engine.get();
        return engine;
    });
    const std::unique_ptr<PlaybackEngine> fake = vantrel::engines::createPlaybackEngine();
    EXPECT_EQ(fake.get(), made);
    vantrel::engines::setPlaybackEngineFactory({});
    const std::unique_ptr<PlaybackEngine> real = vantrel::engines::createPlaybackEngine();
    EXPECT_EQ(dynamic_cast<RecordingEngine*>(real.get()), nullptr);
    EXPECT_EQ(real->Volume(), 100);
}

// The whole panel with the real engine and a real sound server.
class PlayerWithRealEngineTest : public ::testing::Test {
protected:
    // ensureAudioServer returns empty text on success, otherwise a message that is printed when
    // the test stops.
    void SetUp() override {
        const QString server = ensureAudioServer();
        ASSERT_TRUE(server.isEmpty()) << server.toStdString();
        engine = vantrel::engines::createPlaybackEngine();
    }
    QTemporaryDir dir;
    std::unique_ptr<PlaybackEngine> engine;
};

// Plays a 6-second tone, so the slider's maximum is about 6000 and the label reaches 0:00:01 after
// a second of playback.
TEST_F(PlayerWithRealEngineTest, TheMainSliderAndLabelFollowAndStopResetsThem) {
    const QString file = makePlaybackTone(dir, QStringLiteral("mp3"), 6.0);
    ASSERT_FALSE(file.isEmpty());
    Panel main;
    PlayerController controller(*engine);
    controller.setMainControls(&main.slider, &main.label);
    controller.playButton(file);
    EXPECT_NEAR(main.slider.maximum(), 6000, 100);
    ASSERT_TRUE(waitUntil([&] { return main.label.text() == QLatin1String("0:00:01"); }));
    EXPECT_GE(main.slider.value(), 1000);

    // Seek by dragging.
    main.slider.setSliderDown(true);
    main.slider.setSliderPosition(4000);
    main.slider.setSliderDown(false);
    ASSERT_TRUE(waitUntil([&] { return main.label.text() == QLatin1String("0:00:04"); }));
    EXPECT_GE(main.slider.value(), 4000);

    controller.stopButton();
    EXPECT_EQ(main.slider.value(), 0);
    EXPECT_EQ(main.label.text(), QStringLiteral("0:00:00"));
    // The condition is never true, so this waits the whole 500 ms for any late position report to
    // arrive.
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(main.slider.value(), 0) << "a report of the stopped playback moved the slider";
    EXPECT_EQ(main.label.text(), QStringLiteral("0:00:00"));
}

// Counts beeps through the beep handler; TearDown removes the handler so later tests do not bump a
// freed counter.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString server = ensureAudioServer();
        ASSERT_TRUE(server.isEmpty()) << server.toStdString();
        vantrel::player::setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override { vantrel::player::setBeepHandler({}); }
    QTemporaryDir dir;
    int beeps = 0;
};

// A missing file or an empty path beeps before playSoundAsync returns; a file that exists but is
// not a sound beeps later, so that case waits up to 10 seconds.
TEST_F(SoundTest, AMissingOrUnplayableFileBeeps) {
    vantrel::player::playSoundAsync(dir.filePath(QStringLiteral("missing.wav")));
    EXPECT_EQ(beeps, 1);
    vantrel::player::playSoundAsync(QString());
    EXPECT_EQ(beeps, 2);
    const QString text = writeFile(dir.filePath(QStringLiteral("notify.wav")), "not a sound");
    vantrel::player::playSoundAsync(text);
    EXPECT_TRUE(waitUntil([&] { return beeps == 3; }, 10000));
}

// A 30-second wav is replaced by a 1-second ogg; the stream count dropping to 0 within 20 seconds
// shows the first sound was stopped, not left to finish, and no beep means neither failed.
TEST_F(SoundTest, ASoundPlaysInTheBackgroundAndANewOneReplacesIt) {
    const QString first = makePlaybackTone(dir, QStringLiteral("wav"), 30.0);
    const QString second = makePlaybackTone(dir, QStringLiteral("ogg"), 1.0);
    vantrel::player::playSoundAsync(first);
    ASSERT_TRUE(waitUntil([] { return soundServerStreamsOfThisProcess() == 1; }, 15000));
    vantrel::player::playSoundAsync(second);
    // The short one plays out and nothing is left, long before the first one
    // would have ended.
    EXPECT_TRUE(waitUntil([] { return soundServerStreamsOfThisProcess() == 0; }, 20000));
    EXPECT_EQ(beeps, 0);
}

} // namespace
