/*
 * Isolates a test's environment, reads and writes files, runs child processes and answers modal
 * dialogs. ScopedProgramHome records VANTREL_HOME and XDG_CONFIG_HOME, points them into its own
 * temporary folder, and restores them when destroyed. The other helpers keep no state, except that
 * whenModal's timer fires only while the caller runs an event loop.
 */
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace vantrel::test {

namespace {

// Returns nullopt for an unset variable, so restoreEnv can tell unset apart from set but empty.
std::optional<QByteArray> takeEnv(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

void restoreEnv(const char* name, const std::optional<QByteArray>& value) {
    if (value) {
        qputenv(name, *value);
    } else {
        qunsetenv(name);
    }
}

} // namespace

// The initializers record the old values before the body overwrites them; m_dir is declared first,
// so it already exists here.
ScopedProgramHome::ScopedProgramHome()
    : m_oldHome(takeEnv("VANTREL_HOME")), m_oldConfig(takeEnv("XDG_CONFIG_HOME")) {
    QDir().mkpath(home());
    QDir().mkpath(configHome());
    qputenv("VANTREL_HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
}

ScopedProgramHome::~ScopedProgramHome() {
    restoreEnv("VANTREL_HOME", m_oldHome);
    restoreEnv("XDG_CONFIG_HOME", m_oldConfig);
}

bool strictTests() {
    // qEnvironmentVariableIntValue gives 0 for an unset or non-numeric value, so only a nonzero
    // number turns strict mode on.
    return qEnvironmentVariableIntValue("VANTREL_TESTS_STRICT") != 0;
}

QString ScopedProgramHome::home() const {
    return m_dir.path() + QStringLiteral("/home");
}

QString ScopedProgramHome::configHome() const {
    return m_dir.path() + QStringLiteral("/config");
}

QString ScopedProgramHome::scratch(const QString& name) const {
    const QString path = m_dir.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int runProgram(const QString& program, const QStringList& arguments, QByteArray* out,
               int timeoutMs) {
    QProcess process;
    // Without out, the child's output goes straight to the test's own output; with it, standard
    // error is kept apart and not returned.
    process.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        // A child still running at the timeout is killed and waited for before -1 is returned.
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out) {
        *out = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString debianPython() {
    return QStringLiteral("/usr/bin/python3");
}

void whenModal(std::function<void(QWidget*)> answer, int giveUpMs) {
    // The timer has no parent and deletes itself with deleteLater once it stops; it polls every 20
    // ms and fires only while an event loop runs, such as the one a dialog's exec() starts.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, giveUpMs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before answer runs, so a later tick cannot answer the same window again.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (clock->elapsed() > giveUpMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace vantrel::test
