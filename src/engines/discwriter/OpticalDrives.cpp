/*
 * Keeps one table for the whole process, listing the writer drives libburn finds and the letters
 * given to them. scanOpticalDrives scans while holding both the table's mutex and the library's
 * drive-table mutex. It keeps only drives that can write, gives each address a letter that stays
 * with it, and stores the list. findOpticalDrive reads only that stored list. When the libraries
 * are not ready or the scan fails, the previous list is returned unchanged.
 */
#include "engines/discwriter/OpticalDrives.h"

#include "engines/discwriter/BurnLibraries.h"

#include <QMap>

namespace vantrel::engines::discwriter {

namespace {

struct DriveTable {
    std::mutex mutex;
    QMap<QString, QChar> letters; // address → letter, never reused
    QList<OpticalDrive> last;
};

// Created on first use and shared by every caller.
DriveTable& table() {
    static DriveTable instance;
    return instance;
}

QChar letterFor(DriveTable& drives, const QString& address) {
    const auto it = drives.letters.constFind(address);
    if (it != drives.letters.constEnd()) {
        return *it;
    }
    // The letter is 'D' plus the number of addresses ever seen: the first gets D, the second E.
    // After 22 addresses (D to Y) the next would be Z, the image writer's letter, so from then on
    // new drives get a null letter and are left out.
    const QChar next(static_cast<char16_t>(u'D' + drives.letters.size()));
    if (next >= kImageWriterLetter) {
        return {};
    }
    drives.letters.insert(address, next);
    return next;
}

// Drives that can only read never get a letter.
bool canWrite(const burn::burn_drive_info& info) {
    return info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram;
}

} // namespace

QList<OpticalDrive> scanOpticalDrives() {
    DriveTable& drives = table();
    const std::lock_guard lock(drives.mutex);
    if (!ensureBurnLibraries()) {
        return drives.last;
    }
    burn::burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int done = 0;
    {
        const std::lock_guard tableLock(driveTableMutex());
        // The call is repeated while it returns 0; a negative result keeps the last list.
        while ((done = burn::burn_drive_scan(&infos, &count)) == 0) {
        }
        if (done < 0) {
            return drives.last;
        }
        QList<OpticalDrive> found;
        for (unsigned int i = 0; i < count; ++i) {
            if (!canWrite(infos[i])) {
                continue;
            }
            char address[BURN_DRIVE_ADR_LEN] = {};
            // A drive whose address cannot be read is skipped.
            if (burn::burn_drive_d_get_adr(infos[i].drive, address) <= 0) {
                continue;
            }
            OpticalDrive drive;
            drive.address = QString::fromLocal8Bit(address);
            drive.vendor = QString::fromLatin1(infos[i].vendor).trimmed();
            drive.product = QString::fromLatin1(infos[i].product).trimmed();
            drive.letter = letterFor(drives, drive.address);
            if (!drive.letter.isNull()) {
                found.append(drive);
            }
        }
        // Scanning opens the drives; forget them at once so no other program
        // finds them locked while nobody writes.
        if (infos) {
            burn::burn_drive_info_free(infos);
        }
        // The stored list is replaced only after a successful scan.
        drives.last = found;
    }
    return drives.last;
}

bool findOpticalDrive(QChar letter, OpticalDrive* drive) {
    DriveTable& drives = table();
    const std::lock_guard lock(drives.mutex);
    for (const OpticalDrive& candidate : drives.last) {
        // The comparison is exact, so callers upper-case the letter first.
        if (candidate.letter == letter) {
            *drive = candidate;
            return true;
        }
    }
    return false;
}

} // namespace vantrel::engines::discwriter
