#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "trackprops/frmTaskProp.h"

#include <QTabWidget>

namespace {

std::unique_ptr<QWidget> properties(vantrel::app::frmMain& main, int page) {
    auto window = std::make_unique<vantrel::trackprops::frmTaskProp>(main.Tracks(), 0, &main);
    window->LoadRow(main.Tracks().Rows() >= 2 ? 2 : 1);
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
