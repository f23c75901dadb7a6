// Writes the same few dozen files as an ISO image twice per round: through
// the program's image writer (vantrel-cli write --drive Z) and through
// `xorriso -as mkisofs -J -R`, each as its own process, and prints wall time
// and peak memory of both. Two disc sizes show whether memory stays flat.
#include "BenchProcess.h"

#include "engines/discwriter/ImageWriterSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using vantrel::bench::measure;
using vantrel::bench::median;
using vantrel::bench::Run;
using vantrel::bench::writeFileOf;

// For each of two disc sizes the loop writes fresh source files, then runs three rounds in which
// the program's writer and xorriso each write an image of them as separate processes. Times are
// collected per round and reduced to a median, while peak memory keeps the largest value seen.
// Settings, home and config all point into one temporary work folder, and each round deletes both
// images before the next one starts.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The first argument is the larger disc size in MB; toLongLong gives 0 for text that is not a
    // number, and then every file is empty.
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
    // The child processes inherit these variables, so the saved writer settings and any files they
    // read live in the work folder.
    qputenv("VANTREL_HOME", work.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toUtf8());
    vantrel::engines::discwriter::ImageWriterSettings settings;
    settings.folder = images;
    // 8LL << 30 is 8 GiB, far above either disc size.
    settings.capacity = 8LL << 30; // the benchmark measures speed, not the 700 MB check
    vantrel::engines::discwriter::saveImageWriterSettings(settings);

    std::printf("%-8s %6s %10s %10s %7s %12s %12s\n", "disc", "files", "engine s", "xorriso s",
                "ratio", "engine MiB", "xorriso MiB");
    // With the default of 600, this writes a 150 MB disc and then a 600 MB disc.
    for (const qint64 mb : {totalMb / 4, totalMb}) {
        const QString sources = work.filePath(QStringLiteral("sources-%1").arg(mb));
        QDir().mkpath(sources);
        QStringList files;
        for (int i = 0; i < kFiles; ++i) {
            const QString path =
                sources + QStringLiteral("/track %1.mp3").arg(i + 1, 2, 10, QLatin1Char('0'));
            // Each file gets an equal share with the remainder dropped: 600 * 1048576 / 36 =
            // 17476266 bytes.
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
            // The engine writes into the images folder named in the saved settings, which is why
            // Bench.iso is removed from that folder after each round.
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
            // A failure in any round ends the run with exit code 1 before a row is printed for
            // that size.
            if (!engine.ok || !xorriso.ok) {
                std::fprintf(stderr, "a write failed (engine %d, xorriso %d)\n", engine.ok,
                             xorriso.ok);
                return 1;
            }
            engineTimes.push_back(engine.seconds);
            xorrisoTimes.push_back(xorriso.seconds);
            // Peak memory is the maximum over the rounds, not a median.
            enginePeak = std::max(enginePeak, engine.peakKiB);
            xorrisoPeak = std::max(xorrisoPeak, xorriso.peakKiB);
            QFile::remove(xorrisoImage);
            QFile::remove(images + QStringLiteral("/Bench.iso"));
        }
        const double engineSeconds = median(engineTimes);
        const double xorrisoSeconds = median(xorrisoTimes);
        // A ratio above 1 means the engine took longer than xorriso.
        std::printf("%5lld MB %6d %10.2f %10.2f %7.2f %12.1f %12.1f\n", mb, kFiles, engineSeconds,
                    xorrisoSeconds, engineSeconds / xorrisoSeconds, enginePeak / 1024.0,
                    xorrisoPeak / 1024.0);
        // Removing the sources after each size keeps both sets from being on disk at the same
        // time.
        QDir(sources).removeRecursively();
    }
    return 0;
}
