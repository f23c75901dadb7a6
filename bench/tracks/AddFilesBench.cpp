// Times AddToDataBurnList over many real files (copies of one MP3 and one
// WAV made by the ffmpeg program), then saving the list and opening it again.
// Prints one line per step with the time and the rate.
#include "platform/MessageBoxes.h"
#include "ui/TracksListWindow.h"
#include "ui/frmStat.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Sets up a temporary home, config and runtime folder and the offscreen Qt platform so the window
// classes run without a display. It then makes one MP3 and one WAV with ffmpeg and copies them
// into count files. Three steps run in order on one TracksModel, each timed by restarting the same
// clock: adding the files, saving the list to bench.abp, and opening that list into the same
// model. The exit code is 0 only when the model ends with exactly count rows.
bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    // Always adds -nostdin and -v error. Returns false if ffmpeg exceeds the 120-second wait or
    // exits with a non-zero code.
    process.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error"} + arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

void report(const char* step, int files, qint64 ms) {
    // The rate is computed from milliseconds: 1000 files in 250 ms gives 4000.0. A step measured
    // as 0 ms prints 0.0 rather than dividing by zero.
    std::printf("%-34s %6d files %8lld ms %10.1f files/s\n", step, files,
                static_cast<long long>(ms), ms > 0 ? files * 1000.0 / ms : 0.0);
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
        // Only when XDG_RUNTIME_DIR is not already set: the folder is made owner-only (read, write
        // and execute for the owner alone), which Qt requires of a runtime directory.
        QFile::setPermissions(work.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.filePath("runtime")));
    }
    QApplication application(argc, argv);
    // At least 1 file, even for 0 or a non-number; the default is 1000.
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;

    const QString mp3 = work.filePath("t.mp3");
    const QString wav = work.filePath("t.wav");
    if (!ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=180", "-ac",
                 "2", "-c:a", "libmp3lame", "-b:a", "128k", "-metadata", "title=Bench", "-y",
                 mp3}) ||
        !ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-ac",
                 "2", "-y", wav})) {
        std::fprintf(stderr, "ffmpeg could not make the sample files\n");
        return 1;
    }
    QDir().mkpath(work.filePath("music"));
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = work.filePath(QStringLiteral("music/track %1.%2")
                                               .arg(i, 4, 10, QLatin1Char('0'))
                                               .arg(i % 2 ? "wav" : "mp3"));
        // Odd indexes get the WAV and even ones the MP3, so a count of 1000 gives 500 of each. The
        // result of the copy is not checked.
        QFile::copy(i % 2 ? wav : mp3, path);
        paths << path;
    }
    std::printf("%d files: 3-minute 128 kbit/s MP3s and 10-second WAVs, alternating\n", count);

    // No box may wait for an answer while timing.
    const vantrel::platform::ScopedMessageScript answer(
        [](const vantrel::platform::MessageRequest&) {
            return vantrel::platform::MessageAnswer::No;
        });
    vantrel::tracks::TracksModel tracks;
    QElapsedTimer clock;
    clock.start();
    {
        // The inner scope destroys frmStat before the clock is read, so its destruction is part of
        // the timed step.
        vantrel::tracks::frmStat adding;
        adding.AddToDataBurnList(paths, tracks, nullptr);
    }
    report("AddToDataBurnList", tracks.Rows(), clock.elapsed());

    const QString list = work.filePath("bench.abp");
    clock.restart();
    vantrel::tracks::SaveTracksList(tracks, list);
    report("SaveTracksList", tracks.Rows(), clock.elapsed());

    clock.restart();
    vantrel::tracks::OpenTracksList(tracks, list, nullptr);
    report("OpenTracksList (adds again)", tracks.Rows(), clock.elapsed());
    // Succeeds only when the model holds exactly count rows after the list has been opened.
    return tracks.Rows() == count ? 0 : 1;
}
