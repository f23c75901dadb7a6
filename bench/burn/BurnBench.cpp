// Twelve five-minute WAV tracks decoded to MP3 and written as a disc image:
// `vantrel-cli burn` (the burn job with the real engines and the image-file
// writer, one conversion per core) against `ffmpeg` once per track plus
// `xorriso -as mkisofs`, run one at a time and two at a time, in the same run,
// on the same files, with the same settings (128 kbit/s, tags copied). The
// job with --jobs 1 runs too, for its CPU time, and the job once more over
// the same list right after the first (nothing changed: every MP3 comes from
// the conversion cache in the temp folder). Prints wall time, CPU time
// (user + system of every process) and peak resident memory of each, per
// round and as medians over the rounds, and the system's load average before
// and after: the ratios only mean something on an otherwise idle machine.
#include "engines/discwriter/ImageWriterSettings.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// Result of one program or of a group of programs; exitCode stays -1 until a run sets it, and
// peakKb is in the units of ru_maxrss.
struct Measure {
    int exitCode = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
};

// Joins two runs made one after the other. The first nonzero exit code wins, wall and CPU times
// add, and the peak takes the larger of the two rather than their sum.
Measure operator+(const Measure& a, const Measure& b) {
    return Measure{a.exitCode != 0 ? a.exitCode : b.exitCode, a.seconds + b.seconds,
                   a.cpuSeconds + b.cpuSeconds, std::max(a.peakKb, b.peakKb)};
}

// Converts a rusage time to seconds; for example, 2 s and 500000 µs gives 2.5.
double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // For an even count, the two middle values are averaged, so {1, 2, 3, 10} gives 2.5; an empty
    // list gives 0.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string loadAverage() {
    double load[3] = {0, 0, 0};
    // getloadavg returns how many samples it filled; anything other than all three, including -1,
    // is reported as unknown.
    if (getloadavg(load, 3) != 3) {
        return "unknown";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Runs the programs, at most `parallel` at a time, and waits for all; the
// CPU time is every process's, the peak the largest single process's
// resident size.
Measure runAll(const std::vector<QStringList>& commands, int parallel = 1) {
    Measure result;
    // Starts at 0 so that a group with no failures reports success; each later nonzero code
    // overwrites it, so the last failure seen is kept.
    result.exitCode = 0;
    QElapsedTimer clock;
    clock.start();
    std::size_t next = 0;
    int running = 0;
    // Starts children until `parallel` are running, then reaps one and repeats, until every
    // command has been started and every child reaped.
    while (next < commands.size() || running > 0) {
        while (running < parallel && next < commands.size()) {
            const QStringList& command = commands[next++];
            // The argument strings are built in the parent, fork gives the child a copy of them,
            // and the child's argv points into that copy.
            std::vector<std::string> storage;
            for (const QString& part : command) {
                storage.push_back(part.toStdString());
            }
            const pid_t child = fork();
            if (child == 0) {
                std::vector<char*> argv;
                for (std::string& part : storage) {
                    argv.push_back(part.data());
                }
                argv.push_back(nullptr);
                // Only the table goes to the terminal.
                const int quiet = open("/dev/null", O_WRONLY);
                if (quiet >= 0) {
                    dup2(quiet, STDOUT_FILENO);
                    dup2(quiet, STDERR_FILENO);
                }
                execvp(argv[0], argv.data());
                // Reached only if execvp fails; the parent then records 127 like any other failed
                // exit.
                _exit(127);
            }
            ++running;
        }
        int status = 0;
        rusage usage{};
        // wait4(-1) reaps whichever child ends first, and its rusage covers that child alone. CPU
        // times are summed over all children, while the peak is the largest single child's.
        if (wait4(-1, &status, 0, &usage) > 0) {
            --running;
            result.peakKb = std::max(result.peakKb, usage.ru_maxrss);
            result.cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
            // A child killed by a signal has no exit status and is counted as 128.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            if (code != 0) {
                result.exitCode = code;
            }
        }
    }
    // Wall time runs from the first fork to the last reap, so overlapping children are counted
    // once.
    result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return result;
}

// Writes one value into the application's settings under the given subkey.
void storeValue(const QString& subkey, const QString& name, const QString& value) {
    vantrel::settings::RegistryRoutines key;
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    key.SetRegistryValue(name, value, 1);
}

} // namespace

int main(int argc, char** argv) {
    int tracks = 12;
    int seconds = 300;
    int repeat = 3;
    // Options are read as pairs. An unknown option skips its value, a trailing option with no
    // value is ignored, and a non-numeric value becomes 0.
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
    // Set before QCoreApplication is built, so home and configuration live under the temporary
    // folder, which QTemporaryDir removes when `work` goes out of scope.
    qputenv("VANTREL_HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvara"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));

    // The same MP3 settings on both sides: 128 kbit/s constant, tags copied.
    vantrel::settings::ensureApplicationKeys();
    const QString mp3Key = QStringLiteral("Formats\\MP3");
    storeValue(mp3Key, QStringLiteral("cboMP3Bit"), QStringLiteral("128"));
    storeValue(mp3Key, QStringLiteral("cboMP3VBRBit"), QStringLiteral("320"));
    storeValue(mp3Key, QStringLiteral("cboQualityMP3"), QStringLiteral("2"));
    // VBR is switched off, so the constant 128 kbit/s applies, matching the ffmpeg side's -b:a
    // 128k.
    storeValue(mp3Key, QStringLiteral("chkMP3VBR"), QStringLiteral("0"));
    storeValue(mp3Key, QStringLiteral("chkCopyTagsSourceMP3"), QStringLiteral("1"));
    const QString temp = root + QStringLiteral("/temp/");
    // The burn's temp folder is also its conversion cache, so deleting it before a run forces
    // every track to be converted again.
    storeValue(QStringLiteral("General"), QStringLiteral("txtTempDIr"), temp);
    const QString images = root + QStringLiteral("/images");
    QDir().mkpath(images);
    QDir().mkpath(temp);
    vantrel::engines::discwriter::ImageWriterSettings writer;
    writer.folder = images;
    writer.capacity = vantrel::engines::discwriter::kDefaultImageCapacity;
    vantrel::engines::discwriter::saveImageWriterSettings(writer);

    const QString sources = root + QStringLiteral("/sources");
    QDir().mkpath(sources);
    std::vector<QStringList> generate;
    QStringList wavs;
    // Names run track01.wav to track12.wav by default; tone frequencies step from 240 Hz for track
    // 1 to 460 Hz for track 12, each mixed with quiet noise.
    for (int i = 1; i <= tracks; ++i) {
        const QString wav =
            sources + QStringLiteral("/track%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        wavs << wav;
        generate.push_back(
            {QStringLiteral("ffmpeg"), QStringLiteral("-nostdin"), QStringLiteral("-v"),
             QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                 .arg(220 + 20 * i)
                 .arg(seconds),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("anoisesrc=amplitude=0.05:sample_rate=44100:duration=%1").arg(seconds),
             QStringLiteral("-filter_complex"), QStringLiteral("amix=inputs=2"),
             QStringLiteral("-ac"), QStringLiteral("2"), wav});
    }
    std::printf("Generating %d WAV tracks of %d s...\n", tracks, seconds);
    std::fflush(stdout);
    // The source tracks are made two at a time; any ffmpeg failure stops the bench before timing
    // starts.
    if (runAll(generate, 2).exitCode != 0) {
        std::fprintf(stderr, "ffmpeg could not generate the tracks\n");
        return 1;
    }

    // Runs is the number of kinds (5) and sizes the arrays below; the order must match `names`.
    enum Run { Job, Second, JobOne, OneByOne, TwoAtATime, Runs };
    const char* const names[Runs] = {
        "vantrel-cli burn (one conversion per core)",
        "the same burn again (from the cache)",
        "vantrel-cli burn --jobs 1",
        "ffmpeg per track, one at a time + xorriso",
        "ffmpeg per track, two at a time + xorriso",
    };
    std::vector<Measure> measured[Runs];
    // One table row: wall s, CPU s, and peak memory divided by 1024 to show MB, with FAILED for a
    // nonzero exit code.
    const auto print = [&names](int run, const Measure& m) {
        std::printf("%-44s %8.2f %8.2f %10.1f%s\n", names[run], m.seconds, m.cpuSeconds,
                    static_cast<double>(m.peakKb) / 1024.0, m.exitCode ? "  FAILED" : "");
    };
    std::printf("load average before: %s\n", loadAverage().c_str());
    for (int round = 1; round <= repeat; ++round) {
        std::printf("\nround %d of %d\n%-44s %8s %8s %10s\n", round, repeat, "run", "wall s",
                    "CPU s", "peak MB");
        // The images folder is emptied every time, but the temp folder only when freshTemp is
        // true. Second passes false to reuse the cache that Job has just filled, so Job must run
        // directly before it.
        const auto burnJob = [&](const QStringList& options, bool freshTemp = true) {
            if (freshTemp) {
                QDir(temp).removeRecursively();
                QDir().mkpath(temp);
            }
            QDir(images).removeRecursively();
            QDir().mkpath(images);
            // The same WAV list, drive letter and volume id are given to each burn; only the extra
            // options differ.
            QStringList burn{QStringLiteral(VANTREL_CLI), QStringLiteral("burn")};
            burn << wavs << QStringLiteral("--drive") << QStringLiteral("Z")
                 << QStringLiteral("--volume-id") << QStringLiteral("BENCH") << options;
            return runAll({burn});
        };
        measured[Job].push_back(burnJob({}));
        print(Job, measured[Job].back());
        measured[Second].push_back(burnJob({}, false));
        print(Second, measured[Second].back());
        // --jobs 1 runs with a fresh temp folder, so it converts everything again and its CPU time
        // can be compared with Job's.
        measured[JobOne].push_back(burnJob({QStringLiteral("--jobs"), QStringLiteral("1")}));
        print(JobOne, measured[JobOne].back());

        const QString out = root + QStringLiteral("/cli");
        std::vector<QStringList> convert;
        for (const QString& wav : wavs) {
            // Outputs keep the full WAV file name plus .mp3, for example track01.wav.mp3, all in
            // one folder that xorriso then packs.
            convert.push_back(
                {QStringLiteral("ffmpeg"), QStringLiteral("-nostdin"), QStringLiteral("-v"),
                 QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), wav,
                 QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                 QStringLiteral("128k"),
                 out + QLatin1Char('/') + QDir(wav).dirName() + QStringLiteral(".mp3")});
        }
        // Builds an ISO image of the converted folder with Joliet (-J) and Rock Ridge (-R) names
        // and the same volume id as the burn.
        const QStringList mkisofs{QStringLiteral("xorriso"),
                                  QStringLiteral("-as"),
                                  QStringLiteral("mkisofs"),
                                  QStringLiteral("-quiet"),
                                  QStringLiteral("-J"),
                                  QStringLiteral("-R"),
                                  QStringLiteral("-V"),
                                  QStringLiteral("BENCH"),
                                  QStringLiteral("-o"),
                                  root + QStringLiteral("/cli.iso"),
                                  out};
        // The output folder and the old image are deleted before each pass, so both passes convert
        // and write from scratch.
        for (const int run : {OneByOne, TwoAtATime}) {
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            QFile::remove(root + QStringLiteral("/cli.iso"));
            const Measure ffmpeg = runAll(convert, run == OneByOne ? 1 : 2);
            // The conversions and the single xorriso run are joined with operator+: their times
            // add and the peak is the larger one.
            measured[run].push_back(ffmpeg + runAll({mkisofs}));
            print(run, measured[run].back());
        }
        std::fflush(stdout);
    }

    std::printf("\nload average after: %s\n", loadAverage().c_str());
    std::printf("\nmedians of %d rounds (%d tracks of %d s)\n%-44s %8s %8s %10s\n", repeat, tracks,
                seconds, "run", "wall s", "CPU s", "peak MB");
    double wall[Runs];
    double cpu[Runs];
    for (int run = 0; run < Runs; ++run) {
        std::vector<double> w;
        std::vector<double> c;
        std::vector<double> m;
        int failed = 0;
        for (const Measure& one : measured[run]) {
            w.push_back(one.seconds);
            c.push_back(one.cpuSeconds);
            m.push_back(static_cast<double>(one.peakKb) / 1024.0);
            // Any nonzero exit code in any round marks the median row FAILED.
            failed = failed != 0 ? failed : one.exitCode;
        }
        wall[run] = median(w);
        cpu[run] = median(c);
        std::printf("%-44s %8.2f %8.2f %10.1f%s\n", names[run], wall[run], cpu[run], median(m),
                    failed ? "  FAILED" : "");
    }
    // A ratio below 1 means the first named run took less time; for example, 0.050 means the
    // cached burn took 5% of the first burn's wall time.
    std::printf("%-44s %8.3f\n", "wall ratio second burn / first", wall[Second] / wall[Job]);
    std::printf("%-44s %8.2f\n", "wall ratio job / one at a time", wall[Job] / wall[OneByOne]);
    std::printf("%-44s %8.2f\n", "wall ratio job / two at a time", wall[Job] / wall[TwoAtATime]);
    // Compares the default parallel job's total CPU with the one-conversion job's; a value above 1
    // means running in parallel cost extra CPU in all.
    std::printf("%-44s %8.2f\n", "CPU ratio job / job with --jobs 1", cpu[Job] / cpu[JobOne]);
    std::fflush(stdout);
    return 0;
}
