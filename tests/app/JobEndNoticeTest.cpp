// Desktop notifications at the end of a job, sent over a session bus the
// test starts (dbus-daemon) to a small notification server of its own.
#include "app/JobEndNotice.h"
#include "TestEnvironment.h"
#include "platform/MessageBoxes.h"
#include "tools/g_frmConverter.h"

#include <QApplication>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// What a notification server receives.
struct Notice {
    // Keeps only the Notify arguments the tests check; the replaces-id, actions and timeout
    // arguments are received and dropped.
    QString app;
    QString icon;
    QString summary;
    QString body;
    QVariantMap hints;
};

// The server side of org.freedesktop.Notifications, recording every call.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Grows as bus calls are delivered through the event loop, so tests read it only after
    // waitForNotices has run that loop.
    QList<Notice> received;

public slots:
    // ExportAllSlots publishes this slot, so its parameter list must match the bus method's
    // signature; the unnamed parameters are taken and ignored. The returned id is the count of
    // notices so far, so ids start at 1 and rise by one.
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        received << Notice{app, icon, summary, body, hints};
        return static_cast<uint>(received.size());
    }
};

// A session bus of the test's own, for the whole test program: the program's
// side connects to it as its session bus on first use.
class SessionBus {
public:
    // Function-local static, so the daemon starts when the first SetUp asks for it and is shared
    // by every test in the process until it exits.
    static SessionBus& instance() {
        static SessionBus bus;
        return bus;
    }
    // An empty address means the daemon did not start or printed no address in time; SetUp then
    // fails the test.
    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    SessionBus() {
        // --nofork keeps the daemon as this QProcess's child, so the destructor can kill it; the
        // socket lives in the temporary directory, and --print-address=1 sends the address to
        // standard output.
        m_daemon.start("dbus-daemon",
                       {"--session", "--nofork", "--nopidfile",
                        "--address=unix:path=" + m_dir.path() + "/bus", "--print-address=1"});
        if (!m_daemon.waitForStarted(10000)) {
            return;
        }
        // Collects output, letting the event loop run, until a full line arrives or the daemon
        // stops, for at most 30 s; the wait's result is ignored, and whatever text arrived becomes
        // the address.
        QByteArray line;
        (void)QTest::qWaitFor(
            [&] {
                line += m_daemon.readAllStandardOutput();
                return line.contains('\n') || m_daemon.state() != QProcess::Running;
            },
            30000);
        m_address = QString::fromUtf8(line).trimmed();
        // Later QDBusConnection::sessionBus() calls in the program's code then reach this daemon
        // instead of the desktop's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    // Runs at program exit, so the daemon does not outlive the test program.
    ~SessionBus() {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // Declared first so that it is destroyed last: members go in reverse order, so the socket's
    // folder is removed only after the daemon is gone.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

class JobEndNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Checks that dbus-daemon is installed before SessionBus::instance() tries to start it.
        VANTREL_REQUIRE(!QStandardPaths::findExecutable("dbus-daemon").isEmpty(),
                        "dbus-daemon is missing (the dbus package)");
        ASSERT_TRUE(SessionBus::instance().running());
        // Clears any active window left by an earlier test, because NotifyJobEnd sends nothing
        // while a window of the program is active.
        QApplication::setActiveWindow(nullptr);
    }
    void TearDown() override { stopServer(); }

    void startServer() {
        // A named connection of its own owns the notification service, apart from the program's
        // session connection, so the program's call really crosses the bus.
        m_listener = QDBusConnection::connectToBus(SessionBus::instance().address(),
                                                   QStringLiteral("notification-server"));
        ASSERT_TRUE(m_listener.isConnected());
        // The object path and then the service name the desktop notification specification uses;
        // the service is registered last, so the name appears only once the object can answer.
        ASSERT_TRUE(m_listener.registerObject("/org/freedesktop/Notifications", &server,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_listener.registerService("org.freedesktop.Notifications"));
    }
    void stopServer() {
        // Does nothing in a test that never called startServer, where m_listener is still the
        // never-connected "no-server-yet" connection.
        if (!m_listener.isConnected()) {
            return;
        }
        // Releases the name so the next test sees the bus without a notification server unless it
        // starts its own.
        m_listener.unregisterService("org.freedesktop.Notifications");
        m_listener.unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }

    bool waitForNotices(int count) {
        // Runs the event loop for up to 20 s so that both bus traffic and slot calls are
        // delivered; true as soon as count notices have arrived.
        return QTest::qWaitFor([&] { return server.received.size() >= count; }, 20000);
    }

    NotificationServer server;

private:
    // Made from a connection name that was never connected, so isConnected() stays false until
    // startServer replaces it.
    QDBusConnection m_listener{QStringLiteral("no-server-yet")};
};

} // namespace

// Checks only the texts a JobEnd carries; no bus is needed, so this is a plain TEST without the
// fixture.
TEST(JobEndTextTest, SaysHowTheJobEnded) {
    const struct {
        app::JobEnd end;
        const char* summary;
        const char* body;
        bool failed;
    } cases[] = {
        {app::BurnEnded("Road Trip", 14, true), "Road Trip written and verified: 14 tracks", "",
         false},
        {app::BurnEnded("NEW_MP3_CD", 1, false), "NEW_MP3_CD written: 1 track", "", false},
        {app::BurnFailed("Road Trip", "Write error (5)"), "Road Trip was not written",
         "Write error (5)", true},
        {app::ConversionEnded("/music/a.wav.MP3"), "a.wav.MP3 converted", "/music/a.wav.MP3",
         false},
        {app::ConversionFailed("/music/a.ogg", "No space left (28)"), "a.ogg was not converted",
         "No space left (28)", true},
    };
    for (const auto& c : cases) {
        // Names the failing case by its expected summary.
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(c.end.summary, c.summary);
        EXPECT_EQ(c.end.body, c.body);
        EXPECT_EQ(c.end.failed, c.failed);
    }
}

TEST_F(JobEndNoticeTest, SentWithTheProgramsIconWhileNoWindowIsActive) {
    startServer();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    // True because a notice was sent: SetUp left no active window, and the line above confirms it.
    EXPECT_TRUE(app::NotifyJobEnd(app::BurnEnded("Road Trip", 14, true)));
    ASSERT_TRUE(waitForNotices(1));
    const Notice& notice = server.received.first();
    // App name, icon and the desktop-entry hint are the program's own, not taken from the JobEnd.
    EXPECT_EQ(notice.app, "Vantrel");
    EXPECT_EQ(notice.icon, "vantrel");
    EXPECT_EQ(notice.summary, "Road Trip written and verified: 14 tracks");
    EXPECT_EQ(notice.body, "");
    EXPECT_EQ(notice.hints.value("desktop-entry").toString(), "vantrel");
}

TEST_F(JobEndNoticeTest, NoneWhileAWindowOfTheProgramIsActive) {
    startServer();
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    // Waits until the window system reports the window active, since NotifyJobEnd looks at the
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // False: nothing goes to the bus for this burn.
    EXPECT_FALSE(app::NotifyJobEnd(app::BurnEnded("Road Trip", 14, true)));
    // Sent once the user is elsewhere; only that one arrives.
    QApplication::setActiveWindow(nullptr);
    window.hide();
    EXPECT_TRUE(app::NotifyJobEnd(app::BurnFailed("Road Trip", "Write error (5)")));
    ASSERT_TRUE(waitForNotices(1));
    // Exactly one: the notice refused while the window was active was not queued and sent later.
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received.first().summary, "Road Trip was not written");
    EXPECT_EQ(server.received.first().body, "Write error (5)");
}

// No notification server on the bus: the call goes off and nothing waits
// for it, nothing fails.
TEST_F(JobEndNoticeTest, WithoutANotificationServerNothingHappens) {
    // The program's own session connection, which after SetUp points at the test's bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The previous test's server may still hold the name for a moment after stopServer; this waits
    // up to 10 s until the bus no longer lists it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !bus.interface()->isServiceRegistered("org.freedesktop.Notifications").value();
        },
        10000));
    QElapsedTimer clock;
    clock.start();
    // The return value is not checked; what matters is that the call returns well under 5 s, so
    // nothing blocks while waiting for a reply that never comes.
    app::NotifyJobEnd(app::BurnEnded("Road Trip", 14, true));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(server.received.isEmpty());
}

// A real conversion in the real converter window, ended while the window
// is not the active one.
TEST_F(JobEndNoticeTest, TheConverterSaysItsConversionEnded) {
    startServer();
    test::ScopedProgramHome home;
    // Any message box from the converter fails the test; it is still answered Ok so the code can
    // go on.
    const platform::ScopedMessageScript noBoxes([](const platform::MessageRequest& request) {
        ADD_FAILURE() << "unexpected message: " << request.text;
        return platform::MessageAnswer::Ok;
    });
    const QString source = home.scratch() + "/tone.wav";
    // A one-second sine tone from ffmpeg's lavfi source, so ffmpeg must be installed.
    ASSERT_EQ(test::runProgram("ffmpeg",
                               {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=22050:duration=1", "-y", source}),
              0);
    tools::g_frmConverter converter;
    // Hooked up before the conversion starts, so the end of this conversion is reported.
    app::NotifyWhenConversionEnds(converter);
    converter.SetSource(source);
    converter.SetTarget(source + ".MP3");
    auto* convert = converter.findChild<QPushButton*>("cmdConvert");
    ASSERT_NE(convert, nullptr);
    convert->click();
    // The converter window is never shown, so no window of the program is active when the
    // conversion ends.
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_EQ(server.received.first().summary, "tone.wav.MP3 converted");
    // The output really exists, so the notice followed a real conversion.
    EXPECT_TRUE(QFileInfo(source + ".MP3").size() > 0);
}

#include "JobEndNoticeTest.moc"
