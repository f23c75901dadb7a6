// The main window opens the converter and the tag editor: from the grid
// toolbar with the selected track in the converter's boxes, from the Tools
// menu with them empty.
#include "TestEnvironment.h"
#include "app/frmMain.h"
#include "settings/ProgramOptions.h"
#include "tracks/ProgramState.h"
#include "tracks/Translation.h"

#include <QAction>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vantrel::app;
using namespace vantrel::tracks;
using vantrel::test::whenModal;

namespace {

class ToolsWindowsTest : public ::testing::Test {
protected:
    // Each test starts from the same global state: an emptied translation table of
    // kTranslationSlots entries, plus default program flags and options. Without this, values left
    // by another test in the same process could change the captions or boxes checked here.
    void SetUp() override {
        TranslationTable().fill(QString(), kTranslationSlots);
        programFlags() = ProgramFlags{};
        vantrel::settings::ProgramOptions = vantrel::settings::Options{};
    }

    // Opens a tool through `open` and returns what its boxes held.
    static QStringList converterBoxes(const std::function<void()>& open) {
        QStringList seen;
        // The handler is registered before open() is called. It records the dialog's object name,
        // then the text of txtSource and txtDest in that order, and then closes the dialog.
        whenModal([&](QWidget* dialog) {
            seen << dialog->objectName();
            for (const char* box : {"txtSource", "txtDest"}) {
                auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(box));
                // A missing box is recorded as "(none)", so the list still has three entries and a
                // failed comparison shows which box was absent.
                seen << (edit ? edit->text() : QStringLiteral("(none)"));
            }
            dialog->close();
        });
        open();
        return seen;
    }

    vantrel::test::ScopedProgramHome home;
};

} // namespace

TEST_F(ToolsWindowsTest, GridToolbarFillsTheConverterFromTheSelectedTrack) {
    frmMain window;
    for (const char* name : {"/music/a.wav", "/music/b.ogg"}) {
        const int row = window.Tracks().AddRow();
        window.Tracks().SetCell(row, TrackColumn::FileName, QString::fromLatin1(name));
        window.Tracks().SetCell(row, TrackColumn::Location, QString::fromLatin1(name));
    }
    // Rows are counted from 1, so row 2 is b.ogg. The toolbar copies its location into the source
    // box and appends ".MP3" for the target: "/music/b.ogg" gives "/music/b.ogg.MP3".
    window.Tracks().SetSelectedRow(2);
    EXPECT_TRUE(window.GridButton(5)->isEnabled());
    EXPECT_EQ(
        converterBoxes([&] { window.Action(vantrel::app::MainCommand::ConvertTrack)->trigger(); }),
        (QStringList{"g_frmConverter", "/music/b.ogg", "/music/b.ogg.MP3"}));
    // The Tools menu opens the same converter but ignores the selected row, leaving both boxes
    // empty.
    EXPECT_EQ(
        converterBoxes([&] { window.MenuItem(QStringLiteral("mnuToolsConverter"))->trigger(); }),
        (QStringList{"g_frmConverter", "", ""}));
}

TEST_F(ToolsWindowsTest, GridToolbarOnAnEmptyListOpensTheConverterEmpty) {
    frmMain window;
    EXPECT_EQ(
        converterBoxes([&] { window.Action(vantrel::app::MainCommand::ConvertTrack)->trigger(); }),
        (QStringList{"g_frmConverter", "", ""}));
}

TEST_F(ToolsWindowsTest, GridToolbarAndToolsMenuOpenTheTagEditor) {
    frmMain window;
    EXPECT_TRUE(window.MenuItem(QStringLiteral("mnuToolsMP3"))->isEnabled());
    // Both ways of opening the tag editor go through the same check. `opened` starts empty on each
    // pass, so a pass that opens no dialog fails.
    for (const std::function<void()>& open :
         {std::function<void()>(
              [&] { window.Action(vantrel::app::MainCommand::TagsEditor)->trigger(); }),
          std::function<void()>(
              [&] { window.MenuItem(QStringLiteral("mnuToolsMP3"))->trigger(); })}) {
        QString opened;
        whenModal([&](QWidget* dialog) {
            opened = dialog->objectName();
            dialog->close();
        });
        open();
        EXPECT_EQ(opened, QStringLiteral("g_frmMP3TagsEditor"));
    }
}
