/*
 * Registers the "discnames" shot: the disc names window over the main window's rows, with
 * NEW_MP3_CD as the volume name.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "burn/frmDiscNames.h"

VANTREL_SCREENSHOT(discnames, "the names of the list's tracks on the disc, for each tree",
                   ([](vantrel::app::frmMain& main) {
                       auto names = std::make_unique<vantrel::burn::frmDiscNames>(
                           main.Tracks(), QStringLiteral("NEW_MP3_CD"), &main);
                       names->show();
                       return std::unique_ptr<QWidget>(std::move(names));
                   }));
