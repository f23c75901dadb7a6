#include "engines/discwriter/DiscWriteJob.h"

#include "engines/discwriter/DescriptorPatch.h"
#include "engines/discwriter/DiscVerifier.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/discwriter/GrabbedDrive.h"
#include "engines/discwriter/ImageFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace vantrel::engines::discwriter {

namespace {

using namespace std::chrono_literals;
namespace Error = DiscWriterError;

constexpr auto kPollInterval = 50ms;
// Linux reads a little past the end of a CD data track; 300 KiB of zeros
// after the file system keep that read-ahead from failing.
constexpr int kCdTailPadding = 300 * 1024;

struct DiscDeleter {
    void operator()(burn::burn_disc* disc) const { burn::burn_disc_free(disc); }
    void operator()(burn::burn_session* session) const { burn::burn_session_free(session); }
    void operator()(burn::burn_track* track) const { burn::burn_track_free(track); }
    void operator()(burn::burn_write_opts* options) const { burn::burn_write_opts_free(options); }
    void operator()(burn::burn_source* source) const { burn::burn_source_free(source); }
};
template <typename T> using Owned = std::unique_ptr<T, DiscDeleter>;

// The messages that say the target (an image file's disk) ran out of room.
// Only the writing side can meet a full disk: the image is built in memory
// and read from the sources.
QList<LibraryMessage> writerOutOfSpace(const QList<LibraryMessage>& messages) {
    QList<LibraryMessage> full;
    for (const LibraryMessage& message : messages) {
        if (message.osErrno == ENOSPC || message.osErrno == EDQUOT || message.osErrno == EFBIG) {
            full.append(message);
        }
    }
    return full;
}

// Removes the image's temporary file unless the image got its name.
struct TemporaryImage {
    QString path;
    ~TemporaryImage() {
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
};

bool isClosingState(burn::burn_drive_status status) {
    return status == burn::BURN_DRIVE_WRITING_LEADOUT || status == burn::BURN_DRIVE_CLOSING_TRACK ||
           status == burn::BURN_DRIVE_CLOSING_SESSION;
}

burn::burn_disc_status mediaStatus(burn::burn_drive* drive) {
    burn::burn_disc_status status = burn::burn_disc_get_status(drive);
    // A drive that just closed its tray may need a moment to know its disc.
    for (int i = 0; i < 50 && status == burn::BURN_DISC_UNREADY; ++i) {
        std::this_thread::sleep_for(100ms);
        status = burn::burn_disc_get_status(drive);
    }
    return status;
}

QString sizeText(qint64 bytes) {
    return QStringLiteral("%1 bytes").arg(bytes);
}

// The state of a write while it runs.
class Writer {
public:
    Writer(const DiscWriteRequest& request, const std::atomic<bool>& cancel,
           const DiscWriteReport& report)
        : m_request(request), m_cancel(cancel), m_report(report) {}

    void run() {
        m_mark = libraryMessageMark();
        int number = 0;
        QString error;
        if (!prepare(&number, &error) || !write(&number, &error) || !finish(&number, &error)) {
            // The drive goes before the temporary file, which goes before the report.
            m_drive.reset();
            m_temporary.reset();
            m_report.failed(number, error);
            return;
        }
        m_report.done();
    }

private:
    bool cancelled(int* number, QString* error) const {
        if (!m_cancel.load()) {
            return false;
        }
        *number = Error::kCancelled;
        *error = QStringLiteral("The write was stopped.");
        return true;
    }

    bool prepare(int* number, QString* error) {
        if (cancelled(number, error)) {
            return false;
        }
        m_image = DiscImage::build(m_request.content, number, error);
        if (!m_image) {
            return false;
        }
        const qint64 size = m_image->size();
        if (size < 0) {
            *number = Error::kImageBuild;
            *error = failureText(libraryMessagesSince(m_mark),
                                 QStringLiteral("The size of the disc image cannot be worked out"));
            return false;
        }
        QString address = m_request.driveAddress;
        if (m_request.imageWriter) {
            if (size > m_request.imageCapacity) {
                *number = Error::kDiscTooSmall;
                *error = QStringLiteral("The files need %1 on the disc, but the disc holds %2.")
                             .arg(sizeText(size), sizeText(m_request.imageCapacity));
                return false;
            }
            m_temporary = std::make_unique<TemporaryImage>();
            m_temporary->path = createImageTemporary(m_request.imageFolder, error);
            if (m_temporary->path.isEmpty()) {
                *number = Error::kImageFile;
                return false;
            }
            address = QStringLiteral("stdio:") + m_temporary->path;
        }
        if (cancelled(number, error)) {
            return false;
        }
        m_drive = GrabbedDrive::grab(address, error);
        if (!m_drive) {
            *number = Error::kDriveUnavailable;
            return false;
        }
        if (mediaStatus(m_drive->drive()) != burn::BURN_DISC_BLANK) {
            *number = Error::kNoBlankDisc;
            *error = QStringLiteral("There is no empty disc in the drive.");
            return false;
        }
        if (!m_request.imageWriter) {
            const qint64 space = burn::burn_disc_available_space(m_drive->drive(), nullptr);
            if (size + kCdTailPadding > space) {
                *number = Error::kDiscTooSmall;
                *error = QStringLiteral("The files need %1 on the disc, but the disc holds %2.")
                             .arg(sizeText(size + kCdTailPadding), sizeText(space));
                return false;
            }
        }
        return !cancelled(number, error);
    }

    bool write(int* number, QString* error) {
        burn::burn_drive* const drive = m_drive->drive();
        burn::burn_source* const image = m_image->openStream(error);
        if (!image) {
            *number = Error::kImageBuild;
            return false;
        }
        const Owned<burn::burn_source> stream(
            keepIdCase(image, m_request.content, m_image->checksumLayout()));
        if (!stream) {
            *number = Error::kImageBuild;
            *error = QStringLiteral("There is not enough memory to write the disc.");
            return false;
        }
        const Owned<burn::burn_disc> disc(burn::burn_disc_create());
        const Owned<burn::burn_session> session(burn::burn_session_create());
        const Owned<burn::burn_track> track(burn::burn_track_create());
        burn::burn_track_define_data(track.get(), 0, m_request.imageWriter ? 0 : kCdTailPadding, 1,
                                     BURN_MODE1);
        if (burn::burn_track_set_source(track.get(), stream.get()) != burn::BURN_SOURCE_OK) {
            stream->cancel(stream.get());
            *number = Error::kImageBuild;
            *error = QStringLiteral("The disc image cannot be handed to the drive.");
            return false;
        }
        burn::burn_session_add_track(session.get(), track.get(), BURN_POS_END);
        burn::burn_disc_add_session(disc.get(), session.get(), BURN_POS_END);

        const Owned<burn::burn_write_opts> options(burn::burn_write_opts_new(drive));
        burn::burn_write_opts_set_perform_opc(options.get(), 0);
        burn::burn_write_opts_set_multi(options.get(), 0);
        burn::burn_write_opts_set_simulate(options.get(), m_request.simulate ? 1 : 0);
        burn::burn_write_opts_set_underrun_proof(options.get(), 1);
        if (m_request.imageWriter) {
            // One flush at the end, before the image gets its name.
            burn::burn_write_opts_set_stdio_fsync(options.get(), 1);
        }
        char reasons[BURN_REASONS_LEN] = {};
        if (burn::burn_write_opts_auto_write_type(options.get(), disc.get(), reasons, 0) ==
            burn::BURN_WRITE_NONE) {
            stream->cancel(stream.get());
            *number = Error::kWriteFailed;
            *error = QStringLiteral("The drive cannot write this disc: ") +
                     QString::fromLocal8Bit(reasons).trimmed();
            return false;
        }
        burn::burn_drive_set_speed(drive, 0, m_request.speedKBs);
        const qint64 writeMark = libraryMessageMark();
        if (!startWrite(options.get(), disc.get())) {
            stream->cancel(stream.get());
            if (cancelled(number, error)) {
                return false;
            }
            *number = Error::kDriveUnavailable;
            *error = QStringLiteral("The drive stays busy with an earlier operation.");
            return false;
        }
        m_report.started();

        const bool cancelAsked = poll(drive);
        waitForWriteThread(writeMark);
        const bool wroteWell = burn::burn_drive_wrote_well(drive) == 1;
        const QList<LibraryMessage> messages = libraryMessagesSince(m_mark);
        static const int mishap = severityRank("MISHAP");
        const bool sourceFailed =
            std::any_of(messages.begin(), messages.end(), [](const LibraryMessage& m) {
                return m.fromImageLibrary && m.rank >= mishap;
            });
        // A cancel that came too late to stop anything leaves a good disc.
        const bool stopped = cancelAsked && !wroteWell;
        if (!wroteWell || sourceFailed) {
            // Ends libisofs's writer thread if libburn stopped reading early.
            stream->cancel(stream.get());
        }
        if (stopped) {
            *number = Error::kCancelled;
            *error = QStringLiteral("The write was stopped.");
            return false;
        }
        // A full target stops the writer, and the reading side then fails
        // too: the full disk is the cause to report.
        const QList<LibraryMessage> targetFull = writerOutOfSpace(messages);
        if (!wroteWell && !targetFull.isEmpty()) {
            *number = Error::kWriteFailed;
            *error = failureText(targetFull, QStringLiteral("The disc was not written"));
            return false;
        }
        if (sourceFailed) {
            *number = Error::kSourceChanged;
            *error = failureText(messages, QStringLiteral("A file could not be read in full"));
            // The library's words seldom name the file: the one that is gone
            // or changed size since the image was laid out is the one.
            for (const SourceFile& source : m_image->files()) {
                const QFileInfo now(source.path);
                if (!now.exists() || now.size() != source.size) {
                    *error = QStringLiteral("The file %1 was %2 while it was written (%3)")
                                 .arg(source.path,
                                      now.exists() ? QStringLiteral("changed")
                                                   : QStringLiteral("deleted"),
                                      *error);
                    break;
                }
            }
            return false;
        }
        if (!wroteWell) {
            *number = Error::kWriteFailed;
            *error = failureText(messages, QStringLiteral("The disc was not written"));
            return false;
        }
        return true;
    }

    // libburn refuses a write while the thread of the drive's previous write
    // has not quite ended, and says so only in a message: the drive stays
    // idle and would report a write that never happened as written well.
    bool startWrite(burn::burn_write_opts* options, burn::burn_disc* disc) {
        burn::burn_drive* const drive = m_drive->drive();
        for (int attempt = 0; attempt < 200; ++attempt) {
            const qint64 mark = libraryMessageMark();
            burn::burn_disc_write(options, disc);
            if (burn::burn_drive_get_status(drive, nullptr) != burn::BURN_DRIVE_IDLE) {
                return true;
            }
            const QList<LibraryMessage> messages = libraryMessagesSince(mark);
            const bool refused =
                std::any_of(messages.begin(), messages.end(),
                            [](const LibraryMessage& m) { return m.code == kDriveStillBusyCode; });
            if (!refused) {
                return true; // it started and ended at once; wrote_well tells how
            }
            if (m_cancel.load()) {
                return false;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        return false;
    }

    // The drive reports idle a moment before libburn's write thread is gone;
    // releasing it earlier makes the next write on the same drive slot refused.
    void waitForWriteThread(qint64 mark) {
        for (int i = 0; i < 200; ++i) {
            const QList<LibraryMessage> messages = libraryMessagesSince(mark);
            if (std::any_of(messages.begin(), messages.end(), [](const LibraryMessage& m) {
                    return m.code == kWriteThreadEndedCode;
                })) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Turns the drive's state into reports until it rests; true when a
    // cancel was asked for on the way.
    bool poll(burn::burn_drive* drive) {
        bool cancelAsked = false;
        int lastPercent = -1;
        burn::burn_progress progress{};
        for (;;) {
            const burn::burn_drive_status status = burn::burn_drive_get_status(drive, &progress);
            if (status == burn::BURN_DRIVE_IDLE) {
                break;
            }
            // libburn heeds a cancel only while data flows; ask again until it does.
            if (m_cancel.load()) {
                cancelAsked = true;
                if (status == burn::BURN_DRIVE_WRITING || status == burn::BURN_DRIVE_WRITING_SYNC) {
                    burn::burn_drive_cancel(drive);
                }
            }
            if (status == burn::BURN_DRIVE_WRITING && progress.sectors > 0) {
                const int percent = static_cast<int>(
                    std::clamp<qint64>(qint64(progress.sector) * 100 / progress.sectors, 0, 100));
                if (percent > lastPercent) {
                    lastPercent = percent;
                    m_report.progress(percent);
                }
            }
            if (isClosingState(status) && !m_closingSent) {
                m_closingSent = true;
                if (lastPercent < 100) {
                    lastPercent = 100;
                    m_report.progress(100);
                }
                m_report.closing();
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        m_lastPercent = lastPercent;
        return cancelAsked || m_cancel.load();
    }

    bool finish(int* number, QString* error) {
        if (m_lastPercent < 100 && !m_closingSent) {
            m_report.progress(100);
        }
        if (!m_closingSent) {
            m_closingSent = true;
            m_report.closing();
        }
        const bool verify = m_request.verify && !m_request.simulate;
        if (verify && m_drive) {
            // Out and in again, so the read-back comes from the disc and not
            // from what the drive still holds in its buffer.
            m_drive->ejectOnRelease();
        }
        m_drive.reset();
        // libisofs read each file once; one that changed since the image was
        // laid out went on the disc cut short, padded or mixed.
        for (const SourceFile& source : m_image->files()) {
            const QFileInfo now(source.path);
            if (!now.exists() || now.size() != source.size) {
                *number = Error::kSourceChanged;
                *error =
                    QStringLiteral("The file %1 changed while it was written.").arg(source.path);
                return false;
            }
        }
        if (verify) {
            // The owner has shown the closing and the start of the check (and
            // may have asked to cancel) before the first block is read back.
            // A cancel from then on stops only the check: the disc (or the
            // image, which keeps its name) is written in full.
            m_report.verifyProgress(0);
            m_report.waitForOwner();
        }
        if (!m_request.imageWriter) {
            return !verify || readBack(number, error, QString());
        }
        if (m_request.simulate) {
            return true; // a test run keeps no image
        }
        const qint64 written = QFileInfo(m_temporary->path).size();
        if (written != m_image->size()) {
            *number = Error::kWriteFailed;
            *error = QStringLiteral("The image file holds %1 instead of %2.")
                         .arg(sizeText(written), sizeText(m_image->size()));
            return false;
        }
        const QString name = publishImage(m_temporary->path, m_request.imageFolder,
                                          imageBaseName(m_request.content.volumeId), error);
        if (name.isEmpty()) {
            *number = Error::kImageFile;
            return false;
        }
        m_temporary->path.clear();
        return !verify || readBack(number, error, name);
    }

    // Reads the written disc (or image file) back through libisofs and
    // compares every file with the checksum recorded for it.
    bool readBack(int* number, QString* error, const QString& imagePath) {
        const QString failed = QStringLiteral("Verification failed: ");
        QString reason;
        std::unique_ptr<GrabbedDrive> drive;
        std::unique_ptr<DiscBlocks> blocks;
        qint64 start = 0;
        if (m_request.imageWriter) {
            blocks = openImageBlocks(imagePath, &reason);
        } else {
            drive = grabWrittenDisc(m_request.driveAddress, &reason);
            if (drive) {
                start = lastSessionStart(drive->drive());
                blocks = driveBlocks(drive->drive());
            }
        }
        if (!blocks) {
            *number = Error::kVerifyFailed;
            *error = failed + reason;
            return false;
        }
        int lastPercent = 0; // 0 went out before the disc was read
        const VerifyResult result =
            verifyDisc(*blocks, start, m_cancel, [this, &lastPercent](int percent) {
                if (percent > lastPercent) {
                    lastPercent = percent;
                    m_report.verifyProgress(percent);
                }
            });
        switch (result.outcome) {
        case VerifyResult::Outcome::Matched:
            return true;
        case VerifyResult::Outcome::Cancelled:
            *number = Error::kCancelled;
            *error = QStringLiteral("The verification was stopped.");
            return false;
        default:
            *number = Error::kVerifyFailed;
            *error = failed + verifyFailureText(result);
            return false;
        }
    }

    const DiscWriteRequest& m_request;
    const std::atomic<bool>& m_cancel;
    const DiscWriteReport& m_report;
    qint64 m_mark = 0;
    std::unique_ptr<DiscImage> m_image;
    std::unique_ptr<TemporaryImage> m_temporary;
    std::unique_ptr<GrabbedDrive> m_drive;
    bool m_closingSent = false;
    int m_lastPercent = -1;
};

} // namespace

void runDiscWriteJob(const DiscWriteRequest& request, const std::atomic<bool>& cancel,
                     const DiscWriteReport& report) {
    Writer(request, cancel, report).run();
}

} // namespace vantrel::engines::discwriter
