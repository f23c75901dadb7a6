/*
 * Registers the "browser" shot: the file browser listing a folder of generated MP3 files, with its
 * favourites pane open. sampleFolder() builds the folder, a subfolder and a favourites file inside
 * one temporary directory. The maker then sets VANTREL_HOME to that directory's home folder before
 * it builds the browser. After that it lists the folder, shows the pane's entries, selects a row
 * and shows the window. The ffmpeg program has to be on the path for the tracks to exist.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "browser/FavouritesPane.h"
#include "browser/frmDirectories.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// A folder of real MP3 files of a few lengths, and a favourites file, in a
// temporary program home so the user's own history and favourites stay
// untouched.
QString sampleFolder(QTemporaryDir& work) {
    const QString music = work.filePath(QStringLiteral("Music/Sample Album"));
    QDir().mkpath(music + QStringLiteral("/Bonus tracks"));
    const struct {
        const char* name;
        int seconds;
    } tracks[] = {{"01 - Opening Theme.mp3", 5},
                  {"02 - Long Road Home.mp3", 12},
                  {"03 - Interlude.mp3", 2},
                  {"04 - Finale (Live).mp3", 9}};
    for (const auto& track : tracks) {
        // Each track is a 440 Hz tone of its own length in seconds, encoded at 128 kbit/s; -y
        // replaces a file left by an earlier call.
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                           QStringLiteral("sine=frequency=440:duration=%1").arg(track.seconds),
                           "-c:a", "libmp3lame", "-b:a", "128k", "-y",
                           music + '/' + QString::fromUtf8(track.name)});
    }
    QFile favourites(work.filePath(QStringLiteral("home/FastDirs")));
    // The home folder must exist before the file is opened for writing, since opening does not
    // create folders.
    QDir().mkpath(work.filePath(QStringLiteral("home")));
    if (favourites.open(QIODevice::WriteOnly)) {
        // Lines use the favourites format: T: starts a heading and every other line is
        // caption#location. A location may be main or a special folder number in brackets, and
        // folder locations end in '/'.
        favourites.write(("T:Places\r\nStart#main\r\nMusic#[13]\r\nT:Albums\r\nSample Album#" +
                          music.toUtf8() + "/\r\nBonus#" + music.toUtf8() + "/Bonus tracks/\r\n"));
    }
    return music;
}

} // namespace

VANTREL_SCREENSHOT(browser, "the file browser with a listed folder and the favourites pane",
                   [](vantrel::app::frmMain& main) -> std::unique_ptr<QWidget> {
                       // Static, so the directory and its files last until the program ends; a
                       // local one would be removed when the maker returns, while the browser
                       // still lists it.
                       static QTemporaryDir work;
                       const QString music = sampleFolder(work);
                       qputenv("VANTREL_HOME", QFile::encodeName(work.filePath("home")));
                       auto browser = std::make_unique<vantrel::browser::frmDirectories>(
                           main.Tracks(), nullptr, &main);
                       browser->ListFolder(music, true);
                       browser->favourites()->setVisible(true);
                       browser->favourites()->AddFastNav();
                       browser->navigationButton(6)->setChecked(true);
                       browser->ResizeForm();
                       browser->grid()->selectRow(2);
                       browser->show();
                       return browser;
                   });
