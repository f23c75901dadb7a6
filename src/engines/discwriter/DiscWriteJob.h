#pragma once

#include "engines/discwriter/DiscImage.h"

#include <QString>

#include <atomic>
#include <functional>

namespace vantrel::engines::discwriter {

// Everything one write needs, copied from the engine when Burn is called.
struct DiscWriteRequest {
    DiscContent content;
    bool simulate = false;
    int speedKBs = 0; // 0: the drive's fastest
    // An optical drive by address, or the image-file writer.
    bool imageWriter = false;
    QString driveAddress;
    QString imageFolder;
    qint64 imageCapacity = 0;
};

// How the job reports; called on the job's thread, in this order:
// started, progress..., closing, then exactly one of done or failed.
struct DiscWriteReport {
    std::function<void()> started;
    std::function<void(int percent)> progress;
    std::function<void()> closing;
    std::function<void()> done;
    std::function<void(int number, const QString& description)> failed;
};

// Builds the image, grabs the drive, writes, checks and releases the drive,
// all before it returns. `cancel` may turn true from another thread at any
// time; the job then stops and reports DiscWriterError::kCancelled.
void runDiscWriteJob(const DiscWriteRequest& request, const std::atomic<bool>& cancel,
                     const DiscWriteReport& report);

} // namespace vantrel::engines::discwriter
