#pragma once

#include "engines/discwriter/BurnLibraries.h"

#include <QString>

#include <memory>

namespace vantrel::engines::discwriter {

// One drive held for one job: an optical drive by its device address
// ("/dev/sr0") or libburn's file pseudo-drive ("stdio:/folder/file").
// Released when it goes, after any running operation has stopped.
class GrabbedDrive {
public:
    // Null when the drive cannot be opened; *error then says why.
    static std::unique_ptr<GrabbedDrive> grab(const QString& address, QString* error);
    ~GrabbedDrive();
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn::burn_drive* drive() const { return m_info->drive; }
    // Opens the tray when the drive is released.
    void ejectOnRelease() { m_eject = true; }

private:
    explicit GrabbedDrive(burn::burn_drive_info* info) : m_info(info) {}
    burn::burn_drive_info* m_info;
    bool m_eject = false;
};

// Waits until the drive has no operation running.
void waitUntilIdle(burn::burn_drive* drive);

} // namespace vantrel::engines::discwriter
