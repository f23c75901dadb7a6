#include "ScreenshotRegistry.h"

#include "app/frmMain.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

// The main window itself cannot be returned: it is resized to its minimum
// and drawn into a picture of its own.
VANTREL_SCREENSHOT(main_minimum, "the main window resized to its minimum size",
                   [](vantrel::app::frmMain& main) {
                       main.resize(main.minimumSize());
                       main.layout()->activate();
                       QCoreApplication::processEvents();
                       auto picture = std::make_unique<QLabel>();
                       picture->setPixmap(main.grab());
                       picture->setWindowTitle(
                           QStringLiteral("%1 x %2").arg(main.width()).arg(main.height()));
                       picture->adjustSize();
                       picture->show();
                       return std::unique_ptr<QWidget>(std::move(picture));
                   });
