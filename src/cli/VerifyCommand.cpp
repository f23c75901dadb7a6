// vantrel-cli verify IMAGE.iso | vantrel-cli verify --drive LETTER
// Reads a written disc or image back and compares every file with the MD5
// checksum recorded for it when it was written.
#include "cli/VerifyCommand.h"
#include "cli/TerminalInterrupt.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"

#include "cli/DiscArguments.h"
#include "engines/discwriter/DiscCheck.h"
#include "engines/discwriter/OpticalDrives.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <thread>

namespace vantrel::cli {

namespace {

using engines::discwriter::VerifyResult;

int usage() {
    std::fprintf(stderr, "usage: vantrel-cli %s\n", kVerifyUsage);
    return 2;
}

QByteArray local(const QString& text) {
    return terminalBytes(text);
}

} // namespace

// Accepts exactly three shapes: "--drive X" with a drive letter; one argument not beginning with
// "--" (so "-x.iso" counts as an image); or "--" followed by the image. Anything else is bad
// usage, exit 2.
int runVerify(const QStringList& arguments) {
    QString image;
    QString drive;
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--drive") &&
        isDriveLetter(arguments[1])) {
        // The letter is upper-cased, so "d" and "D" name the same drive.
        drive = arguments[1].front().toUpper();
    } else if (arguments.size() == 1 && !arguments[0].startsWith(QLatin1String("--"))) {
        image = arguments[0];
    } else if (arguments.size() == 2 && arguments[0] == QLatin1String("--")) {
        // An image whose name begins with "-".
        image = arguments[1];
    } else {
        return usage();
    }

    if (!drive.isEmpty() && drive.front() == engines::discwriter::kImageWriterLetter) {
        std::fprintf(stderr,
                     "vantrel-cli: drive %s: is the image file writer, whose discs are image "
                     "files: verify the image file itself (vantrel-cli verify IMAGE.iso)\n",
                     local(drive).constData());
        return 1;
    }

    // The check runs beside the event loop, so Ctrl+C can stop it between reads.
    std::atomic<bool> cancel{false};
    VerifyResult result;
    TerminalProgress progress(QStringLiteral("Verifying"));
    // The worker calls progress.update from its own thread while the main thread waits in exec.
    // result is read only after join.
    std::thread worker([&] {
        const auto report = [&progress](int percent) {
            progress.update(percent);
        };
        result = drive.isEmpty()
                     ? engines::discwriter::verifyImageFile(image, cancel, report)
                     : engines::discwriter::verifyDriveDisc(drive.front(), cancel, report);
        // The exit is queued so that it runs inside the loop, even when the check ends before exec
        // has started.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    {
        // The handler lives only while the loop runs; default signal handling returns once it is
        // destroyed. cancel is atomic because the main thread sets it and the worker reads it.
        const TerminalInterrupt interrupt([&cancel] { cancel = true; });
        QCoreApplication::exec();
    }
    worker.join();
    progress.finish();

    const QString what = drive.isEmpty() ? image : QStringLiteral("drive %1:").arg(drive.front());
    // Matched exits with 0. Mismatched lists each failed file and exits with 1. NoChecksums exits
    // with 2, and Cancelled with 1. Unreadable leaves the switch and prints result.reason.
    switch (result.outcome) {
    case VerifyResult::Outcome::Matched:
        std::printf("Verified: %s, %d files match their checksums\n", local(what).constData(),
                    result.files);
        return 0;
    case VerifyResult::Outcome::Mismatched:
        for (const QString& file : result.failedFiles) {
            std::printf("Does not match its checksum: %s\n", local(file).constData());
        }
        std::fprintf(stderr, "vantrel-cli: verification failed: %lld of %d files differ\n",
                     static_cast<long long>(result.failedFiles.size()), result.files);
        return 1;
    case VerifyResult::Outcome::NoChecksums:
        std::fprintf(stderr,
                     "vantrel-cli: %s carries no recorded checksums, so it cannot be verified\n",
                     local(what).constData());
        return 2;
    case VerifyResult::Outcome::Cancelled:
        std::fprintf(stderr, "vantrel-cli: the verification was stopped\n");
        return 1;
    case VerifyResult::Outcome::Unreadable:
        break;
    }
    std::fprintf(stderr, "vantrel-cli: verification failed: %s\n",
                 local(result.reason).constData());
    return 1;
}

} // namespace vantrel::cli
