// The main window's add command with UseProgramBrowser set: the browser
// opens modally, comes back after an Add, keeps its folder between showings
// and goes with the program's shutdown.
#include "BrowserTestSupport.h"
#include "TestEnvironment.h"

#include "app/frmMain.h"
#include "browser/frmDirectories.h"
#include "settings/ProgramOptions.h"
#include "tracks/ProgramState.h"
#include "tracks/TrackColumn.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vantrel;

// Triggering Add blocks inside the browser's modal loop, so a 20 ms timer drives the browser by
// polling the active modal widget.
TEST(MainWindowBrowser, TheAddCommandOpensTheSameBrowserEachTime) {
    test::ScopedProgramHome home;
    test::loadEnglishTexts();
    const QString dir = home.scratch("music") + "/";
    ASSERT_TRUE(test::makeMp3(dir + "a.mp3", 2));
    // QPointer turns null once the browser is deleted, which the check after shutdown relies on.
    QPointer<browser::frmDirectories> first;
    {
        app::frmMain window;
        settings::ProgramOptions.UseProgramBrowser = true;
        // With this option off, an Add hides the browser and brings it back.
        settings::ProgramOptions.CloseAddWindowAfterAddingFiles = false;
        // step moves through the showings. At 0 the browser lists and adds, at 1 it is reopened
        // and closed, at 3 the second trigger's showing is closed, and 4 means done.
        int step = 0;
        int rowsAfterAdd = -1;
        QString shownAgainAt;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
            auto* shown = qobject_cast<browser::frmDirectories*>(QApplication::activeModalWidget());
            // Ticks while no browser is modal, or while it is hidden between showings, do nothing.
            if (!shown || !shown->isVisible()) {
                return;
            }
            if (step == 0) {
                step = 1;
                first = shown;
                shown->ListFolder(dir, true);
                shown->grid()->selectRow(0);
                shown->findChild<QPushButton*>("cmdAdd")->click();
            } else if (step == 1 && shown == first) {
                step = 2;
                // The rows are read while the browser is back, so the add happened before it
                // reappeared.
                rowsAfterAdd = window.Tracks().Rows();
                shownAgainAt = shown->cboDrv()->currentText();
                shown->findChild<QPushButton*>("cmdClose")->click();
            } else if (step == 3 && shown == first) {
                step = 4;
                shown->close();
            }
        });
        watcher.start(20);
        window.Action(vantrel::app::MainCommand::Add)->trigger();
        // The trigger returns only after the browser closes without reopening.
        EXPECT_EQ(step, 2);
        EXPECT_EQ(rowsAfterAdd, 1) << "the browser came back after the add";
        EXPECT_EQ(shownAgainAt, dir);
        EXPECT_EQ(window.Tracks().CellText(1, tracks::TrackColumn::Location), dir + "a.mp3");
        // Setting 3 makes the next showing close at once.
        step = 3;
        window.Action(vantrel::app::MainCommand::Add)->trigger();
        EXPECT_EQ(step, 4) << "the same window, hidden between showings";
        ASSERT_FALSE(first.isNull());
        EXPECT_FALSE(tracks::programFlags().Closing);
        window.close();
        // Processing the posted deferred deletes runs any deleteLater the shutdown queued.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull()) << "the shutdown unloads the browser";
    }
    // The test uses no fixture, so it resets the globals itself.
    settings::ProgramOptions = {};
    tracks::programFlags() = {};
}

// A Delete pressed in the browser's file list is meant for the browser: the
// main window's list, hidden behind it, keeps its selected track.
TEST(MainWindowBrowser, DeleteInTheBrowsersListLeavesTheTracksListAlone) {
    test::ScopedProgramHome home;
    test::loadEnglishTexts();
    const QString dir = home.scratch("music") + "/";
    ASSERT_TRUE(test::makeMp3(dir + "a.mp3", 2));
    {
        app::frmMain window;
        window.show();
        settings::ProgramOptions.UseProgramBrowser = true;
        // A selected track and a focused grid mean that a Delete reaching the main window would
        // remove the row.
        const int row = window.Tracks().AddRow();
        window.Tracks().SetCell(row, tracks::TrackColumn::FileName, "kept.mp3");
        window.Tracks().SetSelectedRow(row);
        window.Grid()->setFocus();
        int rowsAfterDelete = -1;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
            auto* shown = qobject_cast<browser::frmDirectories*>(QApplication::activeModalWidget());
            // The check on rowsAfterDelete makes the handler act only once.
            if (!shown || !shown->isVisible() || rowsAfterDelete >= 0) {
                return;
            }
            shown->ListFolder(dir, true);
            shown->grid()->selectRow(0);
            // The browser is made the active window and its grid is focused, so the key event is
            // delivered to the browser.
            QApplication::setActiveWindow(shown);
            shown->grid()->setFocus();
            QTest::keyClick(shown->grid(), Qt::Key_Delete);
            // Counted before closing, while the browser is still modal.
            rowsAfterDelete = window.Tracks().Rows();
            shown->close();
        });
        watcher.start(20);
        window.Action(vantrel::app::MainCommand::Add)->trigger();
        EXPECT_EQ(rowsAfterDelete, 1);
        EXPECT_EQ(window.Tracks().CellText(1, tracks::TrackColumn::FileName), "kept.mp3");
        window.close();
    }
    settings::ProgramOptions = {};
    tracks::programFlags() = {};
}
