#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "tools/frmNotes.h"

#include <QPlainTextEdit>

VANTREL_SCREENSHOT(notes, "the notes window with a few sample lines", [](vantrel::app::frmMain&) {
    auto notes = std::make_unique<vantrel::tools::frmNotes>();
    if (auto* box = notes->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))) {
        // Shown only: without the change signal the sample is never saved
        // over the notes of the program home.
        const QSignalBlocker quiet(box);
        box->setPlainText(QStringLiteral("Titles to find:\n- Blue Train (1957)\n- Kind of Blue\n\n"
                                         "Disc labels: ROADTRIP_1, ROADTRIP_2"));
    }
    notes->show();
    return std::unique_ptr<QWidget>(std::move(notes));
});
