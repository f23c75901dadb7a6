// The read-back after writing, measured in one run on one set of files:
//  1. checking a written image against its recorded MD5 checksums,
//     `vantrel-cli verify IMAGE` against
//     `xorriso -md5 on -indev IMAGE -check_md5_r FAILURE / --`;
//  2. the whole write of an image, `vantrel-cli write --verify` against the
//     same write without it.
// Each is its own process, the pairs alternate within a round, and one
// untimed run of each warms the caches first. Prints medians and the load.
#include "BenchProcess.h"

#include "engines/discwriter/ImageWriterSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using vantrel::bench::measure;
using vantrel::bench::median;
using vantrel::bench::Run;
using vantrel::bench::writeFileOf;

namespace {

// Both parts use one set of source files and one image path. The untimed write --verify leaves the
// image that the timed checks read; the image is then removed, and each timed write creates it
// again and is followed by its removal. The order of each pair flips from one round to the next.
// Any failed process ends the run with exit code 1 through failed, so the medians cover only runs
// that succeeded. The load average is read before the warm-up and again after the last write.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    // Keeps the first three space-separated fields of /proc/loadavg, which are the 1, 5 and 15
    // minute averages. It returns "?" when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QStringLiteral("?");
}

// Returns true and prints the exit code when the run did not succeed, so callers can chain several
// calls with || and stop at the first failure.
bool failed(const Run& run, const char* what) {
    if (run.ok) {
        return false;
    }
    std::fprintf(stderr, "%s failed (exit %d)\n", what, run.exitCode);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 totalMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 600;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    constexpr int kFiles = 36;

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/verify-bench-XXXXXX"));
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
    settings.capacity = 8LL << 30; // speed is measured, not the 700 MB check
    vantrel::engines::discwriter::saveImageWriterSettings(settings);

    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString path =
            work.filePath(QStringLiteral("track %1.mp3").arg(i + 1, 2, 10, QLatin1Char('0')));
        // Each file is an equal part of the total: with 600 MB, each is 17476266 bytes.
        if (!writeFileOf(path, totalMb * 1024 * 1024 / kFiles, quint64(i + 1))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files.append(path);
    }
    const QString cli = QStringLiteral(VANTREL_CLI);
    // This is the image the write commands leave in the images folder from the saved settings; the
    // verify commands read it and the write loop deletes it.
    const QString image = images + QStringLiteral("/Bench.iso");
    const QStringList write =
        QStringList{QStringLiteral("write"), QStringLiteral("--drive"), QStringLiteral("Z"),
                    QStringLiteral("--volume-id"), QStringLiteral("Bench")} +
        files;
    const QStringList ourCheck{QStringLiteral("verify"), image};
    const QStringList xorrisoCheck{QStringLiteral("-md5"),
                                   QStringLiteral("on"),
                                   QStringLiteral("-indev"),
                                   image,
                                   QStringLiteral("-check_md5_r"),
                                   QStringLiteral("FAILURE"),
                                   QStringLiteral("/"),
                                   QStringLiteral("--")};
    QStringList verifiedWrite = write;
    // Inserting at index 1 places --verify directly after "write" and ahead of the drive, the
    // volume id and the files.
    verifiedWrite.insert(1, QStringLiteral("--verify"));

    const QString loadBefore = loadAverage();
    // Warm-up: one of each, untimed; leaves the image for the checks.
    if (failed(measure(cli, verifiedWrite), "write --verify") ||
        failed(measure(QStringLiteral("xorriso"), xorrisoCheck), "xorriso check") ||
        failed(measure(cli, ourCheck), "verify")) {
        return 1;
    }
    std::vector<double> ours, xorriso, plainWrites, verifiedWrites;
    for (int round = 0; round < rounds; ++round) {
        // Even rounds run our check first and odd rounds run xorriso first, so with 5 rounds ours
        // leads three times and xorriso twice.
        const bool oursFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            // Turn 0 with oursFirst true, or turn 1 with oursFirst false, selects our check; the
            // other turn selects xorriso.
            if ((turn == 0) == oursFirst) {
                const Run run = measure(cli, ourCheck);
                if (failed(run, "verify")) {
                    return 1;
                }
                ours.push_back(run.seconds);
            } else {
                const Run run = measure(QStringLiteral("xorriso"), xorrisoCheck);
                if (failed(run, "xorriso check")) {
                    return 1;
                }
                xorriso.push_back(run.seconds);
            }
        }
    }
    // Removing the warm-up image means the first timed write starts with no image present, just as
    // every later write does after the removal at the end of each turn.
    QFile::remove(image);
    for (int round = 0; round < rounds; ++round) {
        const bool plainFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool plain = (turn == 0) == plainFirst;
            const Run run = measure(cli, plain ? write : verifiedWrite);
            if (failed(run, plain ? "write" : "write --verify")) {
                return 1;
            }
            (plain ? plainWrites : verifiedWrites).push_back(run.seconds);
            QFile::remove(image);
        }
    }
    const QString loadAfter = loadAverage();

    std::printf("%lld MB in %d files, %d rounds, load average before %s, after %s\n", totalMb,
                kFiles, rounds, qPrintable(loadBefore), qPrintable(loadAfter));
    std::printf("median seconds\n");
    // Our median is shown as a share of xorriso's: 3.0 s against 4.0 s prints 75%.
    std::printf("%-30s %7.2f  (%.0f%% of xorriso's time)\n", "vantrel-cli verify IMAGE",
                median(ours), 100.0 * median(ours) / median(xorriso));
    std::printf("%-30s %7.2f\n", "xorriso -check_md5_r", median(xorriso));
    std::printf("%-30s %7.2f\n", "vantrel-cli write", median(plainWrites));
    // The extra cost of verifying, as a percentage: 12.0 s verified against 10.0 s plain prints
    // +20%.
    std::printf("%-30s %7.2f  (+%.0f%%)\n", "vantrel-cli write --verify", median(verifiedWrites),
                100.0 * (median(verifiedWrites) / median(plainWrites) - 1.0));
    return 0;
}
