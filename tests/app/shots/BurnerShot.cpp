/*
 * Registers the "burner" shot: the burn window over the main window's own sample rows, with a host
 * that gives NEW_MP3_CD as the volume id.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "burn/frmBurner.h"

VANTREL_SCREENSHOT(burner, "the burn window over the main window's list",
                   [](vantrel::app::frmMain& main) {
                       // The host is filled in before it is moved into the burner.
                       vantrel::burn::BurnerHost host;
                       host.volumeId = [] {
                           return QStringLiteral("NEW_MP3_CD");
                       };
                       auto burner = std::make_unique<vantrel::burn::frmBurner>(
                           main.Tracks(), std::move(host), &main);
                       burner->show();
                       return std::unique_ptr<QWidget>(std::move(burner));
                   });
