// vantrel-cli write --drive LETTER --volume-id ID [--speed KBS] [--test] FILE...
// Writes the files as a data disc, the way the burn window does.
#include "cli/WriteCommand.h"
#include "cli/TerminalInterrupt.h"
#include "cli/TerminalProgress.h"

#include "engines/discwriter/DiscWriterEngine.h"

#include <QCoreApplication>

#include <cstdio>

namespace vantrel::cli {

namespace {

int usage() {
    std::fprintf(stderr, "usage: vantrel-cli write --drive LETTER --volume-id ID [--speed KBS] "
                         "[--test] FILE...\n");
    return 2;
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

    // Ctrl+C cancels the write instead of killing the process with the drive held.
    const TerminalInterrupt interrupt([&engine] { engine->Cancel(); });
    engine->Burn(drive, speed);
    QCoreApplication::exec();
    return exitCode;
}

} // namespace vantrel::cli
