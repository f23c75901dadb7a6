/*
 * Implements the disc-writer engine on top of the drive scan, the media queries and the write job.
 * Optical drives come from scanOpticalDrives; the extra image-writer letter is answered from its
 * settings and the free space of its folder, not from a drive. Files are kept as normalized
 * absolute paths in m_files, with m_discNames alongside at the same indexes. Burn copies them and
 * the inherited options into a DiscWriteRequest and runs runDiscWriteJob on a thread of its own.
 * Each report from that thread is re-posted as a queued call here; done and failed join the thread
 * and clear m_job before emitting, so at most one job exists.
 */
#include "engines/discwriter/LibburnDiscWriter.h"

#include "engines/discwriter/DiscWriteJob.h"
#include "engines/discwriter/ImageWriterSettings.h"
#include "engines/discwriter/MediaState.h"
#include "engines/discwriter/OpticalDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <chrono>
#include <memory>

namespace vantrel::engines::discwriter {

namespace {

QChar upper(QChar letter) {
    return letter.toUpper();
}

} // namespace

LibburnDiscWriter::LibburnDiscWriter(QObject* parent) : DiscWriterEngine(parent) {
    ensureBurnLibraries();
}

// cancel must be set before the join: waitForOwner would otherwise spin forever on a queued call
// that this blocked thread can never run.
LibburnDiscWriter::~LibburnDiscWriter() {
    if (m_job) {
        m_job->cancel = true;
        if (m_job->thread.joinable()) {
            m_job->thread.join();
        }
    }
}

// Entries read like "D: /dev/sr0 Vendor Product"; simplified collapses the gaps an empty vendor or
// product leaves. The image writer is always listed last, and Burn takes the letter from the first
// character of such an entry.
void LibburnDiscWriter::GetDrives(QStringList& drives) {
    for (const OpticalDrive& drive : scanOpticalDrives()) {
        drives.append(QStringLiteral("%1: %2 %3 %4")
                          .arg(drive.letter)
                          .arg(drive.address, drive.vendor, drive.product)
                          .simplified());
    }
    const ImageWriterSettings settings = loadImageWriterSettings();
    drives.append(QStringLiteral("%1: Image file writer (.iso files in %2)")
                      .arg(kImageWriterLetter)
                      .arg(QDir::toNativeSeparators(settings.folder)));
}

// For the image writer or an unknown letter the list is left as it was given.
void LibburnDiscWriter::GetSpeeds(QChar driveLetter, QList<int>& speeds) {
    QString address;
    if (opticalAddress(driveLetter, &address)) {
        speeds.append(writeSpeeds(address));
    }
}

void LibburnDiscWriter::SelectDrive(const QString& driveEntry) {
    m_selectedEntry = driveEntry;
}

// Resolving against the current folder makes two spellings of one file, such as "a.wav" and
// "./a.wav", the same entry.
QString LibburnDiscWriter::normalizedPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void LibburnDiscWriter::AddFile(const QString& path) {
    AddFileAs(path, QString());
}

// A path already present is ignored and keeps its first disc name; both lists grow together, which
// RemoveFile relies on when it removes by index.
void LibburnDiscWriter::AddFileAs(const QString& path, const QString& discName) {
    if (path.trimmed().isEmpty()) {
        return;
    }
    const QString file = normalizedPath(path);
    if (!m_files.contains(file)) {
        m_files.append(file);
        m_discNames.append(discName);
    }
}

void LibburnDiscWriter::RemoveFile(const QString& path) {
    const qsizetype at = m_files.indexOf(normalizedPath(path));
    if (at >= 0) {
        m_files.removeAt(at);
        m_discNames.removeAt(at);
    }
}

bool LibburnDiscWriter::opticalAddress(QChar letter, QString* address) const {
    // Upper-casing makes 'd' and 'D' name the same drive; a null letter or the image writer has no
    // device address.
    letter = upper(letter);
    if (letter == kImageWriterLetter || letter.isNull()) {
        return false;
    }
    OpticalDrive drive;
    // findOpticalDrive only looks at the list from the last scan, so one fresh scan is tried
    // before giving up.
    if (!findOpticalDrive(letter, &drive)) {
        // A letter asked about before any listing in this run.
        scanOpticalDrives();
        if (!findOpticalDrive(letter, &drive)) {
            return false;
        }
    }
    *address = drive.address;
    return true;
}

bool LibburnDiscWriter::IsMediaBlank(QChar driveLetter) {
    // The image writer always reports a blank, writable disc, since every write makes a new file.
    if (upper(driveLetter) == kImageWriterLetter) {
        return true;
    }
    QString address;
    // An unknown drive, or one that cannot be grabbed, yields a default MediaState whose blank and
    // writable are false.
    return opticalAddress(driveLetter, &address) && inspectMedia(address).blank;
}

bool LibburnDiscWriter::IsMediaWritable(QChar driveLetter) {
    if (upper(driveLetter) == kImageWriterLetter) {
        return true;
    }
    QString address;
    return opticalAddress(driveLetter, &address) && inspectMedia(address).writable;
}

qint64 LibburnDiscWriter::GetCapacity(QChar driveLetter) {
    if (upper(driveLetter) == kImageWriterLetter) {
        // The image cannot grow beyond what its folder's file system still
        // holds, so the size question stops a job that would fill the disk.
        const ImageWriterSettings settings = loadImageWriterSettings();
        const QStorageInfo storage(settings.folder);
        if (!storage.isValid() || !storage.isReady()) {
            return settings.capacity;
        }
        // With a 737,280,000-byte capacity and 500,000,000 bytes free, 500,000,000 is returned; a
        // negative free figure counts as 0.
        return std::min(settings.capacity, std::max<qint64>(0, storage.bytesAvailable()));
    }
    QString address;
    // -1 for an unknown letter; inspectMedia also gives -1 when no usable disc is in.
    return opticalAddress(driveLetter, &address) ? inspectMedia(address).capacity : -1;
}

qint64 LibburnDiscWriter::KnownFreeSpace(QChar driveLetter) {
    // An optical drive may take seconds to answer, so only the image
    // writer's disc is known beforehand.
    return upper(driveLetter) == kImageWriterLetter ? GetCapacity(driveLetter) : -1;
}

qint64 LibburnDiscWriter::GetUsedSpace(QChar driveLetter) {
    if (upper(driveLetter) == kImageWriterLetter) {
        // The image writer's disc always starts empty.
        return 0;
    }
    QString address;
    return opticalAddress(driveLetter, &address) ? inspectMedia(address).used : 0;
}

// Posting with this object as context defers the call to its own thread, even when made from that
// thread, so errors raised inside Burn reach listeners only after Burn has returned.
void LibburnDiscWriter::reportLater(std::function<void()> report) {
    QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}

void LibburnDiscWriter::Burn(QChar driveLetter, int speedKBs) {
    if (m_job) {
        reportLater([this] {
            emit BurnError(DiscWriterError::kBusy,
                           QStringLiteral("A disc is being written already."));
        });
        return;
    }
    // A null letter falls back to the first character of the selected entry, the letter in
    // GetDrives' format.
    if (driveLetter.isNull() && !m_selectedEntry.isEmpty()) {
        driveLetter = m_selectedEntry.front();
    }
    DiscWriteRequest request;
    request.content.files = m_files;
    request.content.discNames = m_discNames;
    request.content.format = Format();
    request.content.volumeId = VolumeID();
    request.content.systemId = SystemID();
    request.content.publisherId = PublisherID();
    request.content.applicationId = ApplicationID();
    request.simulate = BurnFlag();
    request.verify = Verify();
    // Zero, negative and too-high speeds are all passed on as 0.
    request.speedKBs = speedKBs >= kMaximumWriteSpeed || speedKBs <= 0 ? 0 : speedKBs;
    if (upper(driveLetter) == kImageWriterLetter) {
        const ImageWriterSettings settings = loadImageWriterSettings();
        request.imageWriter = true;
        request.imageFolder = settings.folder;
        request.imageCapacity = settings.capacity;
    } else if (!opticalAddress(driveLetter, &request.driveAddress)) {
        reportLater([this, driveLetter] {
            emit BurnError(DiscWriterError::kNoDrive,
                           QStringLiteral("There is no writer drive %1:.").arg(driveLetter));
        });
        return;
    }
    // Checked after the drive, so a bad letter is reported as kNoDrive even when no files were
    // added.
    if (m_files.isEmpty()) {
        reportLater([this] {
            emit BurnError(DiscWriterError::kNothingToWrite,
                           QStringLiteral("No files were given to write."));
        });
        return;
    }

    m_job = std::make_unique<Job>();
    // The raw pointer given to the thread stays valid because m_job is only reset after the thread
    // has been joined.
    Job* const job = m_job.get();
    DiscWriteReport report;
    report.started = [this] {
        reportLater([this] { emit BurnStarted(); });
    };
    report.progress = [this](int percent) {
        reportLater([this, percent] { emit BurnProgress(percent); });
    };
    report.closing = [this] {
        reportLater([this] { emit DiscClosing(); });
    };
    report.verifyProgress = [this](int percent) {
        reportLater([this, percent] { emit VerifyProgress(percent); });
    };
    // Blocks the job thread until a marker posted now has run on the owner's thread, so every
    // report queued before it has been delivered. It polls every 5 ms and stops early on cancel.
    report.waitForOwner = [this, job] {
        const auto reached = std::make_shared<std::atomic<bool>>(false);
        reportLater([reached] { reached->store(true); });
        while (!reached->load() && !job->cancel.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // finishJob runs before BurnDone, so a slot reacting to it can start the next Burn without
    // getting kBusy.
    report.done = [this] {
        reportLater([this] {
            finishJob();
            emit BurnDone();
        });
    };
    report.failed = [this](int number, const QString& description) {
        reportLater([this, number, description] {
            finishJob();
            emit BurnError(number, description);
        });
    };
    // The thread only uses its moved request, the job's cancel flag and the report callbacks.
    job->thread = std::thread([request = std::move(request), job, report = std::move(report)] {
        runDiscWriteJob(request, job->cancel, report);
    });
}

void LibburnDiscWriter::finishJob() {
    if (!m_job) {
        return;
    }
    // The job's last act was to post the report that runs this.
    if (m_job->thread.joinable()) {
        m_job->thread.join();
    }
    // With m_job cleared, Burn accepts a new job.
    m_job.reset();
}

void LibburnDiscWriter::Cancel() {
    if (m_job) {
        // Only raises the flag; the job still ends through its done or failed report, which clears
        // m_job.
        m_job->cancel = true;
    }
}

void LibburnDiscWriter::Eject(QChar driveLetter) {
    QString address;
    // Ejecting is refused while a job runs, and never applies to the image writer, which has no
    // address.
    if (!m_job && opticalAddress(driveLetter, &address)) {
        ejectDrive(address);
    }
}

} // namespace vantrel::engines::discwriter
