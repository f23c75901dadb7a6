/*
 * Turns the machine off through a service that can be replaced. ShutdownSystem checks the flags,
 * then calls the installed PowerOffService if one is set, or else a local LogindPowerOff that
 * talks to logind on the system bus. Every failure is raised as ShutDownError, carrying a number,
 * a description and a source built from the running executable's name. setPowerOffService swaps
 * the single process-wide pointer and returns the previous one.
 */
#include "burn/mdlShutDown.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

#include <utility>

namespace vantrel::burn {

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

QString errorSource() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // When the executable path gives no file name, the application name set in Qt is used instead.
    if (name.isEmpty()) {
        name = QCoreApplication::applicationName();
    }
    return name + QStringLiteral(".mShutDown");
}

// logind's PowerOff on the system bus, not asking the user for a password
// (polkit decides whether this session may power the machine off).
class LogindPowerOff : public PowerOffService {
public:
    void PowerOff() override {
        // Checked before the bus is touched, so with the variable set nothing is sent to logind.
        if (qEnvironmentVariableIsSet("VANTREL_NO_POWEROFF")) {
            throw ShutDownError(kShutdownFailed,
                                QStringLiteral("ShutdownSystem failed: powering off is disabled "
                                               "by VANTREL_NO_POWEROFF."));
        }
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            throw ShutDownError(kShutdownFailed, QStringLiteral("ShutdownSystem failed: ") +
                                                     bus.lastError().message());
        }
        QDBusInterface manager(kLogindService, kLogindPath, kLogindManager, bus);
        const QDBusReply<QString> allowed = manager.call(QStringLiteral("CanPowerOff"));
        // Only an explicit "no" refuses here. An invalid reply, or any other answer such as
        // "challenge", goes on to the PowerOff call, and that call's own error is what gets
        // reported.
        if (allowed.isValid() && allowed.value() == QLatin1String("no")) {
            throw ShutDownError(kShutdownNoPrivilege,
                                QStringLiteral("Can't enable shutdown: You do not have the "
                                               "privileges to shutdown this system. [") +
                                    QStringLiteral("logind: CanPowerOff answered no") +
                                    QLatin1Char(']'));
        }
        const QDBusMessage reply = manager.call(QStringLiteral("PowerOff"), false);
        // With no error message the function simply returns, and ShutdownSystem reports the
        // request as accepted.
        if (reply.type() == QDBusMessage::ErrorMessage) {
            throw ShutDownError(kShutdownFailed,
                                QStringLiteral("ShutdownSystem failed: ") + reply.errorMessage());
        }
    }
};

PowerOffService*& installedService() {
    // A function-local static that starts null, so the real service is used until one is
    // installed; the pointer is never deleted here.
    static PowerOffService* service = nullptr;
    return service;
}

} // namespace

ShutDownError::ShutDownError(quint32 number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description),
      m_source(errorSource()) {}

PowerOffService* setPowerOffService(PowerOffService* service) {
    // std::exchange stores the new pointer and hands back the old one in a single step, so a
    // caller can put the old one back later.
    return std::exchange(installedService(), service);
}

bool ShutdownSystem(qint32 flags) {
    // At least one of the two bits must be set and no other bit: 1, 8 and 9 pass, 0 fails the
    // first test, and 3 fails the second because bit 2 is outside the mask.
    if ((flags & (EWX_SHUTDOWN | EWX_POWEROFF)) == 0 ||
        (flags & ~(EWX_SHUTDOWN | EWX_POWEROFF)) != 0) {
        throw ShutDownError(kShutdownInvalidParameter,
                            QStringLiteral("Invalid parameter to ShutdownSystem: ") +
                                QString::number(flags));
    }
    if (PowerOffService* service = installedService()) {
        service->PowerOff();
        // The result is only ever true; a refusal throws instead of returning false.
        return true;
    }
    LogindPowerOff real;
    real.PowerOff();
    return true;
}

} // namespace vantrel::burn
