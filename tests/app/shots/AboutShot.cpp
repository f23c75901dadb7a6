/*
 * Registers the "about" shot: the About box, made with the main window as its parent and shown.
 */
#include "ScreenshotRegistry.h"

#include "app/frmAbout.h"
#include "app/frmMain.h"

VANTREL_SCREENSHOT(about, "the About box", [](vantrel::app::frmMain& main) {
    auto about = std::make_unique<vantrel::app::frmAbout>(&main);
    about->show();
    return std::unique_ptr<QWidget>(std::move(about));
});
