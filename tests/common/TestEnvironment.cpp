#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace vantrel::test {

namespace {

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
    process.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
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

} // namespace vantrel::test
