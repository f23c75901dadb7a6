// How close the size of a disc worked out before decoding comes to the image
// the burn then writes: CBR lists of 1, 12 and 200 WAV tracks (sine and
// noise from ffmpeg, tags copied and the list's own), decoded by the real
// engines and written by the image-file writer. Prints the estimate, the
// image and the error per list, and each list's worst track.
//   disc_estimate_bench [--seconds S] [--bitrate KBPS]
#include "burnjob/BurnJob.h"
#include "burnjob/BurnQuestions.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/discwriter/ImageWriterSettings.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using vantrel::tracks::TrackColumn;

// Returns false to every yes/no question and does nothing when the drive is not ready, so the job
// runs with no one at the keyboard.
class Answers : public vantrel::burn::BurnQuestions {
public:
    bool InsertBlankDisc(QChar) override { return false; }
    void DriveNotReady() override {}
    bool ContinueOversize() override { return false; }
};

// Each track is a tone of 200 + 7 * index Hz (1600 Hz for track 200) mixed with noise, and carries
// its own title and artist tags for the tag-copying rows.
bool makeTrack(const QString& path, int index, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"),
         QStringLiteral("-v"),
         QStringLiteral("error"),
         QStringLiteral("-y"),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
             .arg(200 + 7 * index)
             .arg(seconds),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("anoisesrc=amplitude=0.05:sample_rate=44100:duration=%1").arg(seconds),
         QStringLiteral("-filter_complex"),
         QStringLiteral("amix=inputs=2"),
         QStringLiteral("-ac"),
         QStringLiteral("2"),
         QStringLiteral("-metadata"),
         QStringLiteral("title=Track number %1").arg(index),
         QStringLiteral("-metadata"),
         QStringLiteral("artist=The Bench"),
         path});
    // Waits without a time limit; true only when ffmpeg exits with status 0.
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 60;
    int bitrate = 128;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") {
            seconds = std::atoi(argv[i + 1]);
        } else if (option == "--bitrate") {
            bitrate = std::atoi(argv[i + 1]);
        }
    }
    QTemporaryDir work;
    const QString root = work.path();
    qputenv("VANTREL_HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvara"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
    vantrel::settings::ensureApplicationKeys();
    const QString images = root + QStringLiteral("/images");
    QDir().mkpath(images);
    vantrel::engines::discwriter::ImageWriterSettings writerSettings;
    writerSettings.folder = images;
    // The image capacity is 8 GiB (8589934592 bytes).
    writerSettings.capacity = Q_INT64_C(8) * 1024 * 1024 * 1024;
    vantrel::engines::discwriter::saveImageWriterSettings(writerSettings);

    const QString sources = root + QStringLiteral("/sources");
    QDir().mkpath(sources);
    std::printf("CBR %d kbit/s, tracks of %d s\n%-8s %14s %14s %9s %16s %8s\n", bitrate, seconds,
                "tracks", "estimate B", "image B", "error %", "worst track %", "wall s");
    // Each list gets a new model, but track files already made are reused, so the 200-track list
    // makes only the tracks the 12-track list lacks.
    for (const int count : {1, 12, 200}) {
        vantrel::tracks::TracksModel tracks;
        for (int i = 1; i <= count; ++i) {
            const QString path =
                sources + QStringLiteral("/track%1.wav").arg(i, 3, 10, QLatin1Char('0'));
            if (!QFileInfo::exists(path) && !makeTrack(path, i, seconds)) {
                std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(path));
                return 1;
            }
            const int row = tracks.AddRow();
            tracks.SetCell(row, TrackColumn::FileName, QFileInfo(path).fileName());
            tracks.SetCell(row, TrackColumn::Location, path);
            // Odd rows get True in the first field and the chosen bitrate in the fifth; the other
            // fields are the same for every row.
            tracks.SetCell(row, TrackColumn::Info, QStringLiteral("1"));
            // Half the tracks copy the source's tags, half carry the list's.
            tracks.SetCell(row, TrackColumn::COL_FORMAT,
                           QStringLiteral("%1\r\nFalse\r\n320\r\n2\r\n%2\r\n")
                               .arg(i % 2 ? QStringLiteral("True") : QStringLiteral("False"))
                               .arg(bitrate));
            tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, QStringLiteral("Listed %1").arg(i));
            tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, QStringLiteral("Bench album"));
        }
        // A separate temp folder per list means one list's converted tracks cannot serve the next
        // list, which uses the same sources.
        vantrel::settings::ProgramOptions.TempDir = root + QStringLiteral("/temp%1/").arg(count);
        QDir().mkpath(vantrel::settings::ProgramOptions.TempDir);
        const auto transcoder = vantrel::engines::createTranscodeEngine();
        const auto writer = vantrel::engines::createDiscWriterEngine();
        QStringList drives;
        writer->GetDrives(drives);
        Answers answers;
        const QString volume = QStringLiteral("LIST%1").arg(count);
        vantrel::burn::BurnJob job(tracks, *transcoder, *writer, answers,
                                   vantrel::burn::BurnChoices{[&drives] { return drives.last(); },
                                                              [] { return 7056; },
                                                              [volume] {
                                                                  return volume;
                                                              }});
        job.SetParallelJobs(vantrel::burn::ParallelJobCount(0));
        bool done = false;
        // `done` becomes true on the first state change after which the job no longer runs; the
        // loop below waits for events, at most 100 ms at a time, until then.
        QObject::connect(&job, &vantrel::burn::BurnJob::stateChanged, &job,
                         [&done, &job](vantrel::burn::BurnState) { done = !job.Running(); });
        QElapsedTimer clock;
        clock.start();
        job.Start();
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        transcoder->Shutdown();
        const qint64 image =
            QFileInfo(images + QLatin1Char('/') + volume + QStringLiteral(".iso")).size();
        const vantrel::tracks::DiscSize& estimate = job.EstimatedDisc();
        double worst = 0;
        // Model rows count from 1 and trackBytes from 0, hence row - 1; rows whose decoded file is
        // missing or empty are skipped.
        for (int row = 1; row <= tracks.Rows(); ++row) {
            const qint64 real = QFileInfo(tracks.Decoded(row).file).size();
            if (real > 0) {
                // Relative error of one track; an estimate of 1010000 B against a real 1000000 B
                // gives 1%.
                worst =
                    std::max(worst, 100.0 * std::abs(double(estimate.trackBytes[row - 1] - real)) /
                                        double(real));
            }
        }
        std::printf("%-8d %14lld %14lld %9.4f %16.4f %8.1f%s\n", count,
                    static_cast<long long>(estimate.imageBytes), static_cast<long long>(image),
                    image > 0 ? 100.0 * double(estimate.imageBytes - image) / double(image) : 0.0,
                    worst, double(clock.elapsed()) / 1000.0,
                    job.State() == vantrel::burn::BurnState::Done ? "" : "  FAILED");
        std::fflush(stdout);
    }
    return 0;
}
