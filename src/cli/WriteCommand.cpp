// vantrel-cli write --drive LETTER --volume-id ID [--speed KBS] [--test] FILE...
// Writes the files as a data disc, the way the burn window does.
#include "cli/WriteCommand.h"
#include "cli/TerminalProgress.h"

#include "engines/discwriter/DiscWriterEngine.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace vantrel::cli {

namespace {

int usage() {
    std::fprintf(stderr, "usage: vantrel-cli write --drive LETTER --volume-id ID [--speed KBS] "
                         "[--test] FILE...\n");
    return 2;
}

// Ctrl+C cancels the write instead of killing the process with the drive held.
int g_interruptPipe[2] = {-1, -1};

void onInterrupt(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_interruptPipe[1], &byte, 1);
}

} // namespace

int runWrite(const QStringList& arguments) {
    QString letter;
    QString volumeId;
    int speed = engines::kMaximumWriteSpeed;
    bool simulate = false;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--drive") && hasValue) {
            letter = arguments[++i];
        } else if (argument == QLatin1String("--volume-id") && hasValue) {
            volumeId = arguments[++i];
        } else if (argument == QLatin1String("--speed") && hasValue) {
            bool ok = false;
            speed = arguments[++i].toInt(&ok);
            if (!ok || speed <= 0) {
                return usage();
            }
        } else if (argument == QLatin1String("--test")) {
            simulate = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            files.append(argument);
        }
    }
    if (letter.isEmpty() || volumeId.isEmpty() || files.isEmpty()) {
        return usage();
    }
    const QChar drive = letter.front().toUpper();

    const auto engine = engines::createDiscWriterEngine();
    QStringList drives;
    engine->GetDrives(drives);
    QString entry;
    for (const QString& candidate : drives) {
        if (candidate.front().toUpper() == drive) {
            entry = candidate;
        }
    }
    if (entry.isEmpty()) {
        std::fprintf(stderr, "vantrel-cli: there is no writer drive %s:\n",
                     QString(drive).toLocal8Bit().constData());
        return 1;
    }
    engine->SelectDrive(entry);
    for (const QString& file : files) {
        engine->AddFile(file);
    }
    if (!engine->IsMediaBlank(drive) || !engine->IsMediaWritable(drive)) {
        std::fprintf(stderr, "vantrel-cli: insert a blank disc into drive %s:\n",
                     QString(drive).toLocal8Bit().constData());
        return 1;
    }
    engine->BurnFlag(simulate);
    engine->VolumeID(volumeId);
    engine->SystemID(QStringLiteral("CDFS"));
    engine->PublisherID(QStringLiteral("Vantrel"));
    engine->ApplicationID(QStringLiteral("Vantrel"));

    TerminalProgress progress(QStringLiteral("Writing"));
    int exitCode = 1;
    QObject::connect(engine.get(), &engines::DiscWriterEngine::BurnProgress, engine.get(),
                     [&progress](int percent) { progress.update(percent); });
    QObject::connect(engine.get(), &engines::DiscWriterEngine::DiscClosing, engine.get(),
                     [&progress] {
                         progress.update(100);
                         progress.finish();
                         std::fprintf(stderr, "Closing the disc...\n");
                     });
    QObject::connect(engine.get(), &engines::DiscWriterEngine::BurnDone, engine.get(), [&] {
        std::printf("Written: %s\n", entry.toLocal8Bit().constData());
        exitCode = 0;
        QCoreApplication::exit(0);
    });
    QObject::connect(engine.get(), &engines::DiscWriterEngine::BurnError, engine.get(),
                     [&](int number, const QString& description) {
                         progress.finish();
                         std::fprintf(stderr, "vantrel-cli: %s (%d)\n",
                                      description.toLocal8Bit().constData(), number);
                         exitCode = 1;
                         QCoreApplication::exit(1);
                     });

    std::unique_ptr<QSocketNotifier> interrupts;
    if (::pipe(g_interruptPipe) == 0) {
        interrupts = std::make_unique<QSocketNotifier>(g_interruptPipe[0], QSocketNotifier::Read);
        QObject::connect(interrupts.get(), &QSocketNotifier::activated, engine.get(), [&] {
            char byte = 0;
            [[maybe_unused]] const auto got = ::read(g_interruptPipe[0], &byte, 1);
            engine->Cancel();
        });
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onInterrupt);
    }
    engine->Burn(drive, speed);
    QCoreApplication::exec();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return exitCode;
}

} // namespace vantrel::cli
