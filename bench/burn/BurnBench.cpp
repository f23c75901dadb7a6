// Twelve five-minute WAV tracks decoded to MP3 and written as a disc image:
// `vantrel-cli burn` (the burn job with the real engines and the image-file
// writer) against `ffmpeg` twelve times plus `xorriso -as mkisofs`, in the
// same run, on the same files. Prints wall time and peak resident memory.
//
// The job converts one track at a time, as the command line does when run
// one file after the other; LAME is single-threaded, so on two idle cores
// the job would gain most from converting two tracks at once (two engines,
// the next track started when either finishes). The third line, two ffmpeg
// processes at a time, shows that ceiling on the machine it runs on.
#include "engines/discwriter/ImageWriterSettings.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Measure {
    int exitCode = -1;
    double seconds = 0;
    long peakKb = 0;
};

// Runs the programs, at most `parallel` at a time, and waits for all; the
// peak is the largest single process's resident size.
Measure runAll(const std::vector<QStringList>& commands, int parallel = 1) {
    Measure result;
    result.exitCode = 0;
    QElapsedTimer clock;
    clock.start();
    std::size_t next = 0;
    int running = 0;
    while (next < commands.size() || running > 0) {
        while (running < parallel && next < commands.size()) {
            const QStringList& command = commands[next++];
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
                execvp(argv[0], argv.data());
                _exit(127);
            }
            ++running;
        }
        int status = 0;
        rusage usage{};
        if (wait4(-1, &status, 0, &usage) > 0) {
            --running;
            result.peakKb = std::max(result.peakKb, usage.ru_maxrss);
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
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    key.SetRegistryValue(name, value, 1);
}

} // namespace

int main(int argc, char** argv) {
    int tracks = 12;
    int seconds = 300;
    int repeat = 1;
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
    storeValue(mp3Key, QStringLiteral("chkMP3VBR"), QStringLiteral("0"));
    storeValue(mp3Key, QStringLiteral("chkCopyTagsSourceMP3"), QStringLiteral("1"));
    const QString temp = root + QStringLiteral("/temp/");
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
    if (runAll(generate, 2).exitCode != 0) {
        std::fprintf(stderr, "ffmpeg could not generate the tracks\n");
        return 1;
    }

    std::printf("\n%-44s %10s %12s\n", "run", "wall s", "peak RSS MB");
    for (int round = 1; round <= repeat; ++round) {
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
        QDir(images).removeRecursively();
        QDir().mkpath(images);
        QStringList burn{QStringLiteral(VANTREL_CLI), QStringLiteral("burn")};
        burn << wavs << QStringLiteral("--drive") << QStringLiteral("Z")
             << QStringLiteral("--volume-id") << QStringLiteral("BENCH");
        const Measure job = runAll({burn});

        const QString out = root + QStringLiteral("/cli");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        std::vector<QStringList> convert;
        for (const QString& wav : wavs) {
            convert.push_back(
                {QStringLiteral("ffmpeg"), QStringLiteral("-nostdin"), QStringLiteral("-v"),
                 QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), wav,
                 QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                 QStringLiteral("128k"),
                 out + QLatin1Char('/') + QDir(wav).dirName() + QStringLiteral(".mp3")});
        }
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
        const Measure ffmpeg = runAll(convert);
        const Measure iso = runAll({mkisofs});

        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const Measure ffmpeg2 = runAll(convert, 2);
        const Measure iso2 = runAll({mkisofs});

        const double peers = ffmpeg.seconds + iso.seconds;
        const double peers2 = ffmpeg2.seconds + iso2.seconds;
        std::printf("%-44s %10.2f %12.1f%s\n", "vantrel-cli burn (job, image writer)", job.seconds,
                    static_cast<double>(job.peakKb) / 1024.0, job.exitCode ? "  FAILED" : "");
        std::printf("%-44s %10.2f %12.1f%s\n", "ffmpeg x N, one at a time + xorriso", peers,
                    static_cast<double>(std::max(ffmpeg.peakKb, iso.peakKb)) / 1024.0,
                    ffmpeg.exitCode || iso.exitCode ? "  FAILED" : "");
        std::printf("%-44s %10.2f %12.1f%s\n", "ffmpeg x N, two at a time + xorriso", peers2,
                    static_cast<double>(std::max(ffmpeg2.peakKb, iso2.peakKb)) / 1024.0,
                    ffmpeg2.exitCode || iso2.exitCode ? "  FAILED" : "");
        std::printf("%-44s %10.2f\n", "ratio job / sequential command lines", job.seconds / peers);
        std::printf("%-44s %10.2f\n", "ratio job / two-at-a-time command lines",
                    job.seconds / peers2);
        std::fflush(stdout);
    }
    return 0;
}
