/*
 * Tests the main window by building a real frmMain in each test and checking its widgets, actions,
 * dialogs and the files it touches. The fixture resets the shared translation table, program flags
 * and options before each test. Options meant to affect the window are written to the settings
 * store before the window is built. Message boxes, file dialogs and shell opening go through
 * scoped scripts that record each request and answer it. whenModal is set up before the step that
 * opens a dialog, and its callback fills in and closes that dialog from inside it.
 */
#include "TestEnvironment.h"
#include "app/frmMain.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/ShellOpen.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "settings/TempFolder.h"
#include "tracks/Functions.h"
#include "tracks/ProgramState.h"
#include "tracks/Translation.h"
#include "ui/InfoMessage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vantrel::app;
using namespace vantrel::tracks;
using vantrel::settings::ProgramOptions;

namespace {

using vantrel::test::whenModal;

// Fixture shared by every main-window test; each test gets its own program home through the home
// member.
class MainWindowTest : public ::testing::Test {
protected:
    // The translation table, flags and options are process-wide, so they are reset here; otherwise
    // a window from an earlier test would leave its texts and settings to the next one.
    void SetUp() override {
        TranslationTable().fill(QString(), kTranslationSlots);
        programFlags() = ProgramFlags{};
        ProgramOptions = vantrel::settings::Options{};
        vantrel::settings::ensureApplicationKeys();
    }

    // Writes one string value under the application's root key and the given subkey. ASSERT_TRUE
    // in a void helper only leaves the helper, so a failed write is recorded but the test itself
    // goes on.
    void setOption(const QString& subkey, const QString& name, const QString& value) {
        vantrel::settings::RegistryRoutines key;
        key.KeyRoot = vantrel::settings::applicationKeyRoot();
        key.Subkey = subkey;
        ASSERT_TRUE(key.SetRegistryValue(name, value, 1));
    }

    // Each name becomes a new row with its file name and a progress of 90. TotalTracksTimes runs
    // once, after the last row, so the status bar's track and minute counts reflect all rows
    // added.
    static void addTracks(frmMain& window, const QStringList& names) {
        for (const QString& name : names) {
            const int row = window.Tracks().AddRow();
            window.Tracks().SetCell(row, TrackColumn::FileName, name);
            window.Tracks().SetCell(row, TrackColumn::COL_PERCENT, 90);
        }
        window.Tracks().TotalTracksTimes();
    }

    // Rows are numbered from 1, so the loop runs from 1 up to and including Rows().
    static QStringList names(frmMain& window) {
        QStringList out;
        for (int row = 1; row <= window.Tracks().Rows(); ++row) {
            out << window.Tracks().CellText(row, TrackColumn::FileName);
        }
        return out;
    }

    // Later key events only reach widgets of an active window, so this waits up to 30 s for
    // activation before returning.
    static void showActive(QWidget& window) {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    }

    // Gives each test its own program folder; translation files and temp folders written by the
    // tests go under it.
    vantrel::test::ScopedProgramHome home;
};

} // namespace

// A new window with no tracks: its default title and volume ID, its columns, its status panels and
// the visible empty-list picture.
TEST_F(MainWindowTest, StartsWithTheEmptyListAndItsCaptions) {
    frmMain window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vantrel 2.0");
    EXPECT_EQ(window.VolumeID(), "NEW_MP3_CD");
    auto* grid = window.findChild<QTableView*>("cGrid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->columnCount(), 23);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Source file");
    // Of the 23 model columns, only four are left visible.
    int shown = 0;
    for (int c = 0; c < 23; ++c) {
        shown += grid->isColumnHidden(c) ? 0 : 1;
    }
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(window.StatusPanelText(1), "0 Tracks");
    EXPECT_EQ(window.StatusPanelText(2), "0 Minutes");
    auto* empty = window.findChild<QWidget*>("picEmptyMsg");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(window.findChild<QWidget*>("cProgressBar1")->isHidden());
    EXPECT_EQ(window.findChild<QLabel*>("lblPos")->text(), "0:00:00");
    for (const char* name : {"tlbrTop", "tlbrDrive", "cboDrv", "cboSpeed", "picTitle", "lblTitle",
                             "PicStatus", "tlbrPlayButtons", "sld", "tlbrGrid", "cStatusBar1"}) {
        EXPECT_NE(window.findChild<QWidget*>(name), nullptr) << name;
    }
    // "Edit" above it asks for E first.
    EXPECT_EQ(window.MenuItem("Exit")->text(), "E&xit");
    // The trailing spaces belong to the translated caption and are compared as they are.
    EXPECT_EQ(window.MenuItem("AddAudio")->text(), "&Add Audio Files       ");
    EXPECT_EQ(window.TopButton(0)->text(), "     On Top     ");
    EXPECT_EQ(window.TopButton(4)->toolTip(), "Remove the selected tracks from the list");

    // One track is enough to hide the empty-list picture and switch the status bar to the singular
    // "Track".
    addTracks(window, {"a.mp3"});
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(window.StatusPanelText(1), "1 Track");
    EXPECT_EQ(window.StatusPanelText(2), "2 Minutes");
}

// The toolbar's captions and tips and the column headers, as the shipped
// translation gives them: naming their lines changed none of the texts.
TEST_F(MainWindowTest, ToolbarCaptionsTipsAndHeadersAreTheTranslationsTexts) {
    frmMain window;
    struct Command {
        MainCommand command;
        const char* iconText;
        const char* toolTip;
    };
    // Each toolbar command with the icon text and tool tip its shared action must show.
    const Command commands[] = {
        {MainCommand::OnTop, "     On Top     ", "Keep the window on top of other windows"},
        {MainCommand::Add, "Add", "Add audio files to the tracks list"},
        {MainCommand::Properties, "Properties", "Properties of the selected track"},
        {MainCommand::Remove, "Remove", "Remove the selected tracks from the list"},
        {MainCommand::Events, "Events", "What to do when a burn ends"},
        {MainCommand::Burn, "Burn", "Burn the tracks list to a CD"},
        {MainCommand::Options, "Options", "Program options"},
        {MainCommand::Tools, "Tools", "Tools"},
    };
    for (const Command& c : commands) {
        // Labels any failure in the loop with the caption of the command being checked.
        SCOPED_TRACE(c.iconText);
        QAction* action = window.Action(c.command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->iconText(), QString::fromLatin1(c.iconText));
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.toolTip));
    }
    const char* const headers[] = {"Source file", "Size", "Time", "Progress", "Info", "Location"};
    // Only the first six headers are compared; the other columns are not checked here.
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(window.Grid()->model()->headerData(column, Qt::Horizontal).toString(),
                  QString::fromLatin1(headers[column]));
    }
}

TEST_F(MainWindowTest, WithoutTranslationCaptionsAreEmptyAndMenusBareMarkers) {
    // An empty translation file leaves every translated line empty, so captions show only what the
    // program adds around them.
    vantrel::test::writeFile(home.home() + "/trans/eng.txt", "");
    frmMain window;
    EXPECT_EQ(window.Grid()->model()->headerData(0, Qt::Horizontal).toString(), "");
    // Only the access-key marker the program puts before a menu caption is left.
    EXPECT_EQ(window.MenuItem("Exit")->text(), "&");
    EXPECT_EQ(window.Menu("mnuFileTop")->title(), "&");
    EXPECT_EQ(window.TopButton(7)->text(), "");
    // Texts fixed in the program stay.
    EXPECT_EQ(window.MenuItem("mnuToolsNotes")->text(), "&Notes");
    // The number stays and the translated word after it is empty, so the panel reads "0 " with a
    // trailing space.
    EXPECT_EQ(window.StatusPanelText(2), "0 ");
}

TEST_F(MainWindowTest, RtlTranslationTurnsTheWindowAndBoxesRightToLeft) {
    QByteArray lines;
    for (int n = 1; n <= 1000; ++n) {
        lines += (n == 10 ? QByteArray("RTL") : "text " + QByteArray::number(n)) + "\r\n";
    }
    vantrel::test::writeFile(home.home() + "/trans/eng.txt", lines);
    frmMain window;
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window.MenuItem("Exit")->text(), "&text 278");
    bool rightToLeft = false;
    // Records whether the message box would be laid out right to left and answers Ok, so no box
    // waits for a click.
    vantrel::platform::ScopedMessageScript script([&](const vantrel::platform::MessageRequest& r) {
        rightToLeft = r.rightToLeft;
        return vantrel::platform::MessageAnswer::Ok;
    });
    ShowInfoMessage("note");
    EXPECT_TRUE(rightToLeft);
}

// Delete removes the selected track only while the list has the focus; elsewhere the key leaves
// the list alone.
TEST_F(MainWindowTest, DeleteKeyRemovesTracksOnlyWhenTheTracksListHasTheFocus) {
    frmMain window;
    showActive(window);
    addTracks(window, {"a", "b", "c"});
    // Row 2 is "b", so a removal there leaves a and c.
    window.Tracks().SetSelectedRow(2);
    window.Grid()->setFocus();
    // Only the key release is sent, which is enough to make the window remove the selected track.
    QTest::keyRelease(window.Grid(), Qt::Key_Delete);
    EXPECT_EQ(names(window), (QStringList{"a", "c"}));

    // Elsewhere in the main window: the drive list has the focus.
    auto* drives = window.findChild<QWidget*>("cboDrv");
    drives->setFocus();
    ASSERT_TRUE(drives->hasFocus());
    // Row 1 is selected again so that any removal from the wrong widget would show in the names.
    window.Tracks().SetSelectedRow(1);
    QTest::keyRelease(drives, Qt::Key_Delete);
    EXPECT_EQ(names(window), (QStringList{"a", "c"}));

    // A check box in another window of the program has the focus.
    QDialog other;
    auto* box = new QCheckBox("Eject", &other);
    (new QVBoxLayout(&other))->addWidget(box);
    showActive(other);
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    QTest::keyRelease(box, Qt::Key_Delete);
    EXPECT_EQ(names(window), (QStringList{"a", "c"}));
}

// Delete typed into a text box of another window edits that box and never reaches the track list.
TEST_F(MainWindowTest, DeleteWhileTypingInAnotherWindowKeepsTheTracks) {
    frmMain window;
    showActive(window);
    addTracks(window, {"a", "b"});
    window.Tracks().SetSelectedRow(1);
    QDialog notes;
    auto* text = new QLineEdit("some text", &notes);
    (new QVBoxLayout(&notes))->addWidget(text);
    showActive(notes);
    text->setFocus();
    text->setCursorPosition(0);
    // keyClick sends both press and release; with the cursor at 0, Delete removes the first
    // character.
    QTest::keyClick(text, Qt::Key_Delete);
    EXPECT_EQ(names(window), (QStringList{"a", "b"}));
    EXPECT_EQ(text->text(), "ome text"); // the key did its normal work
}

// Alt+C is consumed by the window: the D typed next lands in the same box and is the only text it
// gets.
TEST_F(MainWindowTest, AltCIsSwallowed) {
    frmMain window;
    showActive(window);
    QLineEdit* probe = new QLineEdit(&window);
    probe->show();
    probe->setFocus();
    QTest::keyClick(probe, Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(probe, Qt::Key_D);
    // "d" alone shows that Alt+C inserted nothing and that the focus stayed in the box.
    EXPECT_EQ(probe->text(), "d");
}

// The title label, the menu entry, Cancel and an emptied ID, each through the Volume ID dialog.
TEST_F(MainWindowTest, TitleBarOpensTheVolumeIdDialog) {
    frmMain window;
    window.show();
    whenModal([](QWidget* dialog) {
        auto* box = dialog->findChild<QLineEdit*>("txtVolumeID");
        EXPECT_EQ(dialog->objectName(), "frmVolumeID");
        EXPECT_EQ(dialog->windowTitle(), "Volume ID");
        EXPECT_EQ(box->text(), "NEW_MP3_CD");
        box->setText("HOLIDAY 2026");
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    // Clicking the title label opens the modal dialog; the callback above answers it before this
    // click returns.
    QTest::mouseClick(window.findChild<QLabel*>("lblTitle"), Qt::LeftButton);
    EXPECT_EQ(window.VolumeID(), "HOLIDAY 2026");

    whenModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("txtVolumeID")->setText("IGNORED");
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    // Same dialog reached from the menu; Cancel must leave the earlier ID in place.
    window.MenuItem("SetVolumeID")->trigger();
    EXPECT_EQ(window.VolumeID(), "HOLIDAY 2026");

    // An empty ID is no label: the disc gets the program's default.
    whenModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("txtVolumeID")->clear();
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    window.MenuItem("SetVolumeID")->trigger();
    EXPECT_EQ(window.VolumeID(), "NEW_MP3_CD");
}

// The box takes what both labels of the disc keep whole: 16 UTF-16 units
// (Joliet) and 32 bytes of UTF-8 (ISO 9660). Typing stops there, a pasted
// text is cut there, and the title bar shows what the disc will get.
TEST_F(MainWindowTest, VolumeIdBoxTakesWhatTheDiscKeeps) {
    frmMain window;
    window.show();
    // 43 characters, so typing and pasting must both stop at the 16-unit limit.
    const QString typed43 = "SUMMER_ROAD_TRIP_2026_THE_LONG_WAY_HOME_MIX";
    ASSERT_EQ(typed43.size(), 43);
    const QString cjk = QString::fromUtf8("日本語のドライブ音楽集です");        // 13 × 3 bytes
    const QString umlauts = QString(20, QChar(0x00C4));                         // 20 × 2 bytes
    const QString emoji = QString::fromUtf8("AAAAAAAAAAAAAAA\xF0\x9F\x8E\xB5"); // 15 + a pair
    struct Case {
        QString given;
        bool typed; // typed key by key, or pasted at once
        QString kept;
    };
    // Worked limits: 13 CJK characters take 39 bytes, so only 10 fit (30 bytes; 11 would be 33).
    // 20 umlauts take 40 bytes, and 16 of them hit both limits together (16 units, 32 bytes). The
    // emoji is a surrogate pair at units 16 and 17; keeping 16 units would split it, so only the
    // 15 letters stay.
    for (const Case& c :
         {Case{typed43, true, typed43.left(16)}, Case{typed43, false, typed43.left(16)},
          Case{cjk, false, cjk.left(10)}, Case{umlauts, false, umlauts.left(16)},
          Case{emoji, false, emoji.left(15)}}) {
        QString inBox;
        whenModal([&](QWidget* dialog) {
            auto* box = dialog->findChild<QLineEdit*>("txtVolumeID");
            // Selecting all first makes the new text replace the default ID instead of adding to
            // it.
            box->selectAll();
            if (c.typed) {
                QTest::keyClicks(box, c.given);
            } else {
                box->insert(c.given);
            }
            // The box's text is read before OK, so what the box took and what the window stored
            // are checked separately.
            inBox = box->text();
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        // Opens the dialog directly, without going through the title label or the menu.
        window.OpenVolumeIDDialog();
        EXPECT_EQ(inBox, c.kept) << c.given.toStdString();
        EXPECT_EQ(window.VolumeID(), c.kept) << c.given.toStdString();
    }
}

// At its minimum size every control of the window is on screen and usable:
// no toolbar button behind an overflow arrow, the drive and speed lists and
// the player row whole, rows of the list visible.
TEST_F(MainWindowTest, MinimumSizeKeepsEveryControlReachable) {
    // Title bar and player are turned on so the tallest layout is the one squeezed.
    setOption("General", "chkDisplayTitle", "1");
    setOption("General", "chkDisplayPlayer", "1");
    frmMain window;
    window.show();
    // Asking for less than the minimum size leaves the window at exactly its minimum, which is
    // wider than 300.
    window.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_GT(window.minimumWidth(), 300);

    const QRect inside = window.rect();
    // A widget counts as on screen when it is visible, has a non-empty size and its rectangle,
    // mapped into window coordinates, lies wholly inside the window.
    auto onScreen = [&](const QWidget* widget) {
        return widget && widget->isVisible() && widget->width() > 0 && widget->height() > 0 &&
               inside.contains(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
    };
    for (const char* name : {"tlbrTop", "tlbrDrive", "tlbrGrid", "tlbrPlayButtons"}) {
        auto* bar = window.findChild<QToolBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible()) {
                continue;
            }
            EXPECT_TRUE(onScreen(bar->widgetForAction(action)))
                << name << " " << action->objectName().toStdString();
        }
        // The overflow arrow appears only when buttons do not fit.
        auto* more = bar->findChild<QWidget*>("qt_toolbar_ext_button");
        EXPECT_TRUE(!more || !more->isVisible()) << name;
    }
    for (const char* name : {"cboDrv", "cboSpeed", "sld", "lblPos", "picTitle"}) {
        EXPECT_TRUE(onScreen(window.findChild<QWidget*>(name))) << name;
    }
    // The drive list must keep at least 120 pixels even at the minimum width.
    EXPECT_GE(window.findChild<QWidget*>("cboDrv")->width(), 120);
    // The player row and the grid toolbar side by side, not over each other.
    const QWidget* player = window.findChild<QWidget*>("picPlayer");
    const QWidget* gridBar = window.findChild<QWidget*>("cReBar2");
    EXPECT_FALSE(QRect(player->mapTo(&window, QPoint(0, 0)), player->size())
                     .intersects(QRect(gridBar->mapTo(&window, QPoint(0, 0)), gridBar->size())));
    // Three rows of the list show under its header.
    addTracks(window, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    QApplication::processEvents();
    const QTableView* grid = window.Grid();
    // The viewport must be at least three times as tall as the first row.
    EXPECT_GE(grid->viewport()->height(), 3 * grid->rowHeight(0));
    EXPECT_TRUE(onScreen(grid->viewport()));
}

// The drive list takes the band's width at every size: after a maximise and
// a restore, and after the options are applied again (OK in Options), both
// lists are whole and in view, never behind the band's overflow arrow.
TEST_F(MainWindowTest, DriveAndSpeedListsFollowTheWindowWidth) {
    frmMain window;
    window.resize(760, 540);
    window.show();
    QApplication::processEvents();
    auto* drive = window.findChild<QWidget*>("cboDrv");
    auto* speed = window.findChild<QWidget*>("cboSpeed");
    auto* band = window.findChild<QToolBar*>("tlbrDrive");
    // Shared check for each window size. The ASSERT_EQ leaves only this lambda, so later checks
    // still run after a width mismatch.
    const auto check = [&](const char* step, int windowWidth) {
        SCOPED_TRACE(step);
        QApplication::processEvents();
        ASSERT_EQ(window.width(), windowWidth);
        auto* more = band->findChild<QWidget*>("qt_toolbar_ext_button");
        EXPECT_TRUE(!more || !more->isVisible());
        EXPECT_TRUE(drive->isVisible());
        EXPECT_TRUE(speed->isVisible());
        // Right edge of the speed list in window coordinates; past windowWidth it would be cut
        // off.
        const int right = speed->mapTo(&window, QPoint(speed->width(), 0)).x();
        EXPECT_LE(right, windowWidth);
        // The drive list takes what the caption and the speed list leave.
        EXPECT_GT(drive->width(), windowWidth - speed->width() - 120);
    };
    check("as opened", 760);
    window.resize(1400, 800);
    check("maximised", 1400);
    window.resize(760, 540);
    check("restored", 760);
    // Re-applies the display options the way OK in the Options dialog does, which must not shrink
    // the lists.
    window.ApplyDisplayOptions();
    check("after OK in Options", 760);
}

// Enter in the options dialog presses OK: the choice is kept.
TEST_F(MainWindowTest, EnterInTheOptionsPressesOk) {
    frmMain window;
    window.show();
    bool accepted = false;
    whenModal([&](QWidget* dialog) {
        QCheckBox* box = nullptr;
        // Takes the first visible check box, so Return is pressed on a control that is not itself
        // a button.
        for (QCheckBox* candidate : dialog->findChildren<QCheckBox*>()) {
            if (!box && candidate->isVisible()) {
                box = candidate;
            }
        }
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        // The dialog counts as accepted only if it closed and its result is Accepted.
        accepted =
            !dialog->isVisible() && static_cast<QDialog*>(dialog)->result() == QDialog::Accepted;
        // A dialog left open is rejected so the modal call returns and the test cannot hang.
        if (dialog->isVisible()) {
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    window.MenuItem("General")->trigger();
    EXPECT_TRUE(accepted);
}

// One action per command: the menu entry, the toolbar button and the
// context menu entry are the same, so they can never disagree.
TEST_F(MainWindowTest, MenusToolbarsAndContextMenusShareOneActionPerCommand) {
    frmMain window;
    using vantrel::app::MainCommand;
    // Each command with every menu entry, context entry and toolbar button that must be its one
    // action object.
    const struct {
        MainCommand command;
        QList<QAction*> shown;
    } cases[] = {
        {MainCommand::Add,
         {window.MenuItem("AddAudio"), window.MenuItem("RCAdd"), window.MenuItem("RCEAdd"),
          window.TopButton(2)}},
        {MainCommand::Properties,
         {window.MenuItem("Edit"), window.MenuItem("RCEdit"), window.TopButton(3)}},
        {MainCommand::Remove,
         {window.MenuItem("Remove"), window.MenuItem("RCRemove"), window.TopButton(4)}},
        {MainCommand::RenameFile,
         {window.MenuItem("RenameFile"), window.MenuItem("RCRenameFile"), window.GridButton(3)}},
        {MainCommand::SaveList, {window.MenuItem("Savetrackslist"), window.GridButton(12)}},
        {MainCommand::OpenList, {window.MenuItem("Opentrackslist"), window.GridButton(13)}},
        {MainCommand::Print, {window.MenuItem("mnuToolsPrinter"), window.GridButton(10)}},
        {MainCommand::Options, {window.MenuItem("General"), window.TopButton(9)}},
        {MainCommand::Events, {window.MenuItem("Events"), window.TopButton(6)}},
    };
    for (const auto& c : cases) {
        for (QAction* shown : c.shown) {
            // Compares pointers, so a copied action with the same text would still fail; the enum
            // is cast to int for the failure message.
            EXPECT_EQ(shown, window.Action(c.command)) << static_cast<int>(c.command);
        }
    }
    // The toolbar shows the short caption, the menu the long one.
    EXPECT_EQ(window.TopButton(2)->iconText(), vantrel::tracks::TransLine(31));
}

// Every menu of the bar, and the bar itself, gives each entry its own access
// key, and the main commands have Ctrl shortcuts that work from the list.
TEST_F(MainWindowTest, AccessKeysAreDistinctAndTheMainCommandsHaveShortcuts) {
    frmMain window;
    showActive(window);
    // Returns the lower-case character after the first '&'. "E&xit" gives 'x'; a text with no '&',
    // or one ending in '&', gives a null QChar.
    const auto accessKey = [](const QString& text) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    QList<QAction*> bar = window.menuBar()->actions();
    // The bar's titles form the first group, then the entries of each menu form one group each.
    QList<QList<QAction*>> groups{bar};
    for (QAction* title : bar) {
        // Every action on the menu bar is taken to have a menu.
        groups << title->menu()->actions();
    }
    for (const QList<QAction*>& group : groups) {
        QStringList keys;
        for (QAction* entry : group) {
            if (!entry->isSeparator()) {
                const QChar key = accessKey(entry->text());
                EXPECT_FALSE(key.isNull()) << entry->text().toStdString();
                keys << key;
            }
        }
        // A set drops duplicates, so equal sizes mean no access key is used twice within the
        // group.
        EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size())
            << keys.join(",").toStdString();
    }
    using vantrel::app::MainCommand;
    const std::pair<MainCommand, const char*> shortcuts[] = {
        {MainCommand::OpenList, "Ctrl+O"},   {MainCommand::SaveList, "Ctrl+S"},
        {MainCommand::Add, "Ctrl+I"},        {MainCommand::Burn, "Ctrl+B"},
        {MainCommand::Properties, "Ctrl+E"}, {MainCommand::Print, "Ctrl+P"},
        {MainCommand::Exit, "Ctrl+Q"},
    };
    for (const auto& [command, keys] : shortcuts) {
        EXPECT_EQ(window.Action(command)->shortcut(), QKeySequence(QString::fromLatin1(keys)))
            << keys;
    }
    // Pressed in the list, Ctrl+O opens the list file dialog.
    QStringList titles;
    // Records each file dialog's title and returns no file, as a cancelled dialog would.
    const vantrel::platform::ScopedFileDialogScript dialogs(
        [&](const vantrel::platform::FileDialogRequest& request) {
            titles << request.title;
            return QStringList{};
        });
    window.Grid()->setFocus();
    // Ctrl+O pressed with the list focused must reach the shared OpenList action.
    QTest::keyClick(window.Grid(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(titles, QStringList{"Open Tracks List"});
}

// With the transparency option on, On Top turns the window translucent, and any menu command ends
// the mode.
TEST_F(MainWindowTest, OnTopIsTranslucentAndAnyMenuClickEndsIt) {
    setOption("General", "chkTransparentOnOnTop", "1");
    frmMain window;
    window.show();
    window.Action(vantrel::app::MainCommand::OnTop)->trigger();
    EXPECT_TRUE(window.OnTopMode());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The translucency level is 150 out of 255, allowed to differ by 0.01.
    EXPECT_NEAR(window.windowOpacity(), 150.0 / 255.0, 0.01);
    EXPECT_TRUE(window.TopButton(0)->isChecked());
    // Changing window flags in Qt hides the window, so this checks that it is shown again.
    EXPECT_TRUE(window.isVisible());

    // Move Up has nothing to move here, yet triggering it still ends On Top mode.
    window.MenuItem("MoveUp")->trigger();
    EXPECT_FALSE(window.OnTopMode());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    EXPECT_FALSE(window.TopButton(0)->isChecked());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, OnTopStaysOpaqueWithoutTheTransparencyOption) {
    frmMain window;
    window.show();
    window.Action(vantrel::app::MainCommand::OnTop)->trigger();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    // A second trigger of the same action switches the mode off again.
    window.Action(vantrel::app::MainCommand::OnTop)->trigger();
    EXPECT_FALSE(window.OnTopMode());
}

// Builds one window with default options and one with title, player, grid lines, hot tracking and
// colours turned on.
TEST_F(MainWindowTest, LayoutFollowsTheDisplayOptions) {
    frmMain plain;
    plain.show();
    auto* title = plain.findChild<QWidget*>("picTitle");
    EXPECT_TRUE(title->isHidden());
    EXPECT_EQ(plain.Grid()->geometry().top(), 0); // directly under the top strip
    EXPECT_TRUE(plain.findChild<QWidget*>("picPlayer")->isHidden());
    EXPECT_FALSE(plain.Grid()->showGrid());
    const int plainStatus = plain.findChild<QWidget*>("PicStatus")->height();

    // Written before the second window is built, since these options are read when a window is
    // constructed.
    setOption("General", "chkDisplayTitle", "1");
    setOption("General", "chkDisplayPlayer", "1");
    setOption("General", "chkDisplayGridLine", "1");
    setOption("General", "chkDisplayGridHotTrack", "1");
    setOption("General", "picColor", "255");          // red
    setOption("General", "picTextColor", "16777215"); // white
    frmMain full;
    full.show();
    QApplication::processEvents();
    auto* fullTitle = full.findChild<QWidget*>("picTitle");
    EXPECT_TRUE(fullTitle->isVisible());
    EXPECT_EQ(fullTitle->height(), 25);
    // With the title bar shown, the grid starts below it rather than at the top.
    EXPECT_GT(full.Grid()->geometry().top(), fullTitle->geometry().bottom());
    EXPECT_EQ(fullTitle->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_TRUE(full.findChild<QWidget*>("picPlayer")->isVisible());
    // The status strip is taller in the fully featured layout than in the plain one.
    EXPECT_GT(full.findChild<QWidget*>("PicStatus")->height(), plainStatus);
    EXPECT_TRUE(full.Grid()->showGrid());
    EXPECT_TRUE(full.Grid()->property("hotTrack").toBool());

    // The options dialog changes them at run time the same way.
    ProgramOptions.ShowTitleBar = false;
    ProgramOptions.ShowPlayer = false;
    // Both methods read the changed ProgramOptions again and update the layout in place.
    full.DisplayTitle();
    full.DisplayPlayer();
    QApplication::processEvents();
    EXPECT_TRUE(fullTitle->isHidden());
    EXPECT_EQ(full.Grid()->geometry().top(), 0);
}

// The empty-list picture is hidden in a window 300 pixels high and shows, centred within two
// pixels over the grid, at 600.
TEST_F(MainWindowTest, EmptyListMessageHidesInALowWindow) {
    frmMain window;
    window.show();
    window.resize(700, 300);
    QApplication::processEvents();
    EXPECT_FALSE(window.findChild<QWidget*>("picEmptyMsg")->isVisible());
    window.resize(700, 600);
    QApplication::processEvents();
    // Looked up again after the resize; the test does not rely on the earlier pointer.
    auto* empty = window.findChild<QWidget*>("picEmptyMsg");
    EXPECT_TRUE(empty->isVisible());
    const int viewport = window.Grid()->viewport()->width();
    EXPECT_NEAR(empty->geometry().center().x(), viewport / 2, 2);
}

// Trace: a,b,c with row 1 selected; Move Down gives b,a,c with row 2 selected; two more give b,c,a
// with row 3 selected, and the last one does nothing.
TEST_F(MainWindowTest, MoveCommandsKeepTheMovedTrackSelected) {
    frmMain window;
    addTracks(window, {"a", "b", "c"});
    window.Tracks().SetSelectedRow(1);
    window.Action(vantrel::app::MainCommand::MoveUp)->trigger(); // first row up: nothing
    EXPECT_EQ(names(window), (QStringList{"a", "b", "c"}));
    window.Action(vantrel::app::MainCommand::MoveDown)->trigger();
    EXPECT_EQ(names(window), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(window.Tracks().SelectedRow(), 2);
    window.MenuItem("MoveDown")->trigger();
    window.MenuItem("MoveDown")->trigger(); // last row down: nothing
    EXPECT_EQ(names(window), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(window.Tracks().SelectedRow(), 3);
}

TEST_F(MainWindowTest, HeaderClicksSortAscendingThenDescending) {
    frmMain window;
    addTracks(window, {"b", "c", "a"});
    auto* header = window.Grid()->horizontalHeader();
    // Emitting the header signal sorts the same way a mouse click on the header would.
    emit header->sectionClicked(0);
    EXPECT_EQ(names(window), (QStringList{"a", "b", "c"}));
    // A second click on the same column reverses the order.
    emit header->sectionClicked(0);
    EXPECT_EQ(names(window), (QStringList{"c", "b", "a"}));
}

TEST_F(MainWindowTest, EveryCommandWhoseWindowExistsIsEnabled) {
    frmMain window;
    // Only the listed toolbar indices are checked; the others are left out.
    for (int index : {0, 2, 3, 4, 6, 7, 9, 11}) {
        EXPECT_TRUE(window.TopButton(index)->isEnabled()) << index;
    }
    for (const char* key :
         {"AddAudio", "Savetrackslist", "Remove", "Exit", "MoveUp", "SetVolumeID", "About",
          "General", "Events", "MP3Format", "View", "Edit", "RCEdit", "mnuToolsConverter"}) {
        EXPECT_TRUE(window.MenuItem(key)->isEnabled()) << key;
    }
}

TEST_F(MainWindowTest, AboutBoxShowsVersionAndOpensLinks) {
    QStringList opened;
    // Records each target and reports success, so no browser is started.
    vantrel::platform::ScopedShellOpenHook hook([&](const QString& target) {
        opened << target;
        return true;
    });
    frmMain window;
    window.show();
    QString version;
    QString appName;
    whenModal([&](QWidget* about) {
        version = about->findChild<QLabel*>("lblVersionInside")->text();
        appName = about->findChild<QLabel*>("lblAppName")->text();
        // The two link labels must each hand one page to the shell hook.
        QTest::mouseClick(about->findChild<QLabel*>("lblSupport"), Qt::LeftButton);
        QTest::mouseClick(about->findChild<QLabel*>("lblProducts"), Qt::LeftButton);
        QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    window.MenuItem("About")->trigger();
    EXPECT_EQ(version, "Inside version: 2.0.0");
    EXPECT_EQ(appName, "Vantrel 2.0");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].endsWith("/support.html"));
    EXPECT_TRUE(opened[1].endsWith("/products.html"));

    // The Support menu entry opens a third target through the same hook.
    window.MenuItem("Support")->trigger();
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(MainWindowTest, StartAndExitEmptyTheTempFolderWhenSet) {
    // A trailing slash is kept on the path, and the file paths below are built on it.
    const QString temp = home.scratch("tmp") + "/";
    // Chosen while empty, the folder is the program's own and may be emptied.
    ASSERT_TRUE(vantrel::settings::chooseTempFolder(temp).isEmpty());
    setOption("General", "txtTempDIr", temp);
    setOption("General", "chkEraseTmpOnOpen", "1");
    setOption("General", "chkEraseTmpOnExit", "1");
    // A hidden file in a subfolder must go as well; the folders themselves stay.
    vantrel::test::writeFile(temp + "old.mp3", "x");
    vantrel::test::writeFile(temp + "sub/.old.wav", "x");
    {
        frmMain window;
        EXPECT_FALSE(QFileInfo::exists(temp + "old.mp3"));
        EXPECT_FALSE(QFileInfo::exists(temp + "sub/.old.wav"));
        EXPECT_TRUE(QDir(temp + "sub").exists());
        // Written after start-up cleanup, so only the exit cleanup can remove it.
        vantrel::test::writeFile(temp + "sub/new.mp3", "x");
        window.show();
        // Closing runs the exit steps: the temp folder is emptied again and the Closing flag is
        // set.
        window.close();
        EXPECT_FALSE(QFileInfo::exists(temp + "sub/new.mp3"));
        EXPECT_TRUE(QDir(temp + "sub").exists());
        EXPECT_TRUE(programFlags().Closing);
    }
}

// The temp folder is set but neither erase option is on, so its files stay; a clean exit still
// removes tracks_tmp.
TEST_F(MainWindowTest, TempFolderStaysWhenNotSetAndCleanExitDropsTracksTmp) {
    const QString temp = home.scratch("tmp") + "/";
    setOption("General", "txtTempDIr", temp);
    const QString kept = vantrel::test::writeFile(temp + "keep.mp3", "x");
    const QString tracksTmp = vantrel::test::writeFile(home.home() + "/tracks_tmp", "/a.mp3\r\n");
    frmMain window;
    EXPECT_TRUE(QFileInfo::exists(tracksTmp)); // not read and not removed at start
    EXPECT_EQ(window.Tracks().Rows(), 0);      // auto-save is off
    // The Exit menu entry takes the same exit path as closing the window.
    window.MenuItem("Exit")->trigger();
    EXPECT_FALSE(QFileInfo::exists(tracksTmp));
    EXPECT_TRUE(QFileInfo::exists(kept));
}
