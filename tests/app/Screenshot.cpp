// Renders a window of the program into a PNG for looking at its layout:
//   xvfb-run -a build/tests/app/vantrel_screenshot [--window NAME] OUT.png [ROWS]
// NAME is "main" (the default) or one of the windows registered under
// tests/app/shots/ (--list names them). Uses the program home and settings of
// the environment ($VANTREL_HOME, $XDG_CONFIG_HOME); with a row count the
// main window's list is filled with sample rows first.
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "platform/Icons.h"
#include "tracks/Functions.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

using vantrel::tracks::TrackColumn;

namespace vantrel::test {

std::vector<ScreenshotWindow>& screenshotWindows() {
    static std::vector<ScreenshotWindow> windows;
    return windows;
}

} // namespace vantrel::test

namespace {

void fillSampleRows(vantrel::app::frmMain& window, int rows) {
    auto& tracks = window.Tracks();
    for (int i = 1; i <= rows; ++i) {
        const int row = tracks.AddRow();
        const QString name =
            QStringLiteral("Track %1 - Sample Artist.mp3").arg(i, 2, 10, QLatin1Char('0'));
        const qint64 bytes = 3'000'000 + 417'000LL * i;
        const int seconds = 150 + 13 * i;
        tracks.SetCell(row, TrackColumn::FileName, name);
        tracks.SetCell(row, TrackColumn::Location, QStringLiteral("/home/user/Music/") + name);
        tracks.SetCell(row, TrackColumn::COL_LEN_BYTES, bytes);
        tracks.SetCell(row, TrackColumn::COL_PERCENT, seconds);
        tracks.SetDecodeMark(row, i % 2);
    }
    tracks.TotalTracksTimes();
    if (rows > 0) {
        tracks.SetSelectedRow(2);
    }
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--window NAME] OUTPUT.png [ROWS]\n       %s --list\n", program,
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--list")) {
        std::printf("main: the main window\n");
        for (const auto& entry : vantrel::test::screenshotWindows()) {
            std::printf("%s: %s\n", qPrintable(entry.name), qPrintable(entry.description));
        }
        return 0;
    }
    QString windowName = QStringLiteral("main");
    if (arguments.value(0) == QLatin1String("--window")) {
        windowName = arguments.value(1);
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        return usage(argv[0]);
    }
    const QString output = arguments.at(0);
    const int rows = arguments.value(1).toInt();

    vantrel::platform::prepareIconTheme();
    vantrel::app::frmMain window;
    fillSampleRows(window, rows);
    window.show();
    std::unique_ptr<QWidget> other;
    if (windowName != QLatin1String("main")) {
        for (const auto& entry : vantrel::test::screenshotWindows()) {
            if (entry.name == windowName) {
                other = entry.make(window);
            }
        }
        if (!other) {
            std::fprintf(stderr, "no window named %s (--list names them)\n",
                         qPrintable(windowName));
            return 2;
        }
    }
    QTimer::singleShot(500, &window, [&] {
        QWidget& shown = other ? *other : static_cast<QWidget&>(window);
        const bool saved = shown.grab().save(output);
        other.reset();
        window.close();
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
