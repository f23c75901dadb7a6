// vantrel-cli write --drive LETTER --volume-id ID [--speed KBS] [--test] [--verify] FILE...
// Writes the files as a data disc, the way the burn window does.
#include "cli/WriteCommand.h"

#include "cli/DiscArguments.h"
#include "cli/TerminalInterrupt.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "platform/Identity.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace vantrel::cli {

namespace {

int usage() {
    std::fprintf(stderr, "usage: vantrel-cli write --drive LETTER --volume-id ID [--speed KBS] "
                         "[--test] [--verify] FILE...\n");
    return 2;
}

} // namespace

// Parses the arguments, finds the drive, adds the files, checks the disc and sets the volume
// options. It then runs the event loop until BurnDone or BurnError ends it, and returns the exit
// code one of them set.
int runWrite(const QStringList& arguments) {
    const auto parsed = parseDiscArguments(
        arguments, {QStringLiteral("--test"), QStringLiteral("--verify")}, QString());
    // Beyond what parseDiscArguments accepts, a volume ID and at least one file are required.
    if (!parsed || parsed->volumeId.isEmpty() || parsed->inputs.isEmpty()) {
        return usage();
    }
    const QChar drive = parsed->driveLetter.front().toUpper();
    const QString& volumeId = parsed->volumeId;
    volumeIdOnDisc(volumeId);
    const int speed = parsed->speed;
    const bool simulate = parsed->switches.contains(QStringLiteral("--test"));
    const bool verify = parsed->switches.contains(QStringLiteral("--verify"));
    const QStringList& files = parsed->inputs;

    const auto engine = engines::createDiscWriterEngine();
    // An empty entry means there is no writer with that letter, so the command exits with 1 before
    // touching a disc.
    const QString entry = findDriveEntry(*engine, drive);
    if (entry.isEmpty()) {
        std::fprintf(stderr, "vantrel-cli: there is no writer drive %s:\n",
                     terminalBytes(QString(drive)).constData());
        return 1;
    }
    engine->SelectDrive(entry);
    for (const QString& file : files) {
        engine->AddFile(file);
    }
    // The media is checked after the files are added. A disc that is not blank, or not writable,
    // ends the command with 1.
    if (!engine->IsMediaBlank(drive) || !engine->IsMediaWritable(drive)) {
        std::fprintf(stderr, "vantrel-cli: insert a blank disc into drive %s:\n",
                     terminalBytes(QString(drive)).constData());
        return 1;
    }
    engine->BurnFlag(simulate);
    engine->Verify(verify);
    engine->VolumeID(volumeId);
    // The system, publisher and application IDs are fixed; only the volume ID comes from the user.
    engine->SystemID(QStringLiteral("CDFS"));
    engine->PublisherID(platform::kProductName);
    engine->ApplicationID(platform::kProductName);

    TerminalProgress progress(QStringLiteral("Writing"));
    // exitCode starts at 1, so a loop that ends without BurnDone or BurnError reports failure.
    int exitCode = 1;
    bool interrupted = false;
    // Each connection uses the engine as its context, so it goes away with the engine.
    QObject::connect(engine.get(), &engines::DiscWriterEngine::BurnProgress, engine.get(),
                     [&progress](int percent) { progress.update(percent); });
    // The bar is forced to 100% and its line ended before "Closing the disc..." prints.
    QObject::connect(engine.get(), &engines::DiscWriterEngine::DiscClosing, engine.get(),
                     [&progress] {
                         progress.update(100);
                         progress.finish();
                         std::fprintf(stderr, "Closing the disc...\n");
                     });
    std::optional<TerminalProgress> verifying;
    // The verifying bar is created on the first VerifyProgress signal only, so a write without
    // --verify never shows it.
    QObject::connect(engine.get(), &engines::DiscWriterEngine::VerifyProgress, engine.get(),
                     [&verifying](int percent) {
                         if (!verifying) {
                             verifying.emplace(QStringLiteral("Verifying"));
                         }
                         verifying->update(percent);
                     });
    QObject::connect(engine.get(), &engines::DiscWriterEngine::BurnDone, engine.get(), [&] {
        if (verifying) {
            verifying->finish();
        }
        if (simulate) {
            // A test write goes through every step but keeps nothing.
            std::printf("Test write done on %s: nothing was written or kept\n",
                        terminalBytes(entry).constData());
        } else {
            std::printf("Written: %s\n", terminalBytes(entry).constData());
        }
        exitCode = 0;
        QCoreApplication::exit(0);
    });
    QObject::connect(engine.get(), &engines::DiscWriterEngine::BurnError, engine.get(),
                     [&](int number, const QString& description) {
                         progress.finish();
                         if (verifying) {
                             verifying->finish();
                         }
                         // A stop the user asked for ends as an interrupted
                         // command does (128 + SIGINT), as convert's does.
                         if (interrupted && number == engines::DiscWriterError::kCancelled) {
                             std::fprintf(stderr, "vantrel-cli: stopped; the disc was not "
                                                  "written\n");
                             exitCode = kExitInterrupted;
                         } else {
                             std::fprintf(stderr, "vantrel-cli: %s (%d)\n",
                                          terminalBytes(description).constData(), number);
                             exitCode = 1;
                         }
                         QCoreApplication::exit(exitCode);
                     });

    // Ctrl+C cancels the write instead of killing the process with the drive held.
    const TerminalInterrupt interrupt([&engine, &interrupted] {
        interrupted = true;
        engine->Cancel();
    });
    engine->Burn(drive, speed);
    // exec returns once BurnDone or BurnError calls exit.
    QCoreApplication::exec();
    return exitCode;
}

} // namespace vantrel::cli
