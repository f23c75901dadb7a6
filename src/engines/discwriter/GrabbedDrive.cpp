/*
 * Holds one libburn drive for a job: grab scans and grabs it under the drive-table mutex, and the
 * destructor stops any running operation before releasing the drive and freeing its info under
 * that mutex.
 */
#include "engines/discwriter/GrabbedDrive.h"

#include <chrono>
#include <thread>

namespace vantrel::engines::discwriter {

std::unique_ptr<GrabbedDrive> GrabbedDrive::grab(const QString& address, QString* error) {
    if (!ensureBurnLibraries()) {
        *error = QStringLiteral("The disc writing library could not be started.");
        return nullptr;
    }
    // Marked before the scan so the error text uses only the library messages this grab produced.
    const qint64 mark = libraryMessageMark();
    QByteArray bytes = address.toLocal8Bit();
    burn::burn_drive_info* info = nullptr;
    int result = 0;
    {
        const std::lock_guard lock(driveTableMutex());
        result = burn::burn_drive_scan_and_grab(&info, bytes.data(), 1);
    }
    if (result <= 0 || !info) {
        // A failed grab may still have filled info, which is freed here.
        if (info) {
            const std::lock_guard lock(driveTableMutex());
            burn::burn_drive_info_free(info);
        }
        *error = failureText(libraryMessagesSince(mark),
                             QStringLiteral("The drive %1 cannot be opened").arg(address));
        return nullptr;
    }
    return std::unique_ptr<GrabbedDrive>(new GrabbedDrive(info));
}

GrabbedDrive::~GrabbedDrive() {
    burn::burn_drive* const handle = drive();
    // Cancelling and waiting first means the release only ever happens on an idle drive.
    if (burn::burn_drive_get_status(handle, nullptr) != burn::BURN_DRIVE_IDLE) {
        burn::burn_drive_cancel(handle);
        waitUntilIdle(handle);
    }
    const std::lock_guard lock(driveTableMutex());
    burn::burn_drive_release(handle, m_eject ? 1 : 0);
    burn::burn_drive_info_free(m_info);
}

void waitUntilIdle(burn::burn_drive* drive) {
    using namespace std::chrono_literals;
    // Polls every 50 ms with no time limit and returns only once the drive reports idle.
    while (burn::burn_drive_get_status(drive, nullptr) != burn::BURN_DRIVE_IDLE) {
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace vantrel::engines::discwriter
