// vantrel-cli info [--] FILE...: play time and tags of audio files.
#include "cli/InputFile.h"
#include "cli/TerminalText.h"
#include "engines/transcode/TranscodeEngine.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace vantrel::cli {

namespace {

// Printed to standard output for --help and to standard error for bad usage.
const char* const kInfoUsage = "usage: vantrel-cli info [--] FILE...\n";

// Empty tags are left out rather than printed as blank lines.
void printField(const char* name, const QString& value) {
    if (!value.isEmpty()) {
        std::printf("  %-9s %s\n", name, terminalBytes(value).constData());
    }
}

void printUnreadable(const QString& path, const QString& reason) {
    // Standard output is flushed first, so this message follows what was already printed for
    // earlier files when both streams go to one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "vantrel-cli info: %s: not a readable audio file%s%s\n",
                 terminalBytes(path).constData(), reason.isEmpty() ? "" : ": ",
                 terminalBytes(reason).constData());
}

} // namespace

int runInfo(const QStringList& arguments) {
    QStringList files;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // An argument is a file name after "--", when it does not begin with '-', or when it is a
        // lone "-".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::printf("%s", kInfoUsage);
            return 0;
        } else {
            std::fprintf(stderr, "vantrel-cli info: unknown option '%s'\n%s",
                         terminalBytes(argument).constData(), kInfoUsage);
            return 2;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "%s", kInfoUsage);
        return 2;
    }
    const auto engine = engines::createTranscodeEngine();
    // A failed file sets the exit to 1, but the remaining files are still printed.
    int exitCode = 0;
    for (const QString& path : files) {
        // A pipe would block the reader for ever: nothing is opened that is
        // not a regular file.
        if (const QString problem = inputFileProblem(path); !problem.isEmpty()) {
            printUnreadable(path, problem);
            exitCode = 1;
            continue;
        }
        // The duration and tags are read from the engine after this call.
        engine->LoadFileInfo(path);
        const qint64 ms = engine->Duration();
        // A duration of zero or less counts as unreadable. Opening the file with QFile separates a
        // file the system refuses from one whose format is not understood.
        if (ms <= 0) {
            // A file the system will not open is no question of its format:
            // name the cause, as convert does.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fflush(stdout);
                std::fprintf(stderr, "vantrel-cli info: %s cannot be read: %s\n",
                             path.toLocal8Bit().constData(),
                             file.errorString().toLocal8Bit().constData());
                exitCode = 1;
                continue;
            }
            // The file opens but gives no duration, so no cause is named.
            printUnreadable(path, QString());
            exitCode = 1;
            continue;
        }
        std::printf("%s\n", terminalBytes(path).constData());
        // The time is rounded to the nearest second: 125499 ms gives 125 s, shown as "2:05", and
        // 125500 ms gives "2:06".
        const qint64 seconds = (ms + 500) / 1000;
        std::printf("  %-9s %lld ms (%lld:%02lld)\n", "Duration:", static_cast<long long>(ms),
                    static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
        printField("Title:", engine->TagTitle);
        printField("Artist:", engine->TagArtist);
        printField("Album:", engine->TagAlbum);
        printField("Track:", engine->TagTrack);
        printField("Year:", engine->TagYear);
        printField("Genre:", engine->TagGenre);
        printField("Comment:", engine->TagComment);
    }
    // The engine is shut down once, after every file has been handled.
    engine->Shutdown();
    return exitCode;
}

} // namespace vantrel::cli
