// The countdown window and the power-off module. Every test here runs with a
// recorder in place of the real power-off, and the real one refuses anyway
// while VANTREL_NO_POWEROFF is set (the shared test main sets it).
#include "burn/EndSound.h"
#include "burn/NoticeCommand.h"
#include "burn/frmTurnOff.h"
#include "burn/mdlShutDown.h"
#include "platform/MessageBoxes.h"
#include "player/SoundPlayer.h"
#include "tracks/ProgramState.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using vantrel::burn::frmTurnOff;

namespace {

// Stands in for the power-off service: each PowerOff call is counted, and when refuse is set it
// throws a ShutDownError carrying kShutdownNoPrivilege and the text "refused", which the refusal
// test expects to see appended to the warning box.
class PowerOffRecorder : public vantrel::burn::PowerOffService {
public:
    int calls = 0;
    bool refuse = false;
    void PowerOff() override {
        ++calls;
        if (refuse) {
            throw vantrel::burn::ShutDownError(vantrel::burn::kShutdownNoPrivilege,
                                               QStringLiteral("refused"));
        }
    }
};

// Installs the recorder before each test and puts the previous service back afterwards. Closing is
// cleared on both sides because a successful power-off sets it, and a leftover true would carry
// into the next test in the same process.
class ShutDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = vantrel::burn::setPowerOffService(&power);
        vantrel::tracks::programFlags().Closing = false;
    }
    void TearDown() override {
        vantrel::burn::setPowerOffService(previous);
        vantrel::tracks::programFlags().Closing = false;
    }
    // The countdown's visible number, taken from the label the window names lblSecToShutDown.
    QString seconds(frmTurnOff& window) {
        return window.findChild<QLabel*>(QStringLiteral("lblSecToShutDown"))->text();
    }

    PowerOffRecorder power;
    vantrel::burn::PowerOffService* previous = nullptr;
    // Counts calls of the close callback handed to each frmTurnOff; the tests expect it only after
    // a power-off that went through.
    int closed = 0;
};

TEST_F(ShutDownTest, CountsDownFromThirtyAndShutsDownAtTheTickShowingZero) {
    frmTurnOff window([this] { ++closed; });
    window.show();
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblApplInfo"))->text(),
              QStringLiteral("Vantrel 2.0"));
    // StartShutDown shows the starting number at once and starts Timer1 at 1000 ms, so each
    // Timer1_Timer call below stands for one second.
    window.StartShutDown(30);
    EXPECT_EQ(seconds(window), QStringLiteral("30"));
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_EQ(window.Timer1->interval(), 1000);
    // Ticks one to twenty-nine bring the label from 30 down to 1, and none of them may power off.
    for (int shown = 29; shown >= 1; --shown) {
        window.Timer1_Timer();
        EXPECT_EQ(seconds(window), QString::number(shown));
        EXPECT_EQ(power.calls, 0);
    }
    // The thirtieth tick gives 30 - 30 = 0, and it powers off on that same tick, not one tick
    // later. It then runs the close callback, sets Closing, stops the timer and hides the window.
    window.Timer1_Timer();
    EXPECT_EQ(seconds(window), QStringLiteral("0"));
    EXPECT_EQ(power.calls, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(vantrel::tracks::programFlags().Closing);
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ShutDownTest, TimerDrivesTheCountdown) {
    frmTurnOff window([this] { ++closed; });
    window.show();
    window.StartShutDown(1);
    EXPECT_EQ(seconds(window), QStringLiteral("1"));
    // With one second to go, the real timer's first 1000 ms tick reaches zero. The loop polls
    // every 50 ms and gives up after 20 s so a stuck timer fails the test instead of hanging it.
    QElapsedTimer clock;
    clock.start();
    while (closed == 0 && clock.elapsed() < 20000) {
        QTest::qWait(50);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(power.calls, 1);
}

TEST_F(ShutDownTest, CancelLeavesTheMachineRunning) {
    frmTurnOff window([this] { ++closed; });
    window.show();
    window.StartShutDown(30);
    // One tick in, so the label shows 29 when Cancel is pressed.
    window.Timer1_Timer();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    // Cancel stops the timer and hides the window without a power-off or the close callback, and
    // Closing stays false.
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(power.calls, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(vantrel::tracks::programFlags().Closing);
}

TEST_F(ShutDownTest, ARefusedPowerOffSaysWhyAndKeepsTheProgramRunning) {
    power.refuse = true;
    struct Case {
        const char* name;
        bool byButton;
    };
    // Two routes reach the same refused power-off: the Shutdown Now button with 30 s left, or a
    // single tick with 1 s left. Both must end the same way.
    for (const Case c : {Case{"Shutdown Now", true}, Case{"end of the countdown", false}}) {
        SCOPED_TRACE(c.name);
        // The fixture lives across both passes, so the counters are reset for each case.
        closed = 0;
        power.calls = 0;
        QList<vantrel::platform::MessageRequest> boxes;
        // Records every message box and answers Ok, so no modal box waits for a user. The script
        // ends with each loop pass.
        vantrel::platform::ScopedMessageScript script(
            [&](const vantrel::platform::MessageRequest& request) {
                boxes << request;
                return vantrel::platform::MessageAnswer::Ok;
            });
        frmTurnOff window([this] { ++closed; });
        window.show();
        window.StartShutDown(c.byButton ? 30 : 1);
        if (c.byButton) {
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdTurnOffNow")),
                              Qt::LeftButton);
        } else {
            window.Timer1_Timer();
        }
        // After a refusal the label still reads 0 and exactly one attempt was made. The close
        // callback never runs and Closing stays false, so the program keeps running while the
        // window hides.
        EXPECT_EQ(seconds(window), QStringLiteral("0"));
        EXPECT_EQ(power.calls, 1);
        EXPECT_EQ(closed, 0);
        EXPECT_FALSE(vantrel::tracks::programFlags().Closing);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.Timer1->isActive());
        ASSERT_EQ(boxes.size(), 1);
        // The box joins the window's fixed sentence and the error's description, "refused", with a
        // blank line between them.
        EXPECT_EQ(boxes.at(0).text,
                  QStringLiteral("The computer could not be turned off.\n\nrefused"));
        EXPECT_EQ(boxes.at(0).icon, vantrel::platform::MessageIcon::Warning);
    }
}

TEST_F(ShutDownTest, ShutdownSystemRefusesUnknownFlags) {
    try {
        // The flag is turned down before the power-off service is reached, which is why
        // power.calls is still 0 afterwards.
        vantrel::burn::ShutdownSystem(0x4); // a reboot
        FAIL() << "no error";
    } catch (const vantrel::burn::ShutDownError& error) {
        EXPECT_EQ(error.Number(), 0x8004062Au);
        EXPECT_EQ(error.Description(), QStringLiteral("Invalid parameter to ShutdownSystem: 4"));
        // Only the end of the source is fixed here; the next test pins the whole string.
        EXPECT_TRUE(error.Source().endsWith(QStringLiteral(".mShutDown")));
    }
    EXPECT_EQ(power.calls, 0);
    // The accepted flag goes through the installed recorder and returns true.
    EXPECT_TRUE(vantrel::burn::ShutdownSystem(vantrel::burn::EWX_SHUTDOWN));
    EXPECT_EQ(power.calls, 1);
}

TEST_F(ShutDownTest, RealPowerOffRefusesInsideTests) {
    ASSERT_TRUE(qEnvironmentVariableIsSet("VANTREL_NO_POWEROFF"));
    // With no service installed, ShutdownSystem takes the real power-off path. Because
    // VANTREL_NO_POWEROFF is set, that path throws instead of turning the machine off.
    vantrel::burn::setPowerOffService(nullptr);
    try {
        vantrel::burn::ShutdownSystem(vantrel::burn::EWX_SHUTDOWN);
        FAIL() << "the real power-off was not refused";
    } catch (const vantrel::burn::ShutDownError& error) {
        EXPECT_EQ(error.Number(), 0x8004062Bu);
        EXPECT_TRUE(error.Description().startsWith(QStringLiteral("ShutdownSystem failed: ")));
        EXPECT_EQ(error.Source(), QStringLiteral("burn_tests.mShutDown"));
    }
    // Puts the recorder back, so the rest of the test and TearDown see the same setup as every
    // other test.
    vantrel::burn::setPowerOffService(&power);
}

TEST(EndActions, NoticeCommandRunsTheProgramWithItsArguments) {
    vantrel::test::ScopedProgramHome home;
    const QString marker = home.scratch() + QStringLiteral("/with space");
    // RunNoticeCommand returns true once the program has started, and the file appears later,
    // hence the polling. The quoted path keeps its blank and reaches touch as one argument.
    EXPECT_TRUE(vantrel::burn::RunNoticeCommand(QStringLiteral("/usr/bin/touch \"") + marker +
                                                QLatin1Char('"')));
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(marker) && clock.elapsed() < 20000) {
        QTest::qWait(50);
    }
    EXPECT_TRUE(QFileInfo::exists(marker));
    // No shell: a ";" is only an argument.
    const QString injected = home.scratch() + QStringLiteral("/injected");
    // Without a shell, echo gets ";", "/usr/bin/touch" and the path as plain arguments, so nothing
    // creates the injected file.
    EXPECT_TRUE(
        vantrel::burn::RunNoticeCommand(QStringLiteral("/bin/echo ; /usr/bin/touch ") + injected));
    // A command started after it has ended by the time its own file shows.
    const QString later = home.scratch() + QStringLiteral("/later");
    EXPECT_TRUE(vantrel::burn::RunNoticeCommand(QStringLiteral("/usr/bin/touch ") + later));
    clock.restart();
    while (!QFileInfo::exists(later) && clock.elapsed() < 20000) {
        QTest::qWait(50);
    }
    EXPECT_TRUE(QFileInfo::exists(later));
    // Checked only after the later file exists, so a touch started by the ";" line would already
    // have finished.
    EXPECT_FALSE(QFileInfo::exists(injected));
    // A blank line and a program that cannot be started both return false rather than throwing.
    EXPECT_FALSE(vantrel::burn::RunNoticeCommand(QStringLiteral("   ")));
    EXPECT_FALSE(vantrel::burn::RunNoticeCommand(QStringLiteral("/no/such/program")));
}

// Paths with blanks as a Linux user quotes them reach the program whole.
TEST(EndActions, NoticeCommandTakesSingleQuotesAndBackslashes) {
    vantrel::test::ScopedProgramHome home;
    const QString folder = home.scratch() + QStringLiteral("/My Sounds");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString line;
        QString made;
    } cases[] = {
        {QStringLiteral("/usr/bin/touch '") + folder + QStringLiteral("/single quoted'"),
         folder + QStringLiteral("/single quoted")},
        {QStringLiteral("/usr/bin/touch ") + home.scratch() +
             QStringLiteral("/My\\ Sounds/back\\ slashed"),
         folder + QStringLiteral("/back slashed")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(vantrel::burn::RunNoticeCommand(c.line)) << c.line.toStdString();
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(c.made) && clock.elapsed() < 20000) {
            QTest::qWait(50);
        }
        EXPECT_TRUE(QFileInfo::exists(c.made)) << c.line.toStdString();
    }
    // Exactly two files in the folder shows that each line made a single file with its blanks
    // intact, not pieces of a split path.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST(EndActions, EndSoundReturnsAtOnceForMissingAndRealFiles) {
    vantrel::test::ScopedProgramHome home;
    const QString wav = home.scratch() + QStringLiteral("/beep.wav");
    // Uses ffmpeg's lavfi sine source to make a real 0.2 s WAV, so the sound path is fed a
    // playable file.
    ASSERT_EQ(vantrel::test::runProgram(QStringLiteral("ffmpeg"),
                                        {QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                         QStringLiteral("error"), QStringLiteral("-f"),
                                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         QStringLiteral("sine=duration=0.2"), wav}),
              0);
    int beeps = 0;
    // Counts beeps through a handler that captures a local counter.
    vantrel::player::setBeepHandler([&beeps] { ++beeps; });
    QElapsedTimer clock;
    clock.start();
    vantrel::burn::PlayEndSound(home.scratch() + QStringLiteral("/missing.wav"));
    // A missing file beeps at once, synchronously, rather than failing.
    EXPECT_EQ(beeps, 1);              // a missing file beeps at once
    vantrel::burn::PlayEndSound(wav); // plays in the background, or beeps without a server
    // Both calls together must come back within 5 s, so neither may wait for playback to end.
    EXPECT_LT(clock.elapsed(), 5000);
    // Whatever the sound service says arrives later and must not crash.
    QTest::qWait(500);
    // Clears the handler so no later beep writes into the finished test's local counter.
    vantrel::player::setBeepHandler({});
}

} // namespace
