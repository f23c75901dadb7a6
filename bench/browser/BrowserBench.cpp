// Times the browser's listing of one big folder of MP3 files: when the rows
// first show and when the last play time is in, against the ffprobe program
// reading the duration of the same files (one process per file, two at a
// time). Half the files are VBR without a Xing header, so an
// exact play time needs every frame counted; the bench also counts the files
// whose time differs from the true length by more than a second.
#include "browser/frmDirectories.h"
#include "player/PlayerController.h"
#include "tracks/TracksModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error"} + arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Durations in seconds by ffprobe, one process per file, `parallel` at a
// time (xargs starts them, as a shell user would).
std::vector<double> ffprobeAll(const QStringList& files, int parallel) {
    QProcess xargs;
    xargs.start(QStringLiteral("xargs"),
                {"-0", "-P", QString::number(parallel), "-n", "1", "ffprobe", "-v", "error",
                 "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1"});
    for (const QString& path : files) {
        xargs.write(QFile::encodeName(path) + '\0');
    }
    xargs.closeWriteChannel();
    xargs.waitForFinished(-1);
    std::vector<double> seconds;
    for (const QByteArray& line : xargs.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            seconds.push_back(line.trimmed().toDouble());
        }
    }
    return seconds;
}

int wrongTimes(const std::vector<double>& seconds, int trueSeconds) {
    return int(std::count_if(seconds.begin(), seconds.end(),
                             [&](double s) { return std::abs(s - trueSeconds) > 1.0; }));
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir work;
    qputenv("VANTREL_HOME", QFile::encodeName(work.filePath("home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath("config")));
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        QDir().mkpath(work.filePath("runtime"));
        QFile::setPermissions(work.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.filePath("runtime")));
    }
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const int length = argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 60;

    const QString cbr = work.filePath("cbr.mp3");
    const QString vbr = work.filePath("vbr.mp3");
    // Pink noise encodes at the bitrates of real music (VBR near 200 kbit/s).
    const QString source = QStringLiteral("anoisesrc=color=pink:amplitude=0.3:duration=%1");
    if (!ffmpeg({"-f", "lavfi", "-i", source.arg(length), "-ac", "2", "-c:a", "libmp3lame", "-b:a",
                 "128k", "-y", cbr}) ||
        !ffmpeg({"-f", "lavfi", "-i", source.arg(length), "-ac", "2", "-c:a", "libmp3lame", "-q:a",
                 "2", "-write_xing", "0", "-y", vbr})) {
        std::fprintf(stderr, "ffmpeg could not make the sample files\n");
        return 1;
    }
    const QString folder = work.filePath("music") + QLatin1Char('/');
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path =
            folder +
            QStringLiteral("%1 %2.mp3").arg(i, 5, 10, QLatin1Char('0')).arg(i % 2 ? "vbr" : "cbr");
        QFile::copy(i % 2 ? vbr : cbr, path);
        files << path;
    }
    // Warm caches for both sides: every byte read once before timing.
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            while (!file.read(1 << 20).isEmpty()) {
            }
        }
    }

    vantrel::tracks::TracksModel model;
    vantrel::browser::frmDirectories window(model, nullptr);
    window.show();
    std::vector<double> firstRows;
    std::vector<double> complete;
    QElapsedTimer clock;
    bool measuring = false;
    QObject::connect(&window, &vantrel::browser::frmDirectories::rowsListed, [&] {
        if (measuring) {
            firstRows.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    });
    int browserWrong = 0;
    for (int run = 0; run <= runs; ++run) {
        window.ListFolder(QStringLiteral("\\"), false);
        measuring = true;
        clock.start();
        window.ListFolder(folder, false);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        measuring = false;
        if (run == 0) {
            firstRows.clear(); // the first run only warms up
            continue;
        }
        complete.push_back(ms);
        browserWrong = 0;
        for (int r = 0; r < window.grid()->rowCount(); ++r) {
            const QStringList hms = window.grid()->item(r, 1)->text().split(':');
            const int seconds =
                hms.value(0).toInt() * 3600 + hms.value(1).toInt() * 60 + hms.value(2).toInt();
            browserWrong += std::abs(seconds - length) > 1 ? 1 : 0;
        }
    }
    // ffprobe reads one file per process: two processes at once use both
    // cores, as the browser does.
    std::vector<double> probeTwo;
    int probeWrong = 0;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        probeWrong = wrongTimes(ffprobeAll(files, 2), length);
        probeTwo.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("%d MP3 files of %d s (half VBR without Xing header), medians of %d runs\n", count,
                length, runs);
    std::printf("%-40s %10.1f ms\n", "browser: first rows shown", median(firstRows));
    std::printf("%-40s %10.1f ms   wrong times: %d\n", "browser: complete listing",
                median(complete), browserWrong);
    std::printf("%-40s %10.1f ms   wrong times: %d\n", "ffprobe, two processes at once",
                median(probeTwo), probeWrong);
    return 0;
}
