#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <stdexcept>

namespace vantrel::burn {

// The flag the countdown window asks for: turn the machine off.
inline constexpr qint32 EWX_SHUTDOWN = 0x00000001;
// Powering off also stops the machine; the other requests of the same
// family (log off, reboot) are refused here.
inline constexpr qint32 EWX_POWEROFF = 0x00000008;

// Error numbers of ShutdownSystem.
inline constexpr quint32 kShutdownInvalidParameter = 0x8004062A;
inline constexpr quint32 kShutdownFailed = 0x8004062B;
inline constexpr quint32 kShutdownNoPrivilegeValue = 0x8004062C;
inline constexpr quint32 kShutdownNoProcess = 0x8004062D;
inline constexpr quint32 kShutdownNoPrivilege = 0x8004062E;

// The failure ShutdownSystem raises: a number, a description and a source
// (the executable's name followed by ".mShutDown").
class ShutDownError : public std::runtime_error {
public:
    ShutDownError(quint32 number, const QString& description);
    quint32 Number() const { return m_number; }
    QString Description() const { return m_description; }
    QString Source() const { return m_source; }

private:
    quint32 m_number;
    QString m_description;
    QString m_source;
};

// The machine's power-off service. The real one asks logind over the system
// bus; tests install a recorder.
class PowerOffService {
public:
    virtual ~PowerOffService() = default;
    // Throws ShutDownError when the request is refused.
    virtual void PowerOff() = 0;
};

// Makes `service` the one ShutdownSystem uses (nullptr: the real one again)
// and returns the previous one. The caller keeps ownership.
PowerOffService* setPowerOffService(PowerOffService* service);

// Asks the system to turn the machine off; true when it accepted the request.
// Throws ShutDownError otherwise. The real service refuses at once while the
// environment holds VANTREL_NO_POWEROFF (set by every test process).
bool ShutdownSystem(qint32 flags);

} // namespace vantrel::burn
