// The main window with the options and properties windows: a fresh start's
// title colours, the commands that open both windows, and the Tools button
// going through the top-toolbar command path; Cancel in the options puts the
// stored values back.
#include "TestEnvironment.h"

#include "app/frmMain.h"
#include "options/frmOptions.h"
#include "platform/FileDialogs.h"
#include "platform/ProgramHome.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "trackprops/TaskPropWindows.h"
#include "trackprops/frmTaskProp.h"
#include "tracks/ProgramState.h"
#include "ui/OptionColor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using vantrel::app::frmMain;
using vantrel::settings::ProgramOptions;
using vantrel::tracks::TrackColumn;

namespace {

// Fixture for the main window tests. Before each test it clears the global ProgramOptions and the
// program flags, and its ScopedProgramHome provides the home and scratch folders that the tests
// write into.
class MainWindowOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from default-constructed options, so values loaded from the store in
        // one test cannot show up in the next test's expectations.
        ProgramOptions = vantrel::settings::Options{};
        // programFlags() hands back shared state, so it is reset both here and in TearDown.
        // Otherwise flags set by one test's window would carry into the next test.
        vantrel::tracks::programFlags() = vantrel::tracks::ProgramFlags{};
    }
    void TearDown() override { vantrel::tracks::programFlags() = vantrel::tracks::ProgramFlags{}; }

    // Rows over real (if tiny) files, so a saved list keeps them.
    void addRows(frmMain& window, int count) {
        // Names count up from t1.wav, so each row has its own name and the properties windows can
        // be told apart by their titles.
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("t%1.wav").arg(i);
            // writeFile returns the path of a small non-empty file, so the row points at something
            // that exists on disk.
            const QString path = vantrel::test::writeFile(home.scratch() + '/' + name, "RIFF");
            const int row = window.Tracks().AddRow();
            window.Tracks().SetCell(row, TrackColumn::FileName, name);
            window.Tracks().SetCell(row, TrackColumn::Location, path);
            // The Location and COL_FILE_AS_SOURCE columns both hold the written path, not just the
            // bare name.
            window.Tracks().SetCell(row, TrackColumn::COL_FILE_AS_SOURCE, path);
            window.Tracks().SetCell(row, TrackColumn::Info, QStringLiteral("1"));
        }
    }

    // Scoped per test, so the settings store and the files written for rows exist only while one
    // test runs.
    vantrel::test::ScopedProgramHome home;
};

// Compares a first start with nothing stored against a second start that finds a title colour
// written to the store.
TEST_F(MainWindowOptionsTest, AFreshStartHasAReadableTitleBarAndKeepsStoredColours) {
    {
        // The inner scope destroys the first window before the colour is stored, so the second
        // window below reads the store anew.
        frmMain window;
        auto* picTitle = window.findChild<QFrame*>(QStringLiteral("picTitle"));
        auto* lblTitle = window.findChild<QLabel*>(QStringLiteral("lblTitle"));
        ASSERT_TRUE(picTitle && lblTitle);
        // With nothing stored, the title bar gets the default background and white text.
        EXPECT_EQ(picTitle->palette().color(QPalette::Window), QColor(0, 0, 128));
        EXPECT_EQ(lblTitle->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        // Constructing the window is enough to load the MP3 defaults into ProgramOptions; no
        // options dialog is opened.
        EXPECT_EQ(ProgramOptions.DefaultMp3Bitrate, 128);
        EXPECT_EQ(ProgramOptions.DefaultMp3MaxVbrBitrate, 320);
        EXPECT_EQ(ProgramOptions.DefaultMp3Quality, 2);
    }
    // The next start finds a colour the user chose and leaves it.
    vantrel::settings::RegistryRoutines general;
    // Worked number: "255" is 0x0000FF, and the next window shows it as QColor(255, 0, 0). The
    // lowest byte of the stored value is therefore the red one.
    general.KeyRoot = vantrel::settings::applicationKeyRoot();
    general.Subkey = QStringLiteral("General");
    ASSERT_TRUE(general.SetRegistryValue(QStringLiteral("picColor"), QStringLiteral("255"), 1));
    // Flags are reset by hand here, so the second window starts like a new launch rather than
    // continuing the first one's state.
    vantrel::tracks::programFlags() = vantrel::tracks::ProgramFlags{};
    frmMain window;
    EXPECT_EQ(
        window.findChild<QFrame*>(QStringLiteral("picTitle"))->palette().color(QPalette::Window),
        QColor(255, 0, 0));
    // The value the user chose must still be in the store. The start must not replace it with a
    // default.
    EXPECT_EQ(general.GetRegistryValue(QStringLiteral("picColor")),
              QVariant(QStringLiteral("255")));
}

// Each command must open the one options dialog owned by the window, and on the page that belongs
// to that command.
TEST_F(MainWindowOptionsTest, CommandsOpenTheOptionsAtTheirPage) {
    frmMain window;
    ASSERT_NE(window.Options(), nullptr);
    // Options() gives a dialog that stays hidden until a command shows it.
    EXPECT_FALSE(window.Options()->isVisible());
    // The modal handler is set up before the command runs, because the command shows the dialog
    // modally. The handler reads the page and rejects the dialog so that command() returns.
    const auto openedAt = [&](const std::function<void()>& command) {
        QString page;
        vantrel::test::whenModal([&](QWidget* dialog) {
            page = window.Options()->SelectedPage();
            // The dialog shown must be the window's own instance, not a new one made per command.
            EXPECT_EQ(dialog, window.Options());
            // Rejecting hides the dialog without saving, so the next openedAt call reuses the same
            // instance.
            window.Options()->reject();
        });
        command();
        return page;
    };
    EXPECT_EQ(openedAt([&] { window.Action(vantrel::app::MainCommand::Events)->trigger(); }),
              QStringLiteral("Events"));
    EXPECT_EQ(openedAt([&] { window.Action(vantrel::app::MainCommand::Options)->trigger(); }),
              QStringLiteral("General"));
    EXPECT_EQ(openedAt([&] { window.MenuItem(QStringLiteral("General"))->trigger(); }),
              QStringLiteral("General"));
    EXPECT_EQ(openedAt([&] { window.MenuItem(QStringLiteral("Events"))->trigger(); }),
              QStringLiteral("Events"));
    // The menu item names and the page names differ: "MP3Format" opens "MP3", and "View" opens
    // "VIEW".
    EXPECT_EQ(openedAt([&] { window.MenuItem(QStringLiteral("MP3Format"))->trigger(); }),
              QStringLiteral("MP3"));
    EXPECT_EQ(openedAt([&] { window.MenuItem(QStringLiteral("View"))->trigger(); }),
              QStringLiteral("VIEW"));
    // Hidden, not unloaded, between uses; the shutdown unloads it.
    EXPECT_NE(window.Options(), nullptr);
    // ShutDown destroys the options dialog, so Options() returns null afterwards.
    window.ShutDown();
    EXPECT_EQ(window.Options(), nullptr);
}

// The properties command makes at most one window per track. The toolbar, the two menu items and a
// double-click on the grid all go through that command.
TEST_F(MainWindowOptionsTest, PropertiesOpenFromToolbarMenusAndDoubleClick) {
    frmMain window;
    // The window is shown so the grid has a layout. visualRect then gives real cell positions for
    // the mouse events below.
    window.show();
    vantrel::trackprops::TaskPropWindows* table = window.TaskProps();
    ASSERT_NE(table, nullptr);
    // With no rows there is nothing to open, so the table of property windows stays empty.
    window.Action(vantrel::app::MainCommand::Properties)->trigger(); // no tracks, no row: nothing
    EXPECT_EQ(table->Count(), 0);
    addRows(window, 3);

    // The selected row decides which track the toolbar command opens; here the window is titled
    // t2.wav.
    window.Tracks().SetSelectedRow(2);
    window.Action(vantrel::app::MainCommand::Properties)->trigger();
    ASSERT_EQ(table->Count(), 1);
    EXPECT_EQ(table->Window(0)->windowTitle(), QStringLiteral("t2.wav"));
    // RCEdit and Edit act on the same selected track, so they bring back its existing window
    // instead of adding another.
    window.MenuItem(QStringLiteral("RCEdit"))->trigger(); // the same track: the same window
    window.MenuItem(QStringLiteral("Edit"))->trigger();
    EXPECT_EQ(table->Count(), 1);

    QTableView* grid = window.Grid();
    const QRect cell = grid->visualRect(window.Tracks().index(2, 0));
    // The single click moves the selection onto this cell first. The double-click then opens that
    // track, a different one, so a second window is added.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(table->Count(), 2);
    EXPECT_EQ(table->Window(1)->windowTitle(), QStringLiteral("t3.wav"));

    // The shutdown closes them.
    window.ShutDown();
    // ShutDown closes every property window and empties the table.
    EXPECT_EQ(table->Count(), 0);
}

TEST_F(MainWindowOptionsTest, ToolsButtonRunsThroughTheTopToolbarCommand) {
    // The auto-save setting must be in the store before frmMain is constructed, because the window
    // reads it at start.
    vantrel::settings::ensureApplicationKeys();
    vantrel::settings::RegistryRoutines general;
    general.KeyRoot = vantrel::settings::applicationKeyRoot();
    general.Subkey = QStringLiteral("General");
    ASSERT_TRUE(
        general.SetRegistryValue(QStringLiteral("chkAutoSaveTraksList"), QStringLiteral("1"), 1));
    frmMain window;
    window.show();
    addRows(window, 1);
    // Any old tracks_tmp is removed first. If the file exists after the trigger, it was written by
    // the toolbar command.
    const QString saved = vantrel::platform::programFile(QStringLiteral("tracks_tmp"));
    QFile::remove(saved);
    // TopButton(11) is the Tools button. Its own action only pops up the mnuTools menu.
    QAction* tools = window.TopButton(11);
    ASSERT_NE(tools, nullptr);
    tools->trigger();
    QMenu* menu = window.Menu(QStringLiteral("mnuTools"));
    EXPECT_TRUE(menu->isVisible());
    // Hidden so the open popup does not outlast the test.
    menu->hide();
    // The auto-save that follows every top-toolbar command.
    EXPECT_TRUE(QFileInfo::exists(saved));
}

} // namespace

// Cancel after a bitrate, a title colour and "Display player" were changed
// leaves nothing of them: not in the store, not in ProgramOptions, not on the
// main window's title bar, not in the dialog at its next opening, and so not
// in what a later OK stores.
TEST_F(MainWindowOptionsTest, CancelPutsTheStoredValuesBackInTheDialogAndTheMainWindow) {
    // The keys are ensured and chkDisplayPlayer is stored as "1". The test can then untick it in
    // the dialog and check that Cancel brings it back.
    vantrel::settings::ensureApplicationKeys();
    vantrel::settings::RegistryRoutines general;
    general.KeyRoot = vantrel::settings::applicationKeyRoot();
    general.Subkey = QStringLiteral("General");
    ASSERT_TRUE(
        general.SetRegistryValue(QStringLiteral("chkDisplayPlayer"), QStringLiteral("1"), 1));
    frmMain window;
    ASSERT_TRUE(ProgramOptions.ShowPlayer);
    ASSERT_EQ(ProgramOptions.DefaultMp3Bitrate, 128);
    auto* picTitle = window.findChild<QFrame*>(QStringLiteral("picTitle"));
    ASSERT_NE(picTitle, nullptr);
    const QColor storedColour = picTitle->palette().color(QPalette::Window);
    // The stored colour is the default one, so the cancelled red can be told apart from it.
    ASSERT_EQ(storedColour, QColor(0, 0, 128));

    // One red answer for the single swatch click below; each colour request takes the next item
    // from the list.
    QList<std::optional<QColor>> picked{QColor(255, 0, 0)};
    // For this scope the colour script answers the swatch's colour request; the bool argument is
    // ignored.
    vantrel::platform::ScopedColorScript colours([&](bool) { return picked.takeFirst(); });
    QColor titleWhileOpen;
    vantrel::test::whenModal([&](QWidget* dialog) {
        auto* bitrate = dialog->findChild<QComboBox*>(QStringLiteral("cboMP3Bit"));
        // findText looks the entry up by its text, so the test does not depend on where "256" sits
        // in the list.
        bitrate->setCurrentIndex(bitrate->findText(QStringLiteral("256")));
        dialog->findChild<QCheckBox*>(QStringLiteral("chkDisplayPlayer"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("picColor"))->click();
        // The title is read while the dialog is still open, before Cancel, to show that the picked
        // colour reaches the main window at once.
        titleWhileOpen = picTitle->palette().color(QPalette::Window);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    // Mp3Format blocks in the modal dialog until the handler presses Cancel.
    window.Action(vantrel::app::MainCommand::Mp3Format)->trigger();
    EXPECT_EQ(titleWhileOpen, QColor(255, 0, 0)) << "a picked colour shows at once";
    // After Cancel the title bar, the bitrate and ShowPlayer all return to their stored values.
    EXPECT_EQ(picTitle->palette().color(QPalette::Window), storedColour);
    EXPECT_EQ(ProgramOptions.DefaultMp3Bitrate, 128);
    EXPECT_TRUE(ProgramOptions.ShowPlayer);

    // The next opening shows the stored values; its OK stores them unchanged.
    vantrel::test::whenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("cboMP3Bit"))->currentText(),
                  QStringLiteral("128"));
        EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("chkDisplayPlayer"))->isChecked());
        auto* swatch = dialog->findChild<QPushButton*>(QStringLiteral("picColor"));
        // QColor(0, 0, 128).name() is "#000080", so the swatch's style sheet must contain that
        // text and not the red that was cancelled.
        EXPECT_TRUE(swatch->styleSheet().contains(storedColour.name())) << swatch->styleSheet();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    window.Action(vantrel::app::MainCommand::Options)->trigger();
    vantrel::settings::RegistryRoutines mp3;
    mp3.KeyRoot = vantrel::settings::applicationKeyRoot();
    // Subkeys are separated by backslashes, as in "Formats\\MP3".
    mp3.Subkey = QStringLiteral("Formats\\MP3");
    EXPECT_EQ(mp3.GetRegistryValue(QStringLiteral("cboMP3Bit")), QVariant(QStringLiteral("128")));
    EXPECT_EQ(general.GetRegistryValue(QStringLiteral("chkDisplayPlayer")),
              QVariant(QStringLiteral("1")));
    // OK writes the swatch's current colour. It is still kInitialAppColor because Cancel discarded
    // the red.
    EXPECT_EQ(general.GetRegistryValue(QStringLiteral("picColor")),
              QVariant(QString::number(vantrel::settings::kInitialAppColor)));
    EXPECT_EQ(picTitle->palette().color(QPalette::Window), storedColour);
}

// Start-up reads the settings without building the options window.
TEST_F(MainWindowOptionsTest, StartUpLoadsTheSettingsWithoutTheOptionsWindow) {
    vantrel::settings::ensureApplicationKeys();
    vantrel::settings::RegistryRoutines general;
    general.KeyRoot = vantrel::settings::applicationKeyRoot();
    general.Subkey = QStringLiteral("General");
    // Stored before construction, so only the start-up load can make the grid show its lines.
    ASSERT_TRUE(
        general.SetRegistryValue(QStringLiteral("chkDisplayGridLine"), QStringLiteral("1"), 1));
    frmMain window;
    EXPECT_TRUE(ProgramOptions.ShowGridLines);
    // The main grid, named cGrid1, takes its grid-line setting straight from the loaded options.
    EXPECT_TRUE(window.findChild<QTableView*>(QStringLiteral("cGrid1"))->showGrid());
    // No child dialog named frmOptions exists after the start, so the settings were loaded without
    // building that dialog.
    EXPECT_EQ(window.findChild<QDialog*>(QStringLiteral("frmOptions")), nullptr);
}
