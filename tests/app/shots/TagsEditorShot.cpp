#include "ScreenshotRegistry.h"

#include "app/frmMain.h"
#include "tools/g_frmMP3TagsEditor.h"

VANTREL_SCREENSHOT(tageditor, "the MP3 tag editor", [](vantrel::app::frmMain& main) {
    auto editor = std::make_unique<vantrel::tools::g_frmMP3TagsEditor>(&main);
    editor->show();
    return std::unique_ptr<QWidget>(std::move(editor));
});
