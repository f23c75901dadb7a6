#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace vantrel::engines::discwriter {

// What reading a written disc back against its recorded MD5 checksums found.
struct VerifyResult {
    enum class Outcome {
        Matched,     // every file's data has its recorded checksum
        Mismatched,  // failedFiles lists the files whose data differ
        NoChecksums, // the disc carries no recorded checksums
        Unreadable,  // reason says what could not be read
        Cancelled,
    };
    Outcome outcome = Outcome::Unreadable;
    QStringList failedFiles; // paths on the disc without the leading "/"
    QString reason;
    int files = 0;    // files checked
    qint64 bytes = 0; // bytes of file data read
};

using VerifyProgressFunction = std::function<void(int percent)>;

// Checks an image file, or the disc in the optical drive with this letter,
// on the calling thread. `progress` gets each percent of the files' data
// once, rising; `cancel` is read between reads.
VerifyResult verifyImageFile(const QString& path, const std::atomic<bool>& cancel,
                             const VerifyProgressFunction& progress);
VerifyResult verifyDriveDisc(QChar driveLetter, const std::atomic<bool>& cancel,
                             const VerifyProgressFunction& progress);

// The text that follows "Verification failed: " for a result other than Matched.
QString verifyFailureText(const VerifyResult& result);

} // namespace vantrel::engines::discwriter
