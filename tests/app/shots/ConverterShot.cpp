/*
 * Registers two shots of the audio converter: one filled in as for a selected track, and one
 * switched to the OGG panel.
 */
#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "tools/g_frmConverter.h"

#include <QComboBox>

// The converter as the grid toolbar opens it for a selected track, with the
// OGG panel chosen so the quality scroll bar shows.
VANTREL_SCREENSHOT(converter, "the audio converter", [](vantrel::app::frmMain& main) {
    auto converter = std::make_unique<vantrel::tools::g_frmConverter>(&main);
    const QString source = QStringLiteral("/home/user/Music/Song.wav");
    converter->SetSource(source);
    // The target is the source with a dot and the chosen format appended, e.g.
    // "/home/user/Music/Song.wav.MP3" when TargetFormat() gives MP3.
    converter->SetTarget(source + QLatin1Char('.') + converter->TargetFormat());
    converter->show();
    return std::unique_ptr<QWidget>(std::move(converter));
});

VANTREL_SCREENSHOT(converter_ogg, "the audio converter on the OGG panel",
                   [](vantrel::app::frmMain& main) {
                       auto converter = std::make_unique<vantrel::tools::g_frmConverter>(&main);
                       auto* format =
                           converter->findChild<QComboBox*>(QStringLiteral("cboConvertTo"));
                       const int ogg = format->findText(QStringLiteral("OGG"));
                       format->setCurrentIndex(ogg);
                       // In Qt, setting the index from code does not emit activated, so the signal
                       // is emitted here to make the converter switch panels as a user's choice
                       // would.
                       emit format->activated(ogg);
                       converter->show();
                       return std::unique_ptr<QWidget>(std::move(converter));
                   });
