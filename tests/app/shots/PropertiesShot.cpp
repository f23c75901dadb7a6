/*
 * Registers three shots of the properties window, for tab indexes 0, 1 and 2. properties() first
 * fills one row of the main window's list as adding and burning a file would: info, decode mark,
 * default format, tag cells, and a decoded MP3 in the temp folder. It then builds the window,
 * loads that row and switches to the tab.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "settings/ProgramOptions.h"
#include "trackprops/frmTaskProp.h"
#include "tracks/DefaultFormat.h"

#include <QTabWidget>

namespace {

std::unique_ptr<QWidget> properties(vantrel::app::frmMain& main, int page) {
    using vantrel::tracks::TrackColumn;
    auto& tracks = main.Tracks();
    // Rows count from 1: this picks row 2 when the list has two or more rows, otherwise row 1.
    const int row = tracks.Rows() >= 2 ? 2 : 1;
    // What adding the file would have put into the sample row.
    tracks.SetCell(row, TrackColumn::Info, QStringLiteral("1"));
    tracks.SetDecodeMark(row, 1);
    tracks.SetCell(row, TrackColumn::COL_FORMAT, vantrel::tracks::DefaultFormatText());
    tracks.SetCell(row, TrackColumn::COL_TAG_ARTIST, QStringLiteral("The Sample Band"));
    tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, QStringLiteral("Second Song"));
    tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, QStringLiteral("Samples"));
    tracks.SetCell(row, TrackColumn::COL_TAG_GEN, QStringLiteral("Rock"));
    tracks.SetCell(row, TrackColumn::COL_TAG_TRACK, QStringLiteral("2"));
    tracks.SetCell(row, TrackColumn::COL_TAG_YEAR, QStringLiteral("2024"));
    tracks.SetCell(row, TrackColumn::COL_TAG_COMMENT, QStringLiteral("Recorded live"));
    // As after a burn: the MP3 the track was decoded into, beside its source.
    tracks.SetDecoded(tracks.IdOfRow(row),
                      vantrel::tracks::DecodedTrack{
                          vantrel::settings::ProgramOptions.TempDir +
                              tracks.CellText(row, TrackColumn::FileName) + QStringLiteral(".mp3"),
                          {},
                          -1,
                          {}});
    auto window = std::make_unique<vantrel::trackprops::frmTaskProp>(tracks, 0, &main);
    window->LoadRow(row);
    // Without a tabMain child, the window stays on whatever tab it opens with.
    if (auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabMain"))) {
        tabs->setCurrentIndex(page);
    }
    window->show();
    return window;
}

} // namespace

VANTREL_SCREENSHOT(properties, "the properties of the second track, General page",
                   [](vantrel::app::frmMain& main) { return properties(main, 0); });
VANTREL_SCREENSHOT(properties_mp3, "the properties of the second track, MP3 Format page",
                   [](vantrel::app::frmMain& main) { return properties(main, 1); });
VANTREL_SCREENSHOT(properties_tags, "the properties of the second track, ID3 Tags page",
                   [](vantrel::app::frmMain& main) { return properties(main, 2); });
