/*
 * Sets up the sound server and the helpers that the playback tests share. ensureAudioServer checks
 * once whether a server answers pactl info. If none does, it starts a private PulseAudio server
 * through PrivateServer. PrivateServer points PULSE_SERVER for this process and its children at
 * that server, and gtest stops it after the last test. waitUntil polls a condition while pumping
 * the event loop, soundServerStreamsOfThisProcess counts this process's streams on the server, and
 * makePlaybackTone picks codec options by format for makeTone.
 */
#include "PlaybackTestSupport.h"

#include "AudioFixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace vantrel::test {

namespace {

bool serverAnswers(const QProcessEnvironment& environment) {
    QProcess pactl;
    pactl.setProcessEnvironment(environment);
    pactl.setStandardOutputFile(QProcess::nullDevice());
    pactl.setStandardErrorFile(QProcess::nullDevice());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    // pactl gets 15 s. If it does not start or finish, that counts as no server, and a hanging
    // pactl is killed first.
    if (!pactl.waitForStarted() || !pactl.waitForFinished(15000)) {
        pactl.kill();
        pactl.waitForFinished();
        return false;
    }
    return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

// The server this process started; stopped by the test environment's tear
// down, which runs once all tests of the process are done.
class PrivateServer : public ::testing::Environment {
public:
    // Returns an empty text once the server answers, or else the reason it could not be started.
    QString start() {
        if (!m_runtime.isValid()) {
            return QStringLiteral("cannot create a runtime folder for PulseAudio");
        }
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        QProcess pulse;
        pulse.setProcessEnvironment(environment());
        // The server also ends a minute after its last client, should this
        // process die before its tear down.
        pulse.setStandardOutputFile(QProcess::nullDevice());
        pulse.setStandardErrorFile(QProcess::nullDevice());
        // With --daemonize=yes the started process returns once the daemon runs, so
        // waitForFinished below waits for that, not for the server's end.
        pulse.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=yes"),
                     QStringLiteral("--exit-idle-time=60"), QStringLiteral("--system=false"),
                     QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                     QStringLiteral("--load=module-native-protocol-unix")});
        if (!pulse.waitForStarted()) {
            return QStringLiteral("pulseaudio is not installed (scripts/bootstrap.sh installs it)");
        }
        pulse.waitForFinished(30000);
        // Set before the server is known to answer, so TearDown still kills a server that failed
        // the check below.
        m_started = true;
        // This process and its children talk to the private server only.
        qputenv("PULSE_SERVER", serverAddress().toUtf8());
        QDeadlineTimer deadline(30000);
        // Polls every 100 ms for up to 30 s. systemEnvironment now carries the PULSE_SERVER that
        // was just set.
        while (!serverAnswers(QProcessEnvironment::systemEnvironment())) {
            if (deadline.hasExpired()) {
                return QStringLiteral("the private PulseAudio server did not come up");
            }
            QThread::msleep(100);
        }
        return {};
    }

    void TearDown() override {
        if (!m_started) {
            return;
        }
        QProcess kill;
        // Uses the same runtime folder, so --kill reaches this server.
        kill.setProcessEnvironment(environment());
        kill.start(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
        kill.waitForFinished(15000);
        m_started = false;
    }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // Once start has run, the process environment holds PULSE_SERVER, so it is removed here
        // and pulseaudio sees only XDG_RUNTIME_DIR.
        environment.remove(QStringLiteral("PULSE_SERVER"));
        return environment;
    }
    QString serverAddress() const {
        return QStringLiteral("unix:") + m_runtime.path() + QStringLiteral("/pulse/native");
    }

    // Made under the system temp folder with a random suffix, and removed together with the
    // object.
    QTemporaryDir m_runtime{QDir::tempPath() + QStringLiteral("/vantrel-pulse-XXXXXX")};
    bool m_started = false;
};

} // namespace

QString ensureAudioServer() {
    // The static makes this run once per process; every later call returns the first result.
    static const QString result = []() -> QString {
        if (serverAnswers(QProcessEnvironment::systemEnvironment())) {
            return {};
        }
        // gtest owns the environment and deletes it after the last test.
        auto* server = new PrivateServer;
        ::testing::AddGlobalTestEnvironment(server);
        return server->start();
    }();
    return result;
}

int soundServerStreamsOfThisProcess() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    // Returns -1 when pactl cannot start, times out or fails, and no test's comparison with 0 or 1
    // accepts -1. pactl inherits the PULSE_SERVER set for this process.
    if (!pactl.waitForStarted() || !pactl.waitForFinished(15000) || pactl.exitCode() != 0) {
        return -1;
    }
    const QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
    // Each stream's listing carries the pid of its process, e.g. application.process.id = "4242",
    // so counting the matches counts this process's streams.
    const QRegularExpression ownStream(QStringLiteral("application\\.process\\.id = \"%1\"")
                                           .arg(QCoreApplication::applicationPid()));
    int count = 0;
    for (auto it = ownStream.globalMatch(listing); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // A condition that is already true returns at once, without pumping events.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Runs queued events, cross-thread reports among them, for up to 20 ms, then sleeps 5 ms
        // before checking again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QString makePlaybackTone(const QTemporaryDir& dir, const QString& format, double seconds) {
    QStringList codec;
    if (format == QLatin1String("mp3")) {
        codec = {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                 QStringLiteral("128k")};
    } else if (format == QLatin1String("ogg")) {
        codec = {QStringLiteral("-c:a"), QStringLiteral("libvorbis")};
    }
    // The name holds both duration and format, so 2.0 with wav gives tone2.wav and 0.6 with ogg
    // gives tone0.6.ogg. One test's tones therefore never overwrite each other. wav passes no
    // codec options.
    return makeTone(dir.filePath(QStringLiteral("tone%1.").arg(seconds) + format), seconds, 44100,
                    2, codec);
}

} // namespace vantrel::test
