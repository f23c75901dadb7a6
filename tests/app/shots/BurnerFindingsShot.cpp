/*
 * Registers the "burnerfindings" shot: the burn window under the car disc profile, over five real
 * MP3 files that differ in sample rate, bit-rate mode and name length. makeMp3() writes a
 * one-second tone with ffmpeg. The maker builds three such files and copies the first under two
 * long names. It then replaces the main window's rows with all five and stores the car profile as
 * the choice, and only then builds and sizes the burner.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "burn/frmBurner.h"
#include "settings/DiscProfiles.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// A real MP3 of a tone, so that the check reads real headers.
QString makeMp3(const QString& path, int rate, bool vbr) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=%1:duration=1").arg(rate),
                  QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                  vbr ? QStringLiteral("-q:a") : QStringLiteral("-b:a"),
                  vbr ? QStringLiteral("2") : QStringLiteral("128k"), path});
    // Waits at most 60 seconds; the path is returned either way, whether or not the file was
    // written.
    ffmpeg.waitForFinished(60000);
    return path;
}

} // namespace

VANTREL_SCREENSHOT(
    burnerfindings, "the burn window listing what the car profile finds in a list of real files",
    ([](vantrel::app::frmMain& main) {
        using vantrel::tracks::TrackColumn;
        const QString folder = QDir::temp().filePath(QStringLiteral("vantrel-shot-findings"));
        QDir().mkpath(folder);
        // Both long names share this start and differ only in their last words.
        const QString head = QStringLiteral("An Extremely Long Track Title Written Especially For "
                                            "Car Stereo Listening On Long Drives Across ");
        const QString plain = makeMp3(folder + QStringLiteral("/01 Speak to Me.mp3"), 44100, false);
        const QStringList files = {
            plain, makeMp3(folder + QStringLiteral("/Live at 48 kHz.mp3"), 48000, false),
            makeMp3(folder + QStringLiteral("/Variable.mp3"), 44100, true),
            folder + QLatin1Char('/') + head + QStringLiteral("Part One.mp3"),
            folder + QLatin1Char('/') + head + QStringLiteral("Part Two.mp3")};
        // Copies of the plain 44.1 kHz file give the long names real headers; QFile::copy does not
        // overwrite, so a copy that already exists stays.
        QFile::copy(plain, files[3]);
        QFile::copy(plain, files[4]);
        auto& tracks = main.Tracks();
        // Clearing first leaves only these five rows, without the main window's sample rows.
        tracks.Clear();
        for (const QString& file : files) {
            const int row = tracks.AddRow();
            tracks.SetCell(row, TrackColumn::FileName, QFileInfo(file).fileName());
            tracks.SetCell(row, TrackColumn::Location, file);
            tracks.SetCell(row, TrackColumn::Info, QStringLiteral("0"));
        }
        vantrel::settings::DiscProfileConfig::storeChoice(vantrel::settings::DiscProfileId::Car);
        vantrel::burn::BurnerHost host;
        host.volumeId = [] {
            return QStringLiteral("Road Trip");
        };
        auto burner =
            std::make_unique<vantrel::burn::frmBurner>(main.Tracks(), std::move(host), &main);
        // The width is fixed at 760 pixels, and the height is 60 pixels over the burner's own
        // hint.
        burner->resize(760, burner->sizeHint().height() + 60);
        burner->show();
        return std::unique_ptr<QWidget>(std::move(burner));
    }));
