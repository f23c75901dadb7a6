// transcode_bench [WORK_FOLDER]: wall time of our conversions against the
// ffmpeg and lame tools on the same 5-minute input, the cost of reading the
// length and tags of 1000 MP3 files, and the peak memory of a conversion as
// the input grows. Prints a table; nothing here passes or fails.
#include "engines/transcode/TranscodeEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Passed to posix_spawnp as the child's environment, so each tool runs with this process's
// environment.
extern char** environ;

namespace {

// Outcome of one child process. The -1 seconds marks a run that failed or never started, and best
// and ffmpeg test for it. A failed run keeps peakKb at 0.
struct ChildRun {
    double seconds = -1.0;
    double cpuSeconds = -1.0; // user + system: steadier than wall time on a busy machine
    long peakKb = 0;
};

// Joins whole seconds and microseconds, so {2, 500000} gives 2.5.
double toSeconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs a program with its output discarded; wall time and peak memory.
ChildRun runChild(const QStringList& command) {
    // storage owns the bytes that argv points into. It is filled completely before argv is built,
    // so no pointer is invalidated by a later push_back. The trailing nullptr ends the list as
    // posix_spawnp requires.
    std::vector<QByteArray> storage;
    for (const QString& part : command) {
        storage.push_back(part.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& part : storage) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 go to /dev/null, so the tools' output neither costs terminal time nor
    // mixes into the table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Started before the spawn, so wall time includes process start-up.
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    ChildRun result;
    // If the spawn fails, for instance because the tool is not on PATH, result keeps its -1
    // values.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 returns the resource use of this one child. Numbers are kept only on a normal exit
        // with status 0, so a failed conversion never shows up as a fast one.
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0) {
            result.seconds = double(timer.nsecsElapsed()) / 1e9;
            result.cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
            // The child's peak resident size, which the table takes as kilobytes.
            result.peakKb = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// Best of a few runs: the least disturbed by whatever else the machine does.
ChildRun best(const QStringList& command, int runs = 3) {
    // Wall and CPU minima are taken independently and may come from different runs, while peak
    // memory is the maximum over the runs. If every run fails, -1 stays and the table prints it
    // and negative ratios.
    ChildRun best;
    for (int i = 0; i < runs; ++i) {
        const ChildRun run = runChild(command);
        if (run.seconds < 0) {
            continue;
        }
        // The first successful run replaces the -1, which would otherwise win every std::min.
        best.seconds = best.seconds < 0 ? run.seconds : std::min(best.seconds, run.seconds);
        best.cpuSeconds =
            best.cpuSeconds < 0 ? run.cpuSeconds : std::min(best.cpuSeconds, run.cpuSeconds);
        best.peakKb = std::max(best.peakKb, run.peakKb);
    }
    return best;
}

// True when ffmpeg exits with status 0. main ignores the result, so a failed input shows up later
// as failed runs in the table.
bool ffmpeg(const QStringList& arguments) {
    return runChild(QStringList{"ffmpeg", "-y", "-v", "error", "-nostdin"} + arguments).seconds >=
           0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    // Without an argument, the files go into a QTemporaryDir that is removed when main returns. A
    // given folder is created if needed and kept.
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(work);
    // Resolved from the benchmark binary's own folder, two levels up.
    const QString cli = QCoreApplication::applicationDirPath() + "/../../src/cli/vantrel-cli";
    const auto path = [&work](const char* name) {
        return work + "/" + name;
    };

    // Music-like input: two tones with noise, 5 minutes of stereo CD audio.
    const QString wav = path("five-minutes.wav");
    // Built once and shared by every case: a 300 s sine mixed with pink noise, stereo at 44.1 kHz.
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=220:duration=300", "-f", "lavfi", "-i",
            "anoisesrc=d=300:a=0.05:c=pink:r=44100", "-filter_complex", "amix=inputs=2", "-ac", "2",
            "-ar", "44100", wav});
    const QString mp3In = path("five-minutes.mp3");
    // A 192k MP3 of the same audio, used as input by the MP3 -> MP3 case.
    ffmpeg({"-i", wav, "-c:a", "libmp3lame", "-b:a", "192k", mp3In});

    // One conversion done three ways with matching settings. Each command writes its own output
    // file, so repeated runs overwrite only their own.
    struct Case {
        const char* name;
        QStringList ours, ffmpegTool, lameTool;
    };
    const Case cases[] = {
        {"WAV -> MP3 CBR 192",
         {cli, "convert", wav, path("o1.mp3"), "--mp3-bitrate", "192", "--no-tags"},
         {"ffmpeg", "-y", "-v", "error", "-nostdin", "-i", wav, "-c:a", "libmp3lame", "-b:a",
          "192k", path("f1.mp3")},
         {"lame", "--quiet", "-b", "192", wav, path("l1.mp3")}},
        {"WAV -> MP3 VBR q2 max 320",
         {cli, "convert", wav, path("o2.mp3"), "--mp3-vbr", "--mp3-quality", "2", "--mp3-max-vbr",
          "320", "--no-tags"},
         {"ffmpeg", "-y", "-v", "error", "-nostdin", "-i", wav, "-c:a", "libmp3lame", "-q:a", "2",
          path("f2.mp3")},
         {"lame", "--quiet", "-V", "2", "-B", "320", wav, path("l2.mp3")}},
        {"MP3 -> MP3 CBR 128",
         {cli, "convert", mp3In, path("o3.mp3"), "--mp3-bitrate", "128", "--no-tags"},
         {"ffmpeg", "-y", "-v", "error", "-nostdin", "-i", mp3In, "-c:a", "libmp3lame", "-b:a",
          "128k", path("f3.mp3")},
         {"lame", "--quiet", "--mp3input", "-b", "128", mp3In, path("l3.mp3")}},
    };
    std::printf("%-26s %22s %22s %22s %21s %21s %8s\n", "conversion (5 min stereo)",
                "ours wall/cpu s", "ffmpeg wall/cpu s", "lame wall/cpu s", "ours/ffmpeg w/c",
                "ours/lame w/c", "ours MB");
    for (const Case& c : cases) {
        const ChildRun ours = best(c.ours);
        const ChildRun viaFfmpeg = best(c.ffmpegTool);
        const ChildRun viaLame = best(c.lameTool);
        // A ratio above 1 means ours is slower: 4.00 s against 2.00 s prints 2.00. The MB column
        // divides kilobytes by 1024.
        std::printf("%-26s %11.2f/%10.2f %11.2f/%10.2f %11.2f/%10.2f %10.2f/%10.2f %10.2f/%10.2f "
                    "%8.1f\n",
                    c.name, ours.seconds, ours.cpuSeconds, viaFfmpeg.seconds, viaFfmpeg.cpuSeconds,
                    viaLame.seconds, viaLame.cpuSeconds, ours.seconds / viaFfmpeg.seconds,
                    ours.cpuSeconds / viaFfmpeg.cpuSeconds, ours.seconds / viaLame.seconds,
                    ours.cpuSeconds / viaLame.cpuSeconds, double(ours.peakKb) / 1024.0);
        // Rows take seconds each, so flushing shows every row as soon as it is measured.
        std::fflush(stdout);
    }

    // How long Stop takes to end a running conversion (WAV -> MP3, 1 s in).
    {
        // Uses the engine in-process rather than the command-line tool, because Stop and
        // ConvertStopped only exist there.
        const auto engine = vantrel::engines::createTranscodeEngine();
        bool stopped = false;
        // Set by the signal. The loops below spin the event loop so that a queued ConvertStopped
        // can be delivered.
        QObject::connect(engine.get(), &vantrel::engines::TranscodeEngine::ConvertStopped,
                         [&stopped] { stopped = true; });
        double worstMs = 0.0;
        for (int round = 0; round < 5; ++round) {
            // Set again every round before Convert. Every round writes the same output file.
            engine->InputFile = wav;
            engine->OutputFile = path("stop.mp3");
            engine->Convert();
            QElapsedTimer wait;
            wait.start();
            // Keeps events flowing for one second so the conversion is well under way when Stop is
            // called.
            while (wait.elapsed() < 1000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            // Cleared just before Stop so the wait measures only this round. If ConvertStopped
            // never arrives, the loop below never ends.
            stopped = false;
            QElapsedTimer timer;
            timer.start();
            engine->Stop();
            while (!stopped) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            // nsecsElapsed / 1e6 gives milliseconds. Only the slowest of the five rounds is kept.
            worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("\nStop to ConvertStopped, worst of 5: %.1f ms\n", worstMs);
    }

    // Length and tags of 1000 MP3 files (with the Xing/LAME header every
    // encoder writes today), then of 1000 without one (frames counted).
    for (const bool xing : {true, false}) {
        // Separate folders keep each variant's sample and copies apart.
        const QString folder = work + (xing ? "/infos-xing" : "/infos-plain");
        QDir().mkpath(folder);
        const QString sample = folder + "/sample.mp3";
        // A 180 s sine encoded as VBR quality 4, carrying title and artist tags.
        QStringList arguments{
            "-f",        "lavfi",       "-i",        "sine=frequency=330:duration=180",
            "-ac",       "2",           "-c:a",      "libmp3lame",
            "-q:a",      "4",           "-metadata", "title=Sample",
            "-metadata", "artist=Bench"};
        // Tells ffmpeg to leave out the Xing header, so the length has to come from counting
        // frames.
        if (!xing) {
            arguments << "-write_xing"
                      << "0";
        }
        // Appends the output path as ffmpeg's last argument.
        ffmpeg(arguments << sample);
        QStringList files;
        for (int i = 0; i < 1000; ++i) {
            // Names run 0000.mp3 to 0999.mp3. The old copy is removed first because QFile::copy
            // does not overwrite an existing file.
            const QString name = folder + QStringLiteral("/%1.mp3").arg(i, 4, 10, QChar('0'));
            QFile::remove(name);
            QFile::copy(sample, name);
            files << name;
        }
        const auto engine = vantrel::engines::createTranscodeEngine();
        double bestMs = -1.0;
        qint64 total = 0;
        // Best of three rounds, with total reset each round so the printed mean covers a single
        // pass.
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            total = 0;
            for (const QString& file : files) {
                engine->LoadFileInfo(file);
                // The print divides by 1000 files and by 1000 again, treating Duration as
                // milliseconds: 1000 files of 180000 give 180.0 s.
                total += engine->Duration();
            }
            // Milliseconds per file: total nanoseconds / 1e6 / 1000 files.
            const double ms = double(timer.nsecsElapsed()) / 1e6 / double(files.size());
            bestMs = bestMs < 0 ? ms : std::min(bestMs, ms);
        }
        std::printf("\n1000 MP3 infos (%s, 3 min each): %.3f ms per file (mean length %.1f s)\n",
                    xing ? "Xing header" : "no header", bestMs, double(total) / 1000.0 / 1000.0);
    }

    // Peak memory as the input grows: streaming keeps it flat.
    std::printf("\n%-34s %10s\n", "peak memory of vantrel-cli convert", "MB");
    // A 30-minute stereo 16-bit WAV at 44.1 kHz is about 318 MB, so each input is removed once
    // both of its conversions have run.
    for (const int minutes : {1, 10, 30}) {
        const QString input = work + QStringLiteral("/long-%1.wav").arg(minutes);
        ffmpeg({"-f", "lavfi", "-i",
                QStringLiteral("sine=frequency=220:duration=%1").arg(minutes * 60), "-ac", "2",
                input});
        // Only the output's extension differs between the two runs.
        for (const char* format : {"mp3", "ogg"}) {
            const QString output = work + QStringLiteral("/long-%1.%2").arg(minutes).arg(format);
            // A single run, since only peak memory is reported.
            const ChildRun run = runChild({cli, "convert", input, output, "--no-tags"});
            std::printf("%3d min WAV -> %-19s %10.1f\n", minutes, format,
                        double(run.peakKb) / 1024.0);
            QFile::remove(output);
        }
        QFile::remove(input);
    }
    return 0;
}
