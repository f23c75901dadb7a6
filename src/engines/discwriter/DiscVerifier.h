#pragma once

#include "engines/discwriter/BurnLibraries.h"
#include "engines/discwriter/DiscCheck.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace vantrel::engines::discwriter {

class GrabbedDrive;

// The blocks of a written disc, read straight from where they lie: an image
// file, or a disc in a drive that libburn holds.
class DiscBlocks {
public:
    virtual ~DiscBlocks() = default;
    // Reads `count` blocks of 2048 bytes from `block` on into `buffer`;
    // false with *error set when they cannot be read.
    virtual bool read(qint64 block, char* buffer, int count, QString* error) = 0;
    // How many blocks one read should ask for.
    virtual int preferredBlocks() const = 0;
    // Whether several threads may read at the same time.
    virtual bool concurrentReads() const = 0;
    // How many blocks there are; -1 when the reader cannot tell.
    virtual qint64 blockCount() const { return -1; }
};

// Null when the file cannot be opened; *error then says why.
std::unique_ptr<DiscBlocks> openImageBlocks(const QString& path, QString* error);
// The drive must stay grabbed while the result is used.
std::unique_ptr<DiscBlocks> driveBlocks(burn::burn_drive* drive);

// Loads the file system with libisofs (which also checks the recorded
// checksums of the descriptors and the directory tree), then reads every
// file's data and compares its MD5 with the one recorded for it. `progress`
// gets the percent of file data read, each value once, rising; `cancel` is
// read between reads, loading the tree included. A tree that loops, or claims
// more than the disc can hold, is refused. Files that share their data (hard
// links) are read once.
// The session starts at `startBlock` (0 but on a disc of several sessions).
VerifyResult verifyDisc(DiscBlocks& blocks, qint64 startBlock, const std::atomic<bool>& cancel,
                        const VerifyProgressFunction& progress);

// Grabs the optical drive at `address` again, loading its tray, and waits
// for the disc to be readable. Null with *error set when there is none.
std::unique_ptr<GrabbedDrive> grabWrittenDisc(const QString& address, QString* error);
// The first block of the disc's last session.
qint64 lastSessionStart(burn::burn_drive* drive);

} // namespace vantrel::engines::discwriter
