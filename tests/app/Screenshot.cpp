// Renders the main window into a PNG for looking at the layout:
//   xvfb-run -a build/tests/app/vantrel_screenshot out.png [rows] [about|burner]
// Uses the program home and settings of the environment ($VANTREL_HOME,
// $XDG_CONFIG_HOME); with a row count it fills the list with sample rows.
#include "app/Functions.h"
#include "app/frmAbout.h"
#include "app/frmMain.h"
#include "burn/frmBurner.h"
#include "platform/Icons.h"

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>

using vantrel::app::TrackColumn;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [ROWS]\n", argv[0]);
        return 2;
    }
    vantrel::platform::prepareIconTheme();
    vantrel::app::frmMain window;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    auto& tracks = window.Tracks();
    for (int i = 1; i <= rows; ++i) {
        const int row = tracks.AddRow();
        const QString name =
            QStringLiteral("Track %1 - Sample Artist.mp3").arg(i, 2, 10, QLatin1Char('0'));
        const qint64 bytes = 3'000'000 + 417'000LL * i;
        const int seconds = 150 + 13 * i;
        tracks.SetCell(row, TrackColumn::FileName, name);
        tracks.SetCell(row, TrackColumn::Size, vantrel::app::SizeText(bytes));
        tracks.SetCell(row, TrackColumn::TimeLength, vantrel::app::TimeText(seconds));
        tracks.SetCell(row, TrackColumn::Location, QStringLiteral("/home/user/Music/") + name);
        tracks.SetCell(row, TrackColumn::COL_LEN_BYTES, bytes);
        tracks.SetCell(row, TrackColumn::COL_PERCENT, seconds);
        tracks.SetDecodeMark(row, i % 2);
    }
    tracks.TotalTracksTimes();
    if (rows > 0) {
        tracks.SetSelectedRow(2);
    }
    window.show();
    vantrel::app::frmAbout about(&window);
    const bool showAbout = argc > 3 && QByteArray(argv[3]) == "about";
    if (showAbout) {
        about.show();
    }
    const bool showBurner = argc > 3 && QByteArray(argv[3]) == "burner";
    std::unique_ptr<vantrel::burn::frmBurner> burner;
    if (showBurner) {
        vantrel::burn::BurnerHost host;
        host.volumeId = [] {
            return QStringLiteral("NEW_MP3_CD");
        };
        burner = std::make_unique<vantrel::burn::frmBurner>(tracks, host, &window);
        burner->show();
    }
    QTimer::singleShot(500, &window, [&] {
        QWidget& shown = showAbout    ? static_cast<QWidget&>(about)
                         : showBurner ? static_cast<QWidget&>(*burner)
                                      : window;
        const bool saved = shown.grab().save(QString::fromLocal8Bit(argv[1]));
        window.close();
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
