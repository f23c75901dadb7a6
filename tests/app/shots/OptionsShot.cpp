/*
 * Registers four shots of the options dialog, one for each page. Each goes through options(),
 * which makes a separate options window with an empty OptionsHost, selects the page by name and
 * shows it.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "options/frmOptions.h"

namespace {

// A second options window over the same settings: the main window's own one
// belongs to it.
std::unique_ptr<QWidget> options(vantrel::app::frmMain& main, const char* page) {
    auto window =
        std::make_unique<vantrel::options::frmOptions>(vantrel::options::OptionsHost{}, &main);
    // Pages are chosen by their name as text: General, Events, MP3 and VIEW in the calls below.
    window->SelectPage(QString::fromLatin1(page));
    window->show();
    return window;
}

} // namespace

VANTREL_SCREENSHOT(options, "the options dialog on its General page",
                   [](vantrel::app::frmMain& main) { return options(main, "General"); });
VANTREL_SCREENSHOT(options_events, "the options dialog on its Events page",
                   [](vantrel::app::frmMain& main) { return options(main, "Events"); });
VANTREL_SCREENSHOT(options_mp3, "the options dialog on its Default MP3 format page",
                   [](vantrel::app::frmMain& main) { return options(main, "MP3"); });
VANTREL_SCREENSHOT(options_view, "the options dialog on its View page",
                   [](vantrel::app::frmMain& main) { return options(main, "VIEW"); });
