// Twelve five-minute WAV tracks of different loudness, decoded to MP3 and
// written as a disc image by `vantrel-cli burn` (the burn job with the real
// engines and the image-file writer, one conversion per core), with
// --loudness off, track and album, in turns within each round so that a
// change of the machine's load falls on all three alike. Prints wall and CPU
// time (user + system) per round and as medians, and the ratio of each
// levelled run to the plain one. The goal: levelling costs at most 1.25 times
// the plain job's wall time on a 2-core machine.
#include "engines/discwriter/ImageWriterSettings.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Generates the WAV tracks with ffmpeg two at a time. Then, in each round, it runs vantrel-cli
// burn once per loudness mode, emptying the temp and image folders before each run. Before any
// run, the MP3 settings and the temp folder are stored through RegistryRoutines under the
// application key, so all modes encode alike. runAll forks the children itself and reaps them with
// wait4, which gives both wall time and the children's CPU time. Results are kept per mode,
// reduced to medians at the end, and each mode's median wall time is divided by the plain mode's.
struct Measure {
    // Stays -1 until runAll sets it. Afterwards it is 0 only if every child exited with 0;
    // otherwise it holds the last non-zero code seen, with 128 for a child that did not exit
    // normally.
    int exitCode = -1;
    double seconds = 0;
    // User plus system time summed over all reaped children, so when children run in parallel it
    // can exceed seconds.
    double cpuSeconds = 0;
};

// Converts a timeval to seconds: 2 s and 500000 µs give 2.5.
double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // For an even count this averages the two middle values: {1, 2, 3, 4} gives 2.5. An empty
    // vector gives 0.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string loadAverage() {
    double load[3] = {0, 0, 0};
    // Any result other than three samples is reported as "unknown".
    if (getloadavg(load, 3) != 3) {
        return "unknown";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Runs the programs, at most `parallel` at a time, and waits for all.
Measure runAll(const std::vector<QStringList>& commands, int parallel = 1) {
    Measure result;
    result.exitCode = 0;
    QElapsedTimer clock;
    clock.start();
    std::size_t next = 0;
    int running = 0;
    // Keeps looping until every command has started and every started child has been reaped.
    while (next < commands.size() || running > 0) {
        while (running < parallel && next < commands.size()) {
            // The strings are built in the parent before fork, so the child only has to take
            // pointers into its own copy of them for execvp.
            std::vector<std::string> storage;
            for (const QString& part : commands[next++]) {
                storage.push_back(part.toStdString());
            }
            const pid_t child = fork();
            if (child == 0) {
                std::vector<char*> argv;
                for (std::string& part : storage) {
                    argv.push_back(part.data());
                }
                argv.push_back(nullptr);
                // The child's stdout and stderr go to /dev/null so its output does not mix with
                // the table. If /dev/null cannot be opened, the child keeps the parent's streams.
                const int quiet = open("/dev/null", O_WRONLY);
                if (quiet >= 0) {
                    dup2(quiet, STDOUT_FILENO);
                    dup2(quiet, STDERR_FILENO);
                }
                execvp(argv[0], argv.data());
                // Reached only when execvp failed. The code 127 marks a program that could not be
                // started, and _exit skips the atexit handlers copied from the parent.
                _exit(127);
            }
            ++running;
        }
        int status = 0;
        rusage usage{};
        // Waits for any child, so with parallel 2 the next command starts as soon as either
        // running one finishes.
        if (wait4(-1, &status, 0, &usage) > 0) {
            --running;
            result.cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
            // A child that did not exit normally, for example one killed by a signal, counts as
            // code 128.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            if (code != 0) {
                result.exitCode = code;
            }
        }
    }
    result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return result;
}

void storeValue(const QString& subkey, const QString& name, const QString& value) {
    vantrel::settings::RegistryRoutines key;
    // Each call uses its own RegistryRoutines under the application key root; main calls
    // ensureApplicationKeys before the first store.
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    key.SetRegistryValue(name, value, 1);
}

} // namespace

int main(int argc, char** argv) {
    int tracks = 12;
    int seconds = 300;
    int repeat = 3;
    // Options come in pairs. A final option without a value is ignored, unknown names are skipped,
    // and atoi turns a non-number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--tracks") {
            tracks = value;
        } else if (option == "--seconds") {
            seconds = value;
        } else if (option == "--repeat") {
            repeat = value;
        }
    }
    QTemporaryDir work;
    const QString root = work.path();
    // Both variables point into the temporary folder, and the CLI children inherit them.
    qputenv("VANTREL_HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvara"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));

    vantrel::settings::ensureApplicationKeys();
    const QString mp3Key = QStringLiteral("Formats\\MP3");
    // Fixed MP3 settings for every mode: bit rate 128, VBR off and copying of source tags on.
    storeValue(mp3Key, QStringLiteral("cboMP3Bit"), QStringLiteral("128"));
    storeValue(mp3Key, QStringLiteral("chkMP3VBR"), QStringLiteral("0"));
    storeValue(mp3Key, QStringLiteral("chkCopyTagsSourceMP3"), QStringLiteral("1"));
    const QString temp = root + QStringLiteral("/temp/");
    storeValue(QStringLiteral("General"), QStringLiteral("txtTempDIr"), temp);
    const QString images = root + QStringLiteral("/images");
    QDir().mkpath(images);
    QDir().mkpath(temp);
    vantrel::engines::discwriter::ImageWriterSettings writer;
    writer.folder = images;
    // Unlike the other benches, this keeps the default capacity. At 128 kbit/s, twelve five-minute
    // tracks come to 12 × 300 × 16000 = 57.6 MB.
    writer.capacity = vantrel::engines::discwriter::kDefaultImageCapacity;
    vantrel::engines::discwriter::saveImageWriterSettings(writer);

    // Tone and noise at loudness from about -32 to -10 LUFS; two albums of
    // six tracks in two folders.
    std::vector<QStringList> generate;
    QStringList wavs;
    for (int i = 1; i <= tracks; ++i) {
        const QString folder =
            root + (i <= tracks / 2 ? QStringLiteral("/albumA") : QStringLiteral("/albumB"));
        QDir().mkpath(folder);
        const QString wav = folder + QStringLiteral("/track%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        wavs << wav;
        // The gain cycles with i % 12: track 1 gets -20 dB, track 11 gets 0 dB, and track 12 wraps
        // around to -22 dB.
        const double volumeDb = -22.0 + 2.0 * (i % 12);
        generate.push_back(
            {QStringLiteral("ffmpeg"),
             QStringLiteral("-nostdin"),
             QStringLiteral("-v"),
             QStringLiteral("error"),
             QStringLiteral("-y"),
             QStringLiteral("-f"),
             QStringLiteral("lavfi"),
             QStringLiteral("-i"),
             QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                 .arg(220 + 20 * i)
                 .arg(seconds),
             QStringLiteral("-f"),
             QStringLiteral("lavfi"),
             QStringLiteral("-i"),
             QStringLiteral("anoisesrc=color=pink:amplitude=0.3:sample_rate=44100:duration=%1")
                 .arg(seconds),
             QStringLiteral("-filter_complex"),
             QStringLiteral("amix=inputs=2,volume=%1dB").arg(volumeDb),
             QStringLiteral("-ac"),
             QStringLiteral("2"),
             QStringLiteral("-metadata"),
             QStringLiteral("album=%1").arg(i <= tracks / 2 ? "A" : "B"),
             wav});
    }
    std::printf("Generating %d WAV tracks of %d s...\n", tracks, seconds);
    std::fflush(stdout);
    // Two ffmpeg processes run at a time, and any one that fails makes the exit code non-zero.
    if (runAll(generate, 2).exitCode != 0) {
        std::fprintf(stderr, "ffmpeg could not generate the tracks\n");
        return 1;
    }

    const char* const modes[] = {"off", "track", "album"};
    constexpr int kModes = 3;
    std::vector<Measure> measured[kModes];
    std::printf("load average before: %s\n", loadAverage().c_str());
    for (int round = 1; round <= repeat; ++round) {
        std::printf("\nround %d of %d\n%-36s %8s %8s\n", round, repeat, "run", "wall s", "CPU s");
        for (int mode = 0; mode < kModes; ++mode) {
            QDir(temp).removeRecursively();
            QDir().mkpath(temp);
            QDir(images).removeRecursively();
            QDir().mkpath(images);
            QStringList burn{QStringLiteral(VANTREL_CLI), QStringLiteral("burn")};
            burn << QStringLiteral("--drive") << QStringLiteral("Z")
                 << QStringLiteral("--volume-id") << QStringLiteral("BENCH")
                 << QStringLiteral("--loudness") << QString::fromLatin1(modes[mode])
                 << QStringLiteral("--") << wavs;
            // Runs a single command with parallel 1, so the measured CPU time is the burn's own.
            measured[mode].push_back(runAll({burn}));
            const Measure& m = measured[mode].back();
            // A failed burn is marked FAILED here, but its times still go into the medians.
            std::printf("burn --loudness %-20s %8.2f %8.2f%s\n", modes[mode], m.seconds,
                        m.cpuSeconds, m.exitCode ? "  FAILED" : "");
            std::fflush(stdout);
        }
    }
    std::printf("\nload average after: %s\n", loadAverage().c_str());
    std::printf("\nmedians of %d rounds (%d tracks of %d s)\n%-36s %8s %8s %8s\n", repeat, tracks,
                seconds, "run", "wall s", "CPU s", "wall x");
    double wall[kModes];
    for (int mode = 0; mode < kModes; ++mode) {
        std::vector<double> w;
        std::vector<double> c;
        for (const Measure& one : measured[mode]) {
            w.push_back(one.seconds);
            c.push_back(one.cpuSeconds);
        }
        wall[mode] = median(w);
        std::printf("burn --loudness %-20s %8.2f %8.2f %8.2f\n", modes[mode], wall[mode], median(c),
                    wall[mode] / wall[0]);
    }
    std::fflush(stdout);
    return 0;
}
