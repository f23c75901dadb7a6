// Writes the same few dozen files as an ISO image twice per round: through
// the program's image writer (vantrel-cli write --drive Z) and through
// `xorriso -as mkisofs -J -R`, each as its own process, and prints wall time
// and peak memory of both. Two disc sizes show whether memory stays flat.
#include "engines/discwriter/ImageWriterSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// fork/exec so wait4 gives this one child's peak memory.
Run measure(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments) {
        storage.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& bytes : storage) {
        argv.push_back(bytes.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout); // or the child's copy of the buffer prints it again
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!::freopen("/dev/null", "w", stdout) || !::freopen("/dev/null", "w", stderr)) {
            ::_exit(127);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    Run run;
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        run.seconds = timer.nsecsElapsed() / 1e9;
        run.peakKiB = usage.ru_maxrss;
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return run;
}

// Incompressible content, made quickly.
bool writeFileOf(const QString& path, qint64 bytes, quint64 seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    std::vector<quint64> block(1 << 17); // 1 MiB
    quint64 state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (qint64 done = 0; done < bytes;) {
        for (quint64& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const qint64 chunk = std::min<qint64>(bytes - done, qint64(block.size() * 8));
        if (file.write(reinterpret_cast<const char*>(block.data()), chunk) != chunk) {
            return false;
        }
        done += chunk;
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 totalMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 600;
    constexpr int kFiles = 36;
    constexpr int kRounds = 3;

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/discwriter-bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a work folder\n");
        return 1;
    }
    const QString images = work.filePath(QStringLiteral("images"));
    QDir().mkpath(images);
    qputenv("VANTREL_HOME", work.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toUtf8());
    vantrel::engines::discwriter::ImageWriterSettings settings;
    settings.folder = images;
    settings.capacity = 8LL << 30; // the benchmark measures speed, not the 700 MB check
    vantrel::engines::discwriter::saveImageWriterSettings(settings);

    std::printf("%-8s %6s %10s %10s %7s %12s %12s\n", "disc", "files", "engine s", "xorriso s",
                "ratio", "engine MiB", "xorriso MiB");
    for (const qint64 mb : {totalMb / 4, totalMb}) {
        const QString sources = work.filePath(QStringLiteral("sources-%1").arg(mb));
        QDir().mkpath(sources);
        QStringList files;
        for (int i = 0; i < kFiles; ++i) {
            const QString path =
                sources + QStringLiteral("/track %1.mp3").arg(i + 1, 2, 10, QLatin1Char('0'));
            if (!writeFileOf(path, mb * 1024 * 1024 / kFiles, quint64(i + 1))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            files.append(path);
        }
        std::vector<double> engineTimes;
        std::vector<double> xorrisoTimes;
        long enginePeak = 0;
        long xorrisoPeak = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Run engine = measure(
                QStringLiteral(VANTREL_CLI),
                QStringList{QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Z"),
                            QStringLiteral("--volume-id"), QStringLiteral("Bench")} +
                    files);
            const QString xorrisoImage = work.filePath(QStringLiteral("xorriso.iso"));
            const Run xorriso = measure(
                QStringLiteral("xorriso"),
                QStringList{QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-J"),
                            QStringLiteral("-R"), QStringLiteral("-V"), QStringLiteral("Bench"),
                            QStringLiteral("-o"), xorrisoImage} +
                    files);
            if (!engine.ok || !xorriso.ok) {
                std::fprintf(stderr, "a write failed (engine %d, xorriso %d)\n", engine.ok,
                             xorriso.ok);
                return 1;
            }
            engineTimes.push_back(engine.seconds);
            xorrisoTimes.push_back(xorriso.seconds);
            enginePeak = std::max(enginePeak, engine.peakKiB);
            xorrisoPeak = std::max(xorrisoPeak, xorriso.peakKiB);
            QFile::remove(xorrisoImage);
            QFile::remove(images + QStringLiteral("/Bench.iso"));
        }
        const double engineSeconds = median(engineTimes);
        const double xorrisoSeconds = median(xorrisoTimes);
        std::printf("%5lld MB %6d %10.2f %10.2f %7.2f %12.1f %12.1f\n", mb, kFiles, engineSeconds,
                    xorrisoSeconds, engineSeconds / xorrisoSeconds, enginePeak / 1024.0,
                    xorrisoPeak / 1024.0);
        QDir(sources).removeRecursively();
    }
    return 0;
}
