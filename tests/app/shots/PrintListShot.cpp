/*
 * Registers the "print" shot: the print-list window over the main window's rows, with a host that
 * asks the main window for its volume id and for the text of status panel 2.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "tools/frmPrintListToFile.h"

VANTREL_SCREENSHOT(print, "the print window over the sample list", [](vantrel::app::frmMain& main) {
    vantrel::tools::PrintListHost host;
    // Both functions capture the main window by reference, so they are valid only while it lives.
    host.volumeId = [&main] {
        return main.VolumeID();
    };
    host.totalTimeText = [&main] {
        return main.StatusPanelText(2);
    };
    auto print =
        std::make_unique<vantrel::tools::frmPrintListToFile>(main.Tracks(), std::move(host), &main);
    print->show();
    return std::unique_ptr<QWidget>(std::move(print));
});
