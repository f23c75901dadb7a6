// The browser window over real folders and real MP3 files: what a listing
// shows, folders it cannot read, the path history and back/forward, the busy
// guard, the top level, Add into the tracks list and Play through the player.
#include "BrowserTestSupport.h"
#include "TestEnvironment.h"

#include "browser/FavouritesPane.h"
#include "browser/PathHistory.h"
#include "browser/frmDirectories.h"
#include "platform/FileSystemServices.h"
#include "platform/MessageBoxes.h"
#include "player/PlayerController.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "tracks/Functions.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksModel.h"
#include "tracks/Translation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace vantrel;
using browser::frmDirectories;
using test::makeMp3;
using test::writeFile;

namespace {

struct Row {
    // The texts of the four grid columns, in column order.
    QString name, time, size, path;
};

QList<Row> rows(const frmDirectories& window) {
    QList<Row> list;
    const QTableWidget* grid = window.grid();
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto text = [&](int column) {
            const QTableWidgetItem* item = grid->item(r, column);
            // A cell without an item reads as an empty string, for example a time that has not
            // arrived yet.
            return item ? item->text() : QString();
        };
        list.append({text(0), text(1), text(2), text(3)});
    }
    return list;
}

QStringList names(const frmDirectories& window) {
    QStringList list;
    for (const Row& row : rows(window)) {
        list << row.name;
    }
    return list;
}

int rowOf(const frmDirectories& window, const QString& name) {
    // Returns -1 when no row has that name.
    return int(names(window).indexOf(name));
}

// The play times of a listing arrive after ListFolder returns: waits until
// the last one is in and the window is no longer busy.
void settle(const frmDirectories& window) {
    // EXPECT instead of ASSERT, so a listing that never settles fails after 60 seconds and the
    // test goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.busy(); }, 60000));
}

} // namespace

class BrowserWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::loadEnglishTexts(); }
    void SetUp() override {
        settings::ProgramOptions = {};
        tracks::programFlags() = {};
        // The player asks through the lambda, so it sees the flag's current value whenever it
        // checks.
        player.setBrowserPlaybackFlag([] { return tracks::programFlags().BrowserPlayback; });
    }
    std::unique_ptr<frmDirectories> open() {
        // Not shown; tests that need real visibility or input show the window themselves.
        return std::make_unique<frmDirectories>(model, &player);
    }
    // The trailing slash matches the form the path box shows for a folder.
    QString folder(const QString& name) const { return home.scratch(name) + QLatin1Char('/'); }

    test::ScopedProgramHome home;
    test::RecordingPlayback engine;
    tracks::TracksModel model;
    player::PlayerController player{engine};
};

TEST_F(BrowserWindow, OpensAtTheTopLevelWithoutAHistory) {
    const auto window = open();
    EXPECT_EQ(window->cboDrv()->currentText(), "\\");
    QStringList paths;
    for (const Row& row : rows(*window)) {
        paths << row.path;
    }
    EXPECT_TRUE(paths.contains("/"));
    EXPECT_TRUE(paths.contains(QDir::homePath() + "/"));
    // A fresh window's history holds only the top level.
    EXPECT_EQ(window->history().entries(), QStringList({"\\"}));
    EXPECT_EQ(window->windowTitle(), tracks::TransLine(295));
}

TEST_F(BrowserWindow, ListsFoldersAndSupportedNonEmptyAudioFilesOnly) {
    const QString dir = folder("music");
    ASSERT_TRUE(makeMp3(dir + "song.mp3", 3));
    ASSERT_TRUE(makeMp3(dir + "Loud.MP3", 2));
    // The files below test the filter. Names starting with a dot, names with "?", an empty file
    // and a non-audio extension are left out. An unreadable file with a supported extension is
    // kept, and extension case does not matter.
    ASSERT_TRUE(makeMp3(dir + ".hidden.mp3", 2));
    ASSERT_TRUE(makeMp3(dir + "what?.mp3", 2));
    ASSERT_TRUE(makeMp3(dir + ".mp3", 2));
    writeFile(dir + "empty.mp3", {});
    writeFile(dir + "notes.txt", "text");
    writeFile(dir + "broken.ogg", "not audio at all");
    QDir().mkpath(dir + "Album");
    QDir().mkpath(dir + ".cache");
    QDir().mkpath(dir + "why?");

    const auto window = open();
    int finished = 0;
    QObject::connect(window.get(), &frmDirectories::listingFinished, [&] { ++finished; });
    // The path is given without its trailing slash, and the path box still shows it with one.
    window->ListFolder(dir.chopped(1), true);
    settle(*window);

    // Emitted once per listing, even though the play times arrive later.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(names(*window), QStringList({"Album", "song.mp3", "Loud.MP3", "broken.ogg"}))
        << "the opening's sort: folders, then play time descending, then names";
    const QList<Row> listed = rows(*window);
    // Folders show TransLine(317) in the time column and no size.
    EXPECT_EQ(listed[0].time, tracks::TransLine(317));
    EXPECT_EQ(listed[0].size, "");
    EXPECT_EQ(listed[0].path, dir + "Album");
    EXPECT_EQ(listed[3].time, "0:00:00") << "a file the engine cannot read";
    const qint64 probed = test::ffprobeMilliseconds(dir + "song.mp3");
    ASSERT_GT(probed, 0);
    // ffprobe gives about 3000 ms, /1000 and llround give 3, and TimeText shows "0:00:03".
    EXPECT_EQ(listed[1].time, tracks::TimeText(std::llround(probed / 1000.0)));
    EXPECT_EQ(listed[1].time, "0:00:03");
    EXPECT_EQ(listed[2].time, "0:00:02");
    EXPECT_EQ(listed[1].size, platform::FormatFileSize(double(QFileInfo(dir + "song.mp3").size())));
    EXPECT_EQ(listed[1].path, dir + "song.mp3");

    // Header clicks: sizes compare as numbers; folders stay first in both
    // directions, as in a file browser. The first click after a listing
    // sorts descending.
    window->grid()->horizontalHeader()->sectionClicked(2);
    // The first size click sorts descending: the 3-second file is larger than the 2-second one,
    // which is larger than the 16-byte ogg. The second click reverses the files.
    EXPECT_EQ(names(*window), QStringList({"Album", "song.mp3", "Loud.MP3", "broken.ogg"}));
    window->grid()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(names(*window), QStringList({"Album", "broken.ogg", "Loud.MP3", "song.mp3"}));
    // The status counts files only: three files, with the folder left out.
    EXPECT_EQ(window->statusText()->text(), "3 " + tracks::TransLine(315));
    EXPECT_EQ(window->cboDrv()->currentText(), dir);
    // value(0) is the newest line of the history file.
    EXPECT_EQ(browser::ReadPathHistory().value(0), dir);
    EXPECT_EQ(window->history().entries().last(), dir);
    EXPECT_EQ(window->sortTag(), "");
}

TEST_F(BrowserWindow, AMissingFolderListsNothingButIsStillRemembered) {
    const auto window = open();
    const QString gone = home.root() + "/gone/";
    window->ListFolder(gone, true);
    settle(*window);
    // A missing folder gives no rows and a count of 0, but it is still recorded in both histories.
    EXPECT_EQ(window->grid()->rowCount(), 0);
    EXPECT_EQ(window->statusText()->text(), "0 " + tracks::TransLine(315));
    EXPECT_EQ(browser::ReadPathHistory().value(0), gone);
    EXPECT_EQ(window->history().entries().last(), gone);
    EXPECT_FALSE(window->busy());
}

// A path history that cannot be rewritten (its folder is read-only) changes
// nothing but the history: the path box still names the listed folder, and
// Up works from it. Root ignores permissions, so the checks run in a child
// process that is an ordinary user in a user namespace.
TEST_F(BrowserWindow, AHistoryThatCannotBeWrittenLeavesThePathBoxOnTheListedFolder) {
    // The child process takes this branch. The parent sets the variable before running this one
    // test inside the namespace.
    if (qEnvironmentVariableIsSet("VANTREL_READONLY_HISTORY")) {
        const QString first = folder("first");
        const QString base = folder("second");
        QDir().mkpath(base + "inner");
        const auto window = open();
        window->ListFolder(first, true);
        settle(*window);
        // Removing write permission from the home folder makes rewriting the history fail, which
        // the next assertion confirms.
        ASSERT_TRUE(
            QFile::setPermissions(home.home(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        window->ListFolder(base + "inner", true);
        settle(*window);
        // Restored before the assertions, so the scratch home can still be removed if they fail.
        QFile::setPermissions(home.home(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
        ASSERT_EQ(browser::ReadPathHistory().value(0), first) << "the write must really fail";
        EXPECT_EQ(window->cboDrv()->currentText(), base + "inner/");
        window->navigationButton(3)->trigger(); // Up
        settle(*window);
        EXPECT_EQ(window->cboDrv()->currentText(), base);
        EXPECT_EQ(names(*window), QStringList({"inner"}));
        return;
    }
    // The child maps to user and group 1000, so permissions apply. The first unshare with "true"
    // probes whether mapping works here, and VANTREL_REQUIRE receives the reason if it does not.
    const QStringList asUser{"--map-user=1000", "--map-group=1000"};
    VANTREL_REQUIRE(test::runProgram("unshare", asUser + QStringList{"true"}) == 0,
                    "no user namespaces here (unshare --map-user=1000)");
    // The child inherits the variable. It is unset afterwards, so this process does not take the
    // child branch again.
    qputenv("VANTREL_READONLY_HISTORY", "1");
    QByteArray out;
    const int code = test::runProgram(
        "unshare",
        asUser + QStringList{QCoreApplication::applicationFilePath(),
                             "--gtest_filter=BrowserWindow."
                             "AHistoryThatCannotBeWrittenLeavesThePathBoxOnTheListedFolder"},
        &out);
    qunsetenv("VANTREL_READONLY_HISTORY");
    EXPECT_EQ(code, 0) << out.toStdString();
    // An exit code of 0 alone is not enough, since a filter matching no test also exits with 0.
    // The output must show that the single test passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// Root ignores permissions: the listing runs again in a child process that
// is an ordinary user in a user namespace, where the folder is really closed.
// The child is this same test, told the folder through the environment.
TEST_F(BrowserWindow, AFolderWithoutReadPermissionListsNothing) {
    if (const QString locked = qEnvironmentVariable("VANTREL_LOCKED_FOLDER"); !locked.isEmpty()) {
        ASSERT_FALSE(QDir(locked).isReadable()) << "the folder must really be closed here";
        const auto window = open();
        window->ListFolder(locked, true);
        settle(*window);
        EXPECT_EQ(window->grid()->rowCount(), 0);
        EXPECT_EQ(window->statusText()->text(), "0 " + tracks::TransLine(315));
        // The path box names the locked folder even though nothing was listed.
        EXPECT_EQ(window->cboDrv()->currentText(), locked);
        EXPECT_EQ(browser::ReadPathHistory().value(0), locked);
        EXPECT_FALSE(window->busy());
        EXPECT_TRUE(window->progressBar()->isHidden());
        return;
    }
    const QStringList asUser{"--map-user=1000", "--map-group=1000"};
    VANTREL_REQUIRE(test::runProgram("unshare", asUser + QStringList{"true"}) == 0,
                    "no user namespaces here (unshare --map-user=1000)");
    const QString locked = folder("locked");
    ASSERT_TRUE(makeMp3(locked + "a.mp3", 1));
    // All permissions are removed from the folder and restored after the child runs, so the
    // scratch home can be cleaned up.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    qputenv("VANTREL_LOCKED_FOLDER", locked.toUtf8());
    QByteArray out;
    const int code = test::runProgram(
        "unshare",
        asUser +
            QStringList{QCoreApplication::applicationFilePath(),
                        "--gtest_filter=BrowserWindow.AFolderWithoutReadPermissionListsNothing"},
        &out);
    qunsetenv("VANTREL_LOCKED_FOLDER");
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// Seventeen folders are listed one after another. The file keeps the 16 newest, dirs[16] down to
// dirs[1], so dirs[0] drops out, and the combo box holds the same 16.
TEST_F(BrowserWindow, HistoryFileAfterSeventeenFoldersAndBackTwiceThenANewFolder) {
    const auto window = open();
    QStringList dirs;
    for (int i = 1; i <= 17; ++i) {
        dirs << folder(QStringLiteral("f%1").arg(i));
        window->ListFolder(dirs.last(), true);
        settle(*window);
    }
    QStringList newestFirst;
    for (int i = 16; i >= 1; --i) {
        newestFirst << dirs[i];
    }
    EXPECT_EQ(browser::ReadPathHistory(), newestFirst);
    EXPECT_EQ(window->cboDrv()->count(), 16);
    EXPECT_EQ(window->cboDrv()->itemText(0), dirs[16]);

    // Button 0 is Back. Two presses from dirs[16] reach dirs[14].
    window->navigationButton(0)->trigger();
    settle(*window);
    window->navigationButton(0)->trigger();
    settle(*window);
    EXPECT_EQ(window->cboDrv()->currentText(), dirs[14]);
    const QString fresh = folder("fresh");
    // Listing a new folder after going back drops the forward entries dirs[15] and dirs[16].
    window->ListFolder(fresh, true);
    settle(*window);
    // Button 1 is Forward.
    window->navigationButton(1)->trigger();
    settle(*window);
    EXPECT_EQ(window->cboDrv()->currentText(), fresh) << "Forward has nothing left";
    QStringList expected{"\\"};
    expected += dirs.mid(0, 15);
    expected << fresh;
    // 1 + 15 + 1 = 17 entries, so the window's own history is not held to the file's 16.
    EXPECT_EQ(window->history().entries(), expected);
    EXPECT_EQ(browser::ReadPathHistory().value(0), fresh);
    EXPECT_EQ(browser::ReadPathHistory().value(1), dirs[14]) << "Back moved its folder up too";

    const auto next = open();
    // A new browser starts at the file's newest line, with that line as its only history entry and
    // no top level.
    EXPECT_EQ(next->cboDrv()->currentText(), fresh) << "a new browser opens at the newest line";
    EXPECT_EQ(next->history().entries(), QStringList({fresh}));
}

TEST_F(BrowserWindow, NavigationWaitsWhileABigFolderIsListed) {
    const QString big = folder("big");
    // Thirty files keep the play-time reading going long enough for rowsListed to fire while the
    // window is busy.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(makeMp3(big + QStringLiteral("t%1.mp3").arg(i, 3, 10, QLatin1Char('0')), 1));
    }
    const QString first = folder("first");
    const auto window = open();
    window->ListFolder(first, true);

    bool sawBusy = false;
    QObject::connect(window.get(), &frmDirectories::rowsListed, [&] {
        // Captured when the rows are in but the times are not: the window is busy and the progress
        // bar is shown.
        sawBusy = window->busy() && !window->progressBar()->isHidden();
        // Back, Up, a typed top level with MoveTo, and Return are all ignored while busy.
        window->navigationButton(0)->trigger(); // Back
        window->navigationButton(3)->trigger(); // Up
        window->cboDrv()->setEditText("\\");
        window->MoveTo();
        QTest::keyClick(window->cboDrv()->lineEdit(), Qt::Key_Return);
        // Puts the typed text back, so the final path-box check tests only that nothing else was
        // listed.
        window->cboDrv()->setEditText(big);
    });
    window->ListFolder(big, true);
    settle(*window);

    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(window->busy());
    EXPECT_TRUE(window->progressBar()->isHidden());
    EXPECT_EQ(window->cboDrv()->currentText(), big);
    // The ignored attempts added nothing to the history.
    EXPECT_EQ(window->history().entries(), QStringList({"\\", first, big}));
    EXPECT_EQ(window->grid()->rowCount(), 30);
    for (const Row& row : rows(*window)) {
        EXPECT_EQ(row.time, "0:00:01") << row.name.toStdString();
    }
}

// Leaving the window while the play times of a big folder are still being
// read (its close box, or Add, which hides it), then opening it again at once
// from the main window: the reopened window lists the folder in full and
// navigates.
TEST_F(BrowserWindow, LeftWhileTimesAreReadItWorksWhenOpenedAgain) {
    const QString big = folder("big");
    // Three hundred files keep the times still being read when the window is left.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(makeMp3(big + QStringLiteral("t%1.mp3").arg(i, 3, 10, QLatin1Char('0')), 1));
    }
    for (const bool byAdd : {false, true}) {
        SCOPED_TRACE(byAdd ? "left by Add" : "left by the close box");
        const auto window = open();
        window->show();
        auto allTimesIn = [&] {
            const QList<Row> listed = rows(*window);
            return listed.size() == 300 &&
                   std::all_of(listed.begin(), listed.end(),
                               [](const Row& r) { return r.time == QLatin1String("0:00:01"); });
        };
        bool reopenedUsable = false;
        bool reopenedDone = false;
        QString afterUp;
        bool once = false;
        QObject::connect(window.get(), &frmDirectories::rowsListed, [&] {
            // std::exchange returns the old value, so only the first rowsListed acts. The reopened
            // window lists again and emits again.
            if (std::exchange(once, true)) {
                return;
            }
            // In the wait for the play times, as a click is.
            QTimer::singleShot(0, [&] {
                if (byAdd) {
                    window->grid()->selectRow(0);
                    window->cmdAdd_Click();
                } else {
                    window->close();
                }
                // The innermost callback is queued before ShowModal blocks, so it runs inside the
                // modal loop. It checks the window and closes it, which lets ShowModal return.
                QTimer::singleShot(0, [&] {
                    QTimer::singleShot(0, [&] {
                        reopenedUsable =
                            QTest::qWaitFor([&] { return !window->busy() && allTimesIn(); }, 20000);
                        // Up from the big folder leads to the scratch root.
                        window->navigationButton(3)->trigger(); // Up
                        afterUp = window->cboDrv()->currentText();
                        window->close();
                        reopenedDone = true;
                    });
                    window->ShowModal();
                });
            });
        });
        // The qWaitFor below spins the event loop, standing in for the main window's loop.
        window->ListFolder(big, true);
        // The user opens it again from the main window's event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reopenedDone; }, 40000));

        EXPECT_TRUE(reopenedUsable) << "the reopened window stayed busy or kept rows without times";
        EXPECT_EQ(afterUp, home.root() + QLatin1Char('/'));
        EXPECT_FALSE(window->busy());
        // Add took row 0 and added one track; the close box added none.
        EXPECT_EQ(model.Rows(), byAdd ? 1 : 0);
    }
}

// A path typed relative to the working folder or with "." and ".." steps
// lists that folder under its plain full path: the path box, the history, Up
// and the tracks added from it all use that path.
TEST_F(BrowserWindow, TypedRelativeAndDottedPathsListUnderTheirFullPath) {
    const QString base = folder("typed");
    ASSERT_TRUE(makeMp3(base + "music/a.mp3", 1));
    QDir().mkpath(base + "other");
    const QString oldCurrent = QDir::currentPath();
    // Relative cases resolve against base. The old working folder is restored before the Add
    // assertions.
    ASSERT_TRUE(QDir::setCurrent(base));
    // Each case gives the typed text, the full path expected in the box and history, and the
    // folder Up should then reach.
    const struct {
        QString typed, listed, up;
    } cases[] = {
        {"music", base + "music/", base},
        {"./music/", base + "music/", base},
        {base + "other/../music", base + "music/", base},
        {base + "music/..", base, home.root() + "/"},
    };
    const auto window = open();
    for (const auto& c : cases) {
        window->cboDrv()->setEditText(c.typed);
        QTest::keyClick(window->cboDrv()->lineEdit(), Qt::Key_Return);
        settle(*window);
        EXPECT_EQ(window->cboDrv()->currentText(), c.listed) << c.typed.toStdString();
        EXPECT_EQ(browser::ReadPathHistory().value(0), c.listed) << c.typed.toStdString();
        // Up checks that the parent is taken from the resolved path and not from the typed text.
        window->navigationButton(3)->trigger();
        settle(*window);
        EXPECT_EQ(window->cboDrv()->currentText(), c.up) << c.typed.toStdString();
    }
    window->cboDrv()->setEditText("music");
    // MoveTo performs the same move that Return does in the path box.
    window->MoveTo();
    settle(*window);
    window->grid()->selectRow(rowOf(*window, "a.mp3"));
    window->cmdAdd_Click();
    QDir::setCurrent(oldCurrent);
    ASSERT_EQ(model.Rows(), 1);
    // The track records the resolved full path, not the relative text.
    EXPECT_EQ(model.CellText(1, tracks::TrackColumn::Location), base + "music/a.mp3");
}

TEST_F(BrowserWindow, UpFromTheRootFolderAndAtTheTopLevelShowsTheTopLevel) {
    const auto window = open();
    window->cboDrv()->setEditText("/");
    QTest::keyClick(window->cboDrv()->lineEdit(), Qt::Key_Return);
    settle(*window);
    // "/" lists the root folder itself instead of being read as the top level.
    EXPECT_EQ(window->cboDrv()->currentText(), "/") << "\"/\" is the root folder itself";
    QStringList paths;
    for (const Row& row : rows(*window)) {
        paths << row.path;
    }
    EXPECT_TRUE(paths.contains("/usr")) << "the root folder's own entries";

    // Up from the root gives the top level, and Up at the top level stays there.
    window->navigationButton(3)->trigger();
    settle(*window);
    EXPECT_EQ(window->cboDrv()->currentText(), "\\");
    EXPECT_TRUE(rowOf(*window, "Root folder (/)") >= 0);
    window->navigationButton(3)->trigger();
    settle(*window);
    EXPECT_EQ(window->cboDrv()->currentText(), "\\");

    // Each of these three texts, including an empty box, lists the top level.
    for (const char* text : {"MAIN", "Top", ""}) {
        window->ListFolder(folder("somewhere"), true);
        settle(*window);
        window->cboDrv()->setEditText(QString::fromUtf8(text));
        QTest::keyClick(window->cboDrv()->lineEdit(), Qt::Key_Return);
        settle(*window);
        EXPECT_EQ(window->cboDrv()->currentText(), "\\") << text;
    }
    window->ListFolder(folder("somewhere"), true);
    settle(*window);
    // Return on a missing path keeps the typed text and leaves the history unchanged.
    window->cboDrv()->setEditText(home.root() + "/no such folder");
    QTest::keyClick(window->cboDrv()->lineEdit(), Qt::Key_Return);
    settle(*window);
    EXPECT_EQ(window->cboDrv()->currentText(), home.root() + "/no such folder")
        << "Enter on a path that is not there does nothing";
    EXPECT_EQ(window->history().entries().last(), folder("somewhere"));
}

TEST_F(BrowserWindow, AddHandsTheSelectedRowsInOrderAndComesBack) {
    const QString dir = folder("add");
    ASSERT_TRUE(makeMp3(dir + "a.mp3", 2));
    ASSERT_TRUE(makeMp3(dir + "b.mp3", 3));
    ASSERT_TRUE(makeMp3(dir + "c.mp3", 1));
    QDir().mkpath(dir + "sub");
    const auto window = open();
    window->ListFolder(dir, true);
    settle(*window);
    // Folders first, then the files by play time, longest first.
    ASSERT_EQ(names(*window), QStringList({"sub", "b.mp3", "a.mp3", "c.mp3"}));
    window->show();
    // MultiSelection makes each selectRow add to the selection instead of replacing it.
    window->grid()->setSelectionMode(QAbstractItemView::MultiSelection);
    window->grid()->selectRow(0);
    window->grid()->selectRow(1);
    window->grid()->selectRow(2);

    window->cmdAdd_Click();
    ASSERT_EQ(model.Rows(), 2) << "the folder is passed and skipped by the adding window";
    EXPECT_EQ(model.CellText(1, tracks::TrackColumn::Location), dir + "b.mp3");
    // The tracks come in display order, b before a.
    EXPECT_EQ(model.CellText(2, tracks::TrackColumn::Location), dir + "a.mp3");
    EXPECT_FALSE(window->isVisible());
    // With CloseAddWindowAfterAddingFiles off, the reset default, Add hides the window and asks to
    // be reopened.
    EXPECT_TRUE(window->reopenRequested());

    settings::ProgramOptions.CloseAddWindowAfterAddingFiles = true;
    window->show();
    window->grid()->clearSelection();
    window->grid()->selectRow(3);
    window->cmdAdd_Click();
    EXPECT_EQ(model.Rows(), 3);
    EXPECT_EQ(model.CellText(3, tracks::TrackColumn::Location), dir + "c.mp3");
    EXPECT_FALSE(window->isVisible());
    // With the option on, Add hides the window without asking to reopen.
    EXPECT_FALSE(window->reopenRequested());

    // With nothing selected, Add shows information box 330 and adds nothing.
    window->grid()->clearSelection();
    QList<platform::MessageRequest> asked;
    platform::ScopedMessageScript script([&](const platform::MessageRequest& request) {
        asked << request;
        return platform::MessageAnswer::Ok;
    });
    window->cmdAdd_Click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, tracks::TransLine(330));
    EXPECT_EQ(asked[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(model.Rows(), 3);
}

TEST_F(BrowserWindow, PlayMovesTheBrowsersSliderUntilTheBrowserCloses) {
    QSlider mainSlider;
    mainSlider.setRange(0, 100000);
    QLabel mainLabel(QStringLiteral("0:00:00"));
    // Main controls are attached to the player. During browser playback the engine's events go to
    // the browser's slider, and after the browser closes they go to these.
    player.setMainControls(&mainSlider, &mainLabel);
    const QString dir = folder("play");
    ASSERT_TRUE(makeMp3(dir + "a.mp3", 1));
    QDir().mkpath(dir + "sub");
    const auto window = open();
    window->ListFolder(dir, true);
    settle(*window);
    window->show();

    window->grid()->selectRow(rowOf(*window, "a.mp3"));
    window->PlayClick();
    EXPECT_TRUE(tracks::programFlags().BrowserPlayback);
    EXPECT_EQ(engine.loaded, QStringList({dir + "a.mp3"}));
    // The slider's maximum follows RecordingPlayback::Length, which is 60000.
    EXPECT_EQ(window->sld()->maximum(), 60000);
    // The position goes to the slider, and Time gives seconds to the label: 5 shows as "0:00:05".
    emit engine.position(1234);
    emit engine.Time(5);
    EXPECT_EQ(window->sld()->value(), 1234);
    EXPECT_EQ(window->lblPos()->text(), "0:00:05");
    EXPECT_EQ(mainSlider.value(), 0);
    EXPECT_EQ(mainLabel.text(), "0:00:00");

    window->sld()->setValue(30000);
    // Releasing the slider seeks once to its value.
    emit window->sld()->sliderReleased();
    EXPECT_EQ(engine.positions, QList<long>({30000}));

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(tracks::programFlags().BrowserPlayback);
    // GE, because closing may stop playback more than once.
    EXPECT_GE(engine.stops, 1);
    // Closing also sets the browser's slider back to 0.
    EXPECT_EQ(window->sld()->value(), 0);
    emit engine.position(777);
    emit engine.Time(9);
    EXPECT_EQ(mainSlider.value(), 777);
    EXPECT_EQ(mainLabel.text(), "0:00:09");
    EXPECT_EQ(window->sld()->value(), 0);

    QList<platform::MessageRequest> asked;
    platform::ScopedMessageScript script([&](const platform::MessageRequest& request) {
        asked << request;
        return platform::MessageAnswer::Ok;
    });
    window->grid()->selectRow(rowOf(*window, "sub"));
    window->PlayClick();
    ASSERT_EQ(asked.size(), 1);
    // A folder cannot be played. The message ends in 15 spaces, and nothing more is loaded.
    EXPECT_EQ(asked[0].text, "Please select a legal file." + QString(15, ' '));
    EXPECT_EQ(asked[0].icon, platform::MessageIcon::Information);
    EXPECT_FALSE(tracks::programFlags().BrowserPlayback);
    EXPECT_EQ(engine.loaded.size(), 1);
}

TEST_F(BrowserWindow, DisplaySettingsLastAndClosingOnlyHides) {
    {
        const auto window = open();
        EXPECT_FALSE(window->navigationButton(5)->isChecked());
        EXPECT_FALSE(window->navigationButton(6)->isChecked());
        // Buttons 5 and 6 are toggles. Their states are in the "Display" key as "1" by the time
        // the first window is gone.
        window->navigationButton(5)->trigger();
        settle(*window);
        window->navigationButton(6)->trigger();
        settle(*window);
    }
    settings::RegistryRoutines display;
    display.KeyRoot = settings::browserKeyRoot();
    display.Subkey = QStringLiteral("Display");
    EXPECT_EQ(display.GetRegistryValue("FastMode").toString(), "1");
    EXPECT_EQ(display.GetRegistryValue("FastNav").toString(), "1");

    const auto window = open();
    EXPECT_TRUE(window->navigationButton(5)->isChecked());
    EXPECT_TRUE(window->navigationButton(6)->isChecked());
    window->show();
    EXPECT_TRUE(window->favourites()->isVisible());
    // Resized below its minimum, so the width check shows that the minimum holds.
    window->resize(200, 300);
    QApplication::processEvents();
    EXPECT_GE(window->width(), 534) << "8000 twips at least";

    const QString dir = folder("kept");
    window->ListFolder(dir, true);
    settle(*window);
    // Without the Closing flag, close only hides the window, and the listed folder survives the
    // next show.
    window->close();
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_EQ(window->cboDrv()->currentText(), dir) << "the same folder after closing";

    tracks::programFlags().Closing = true;
    // close returns true once the program is closing.
    EXPECT_TRUE(window->close()) << "the program's end lets it close";
}

TEST_F(BrowserWindow, DoubleClickOpensAFolderAndAddsAFile) {
    const QString dir = folder("double");
    ASSERT_TRUE(makeMp3(dir + "inner/a.mp3", 1));
    const auto window = open();
    window->ListFolder(dir, true);
    settle(*window);
    // A double click on a folder row lists that folder.
    window->GridDoubleClick(rowOf(*window, "inner"));
    settle(*window);
    EXPECT_EQ(window->cboDrv()->currentText(), dir + "inner/");
    ASSERT_EQ(names(*window), QStringList({"a.mp3"}));
    window->grid()->selectRow(0);
    // A double click on a file row adds it to the tracks.
    window->GridDoubleClick(0);
    settle(*window);
    ASSERT_EQ(model.Rows(), 1);
    EXPECT_EQ(model.CellText(1, tracks::TrackColumn::Location), dir + "inner/a.mp3");
}

// Folders come first in every sort of every column, in both directions.
TEST_F(BrowserWindow, FoldersComeFirstInEverySort) {
    const QString dir = folder("mixed");
    ASSERT_TRUE(makeMp3(dir + "b long.mp3", 3));
    ASSERT_TRUE(makeMp3(dir + "a short.mp3", 1));
    QDir().mkpath(dir + "zz folder");
    QDir().mkpath(dir + "Aa folder");
    const auto window = open();
    window->ListFolder(dir, true);
    settle(*window);
    ASSERT_FALSE(window->busy());
    // Two clicks on each of the name, time and size columns cover both directions.
    for (int column = 0; column < 3; ++column) {
        for (int click = 0; click < 2; ++click) {
            window->grid()->horizontalHeader()->sectionClicked(column);
            const QStringList shown = names(*window);
            ASSERT_EQ(shown.size(), 4);
            EXPECT_TRUE(shown.at(0).endsWith("folder") && shown.at(1).endsWith("folder"))
                << "column " << column << " click " << click << ": "
                << shown.join(", ").toStdString();
        }
    }
    // Within each group the column still decides: names descending. (A name
    // clicked after another column only breaks that column's ties, so a
    // fresh listing.)
    const auto fresh = open();
    fresh->ListFolder(dir, true);
    settle(*fresh);
    fresh->grid()->horizontalHeader()->sectionClicked(0);
    // If the first click sorted ascending, the third name is not "b long.mp3", and a second click
    // turns the sort to descending.
    if (names(*fresh).at(2) != "b long.mp3") {
        fresh->grid()->horizontalHeader()->sectionClicked(0);
    }
    EXPECT_EQ(names(*fresh), QStringList({"zz folder", "Aa folder", "b long.mp3", "a short.mp3"}));
}

// Return reaches the path box through the combo box under real input, and a
// folder that is in no history lists as well; one that is not there says so.
TEST_F(BrowserWindow, ReturnInThePathBoxListsATypedFolderThatIsInNoHistory) {
    const QString first = folder("first");
    const QString typed = folder("never listed");
    ASSERT_TRUE(makeMp3(typed + "new.mp3", 1));
    const auto window = open();
    window->ListFolder(first, true);
    settle(*window);
    window->show();
    // The window is made active and the combo box focused, so the typed keys follow the real input
    // route into the path box.
    QApplication::setActiveWindow(window.get());
    window->cboDrv()->setFocus();
    window->cboDrv()->lineEdit()->selectAll();
    // The text is typed into the combo box, not its line edit, replacing the selection.
    QTest::keyClicks(window->cboDrv(), typed);
    ASSERT_EQ(window->cboDrv()->currentText(), typed);
    QTest::keyClick(window->cboDrv(), Qt::Key_Return);
    settle(*window);
    EXPECT_EQ(names(*window), QStringList{"new.mp3"});
    EXPECT_EQ(window->history().entries().last(), typed);

    const QString missing = home.root() + "/nowhere";
    window->cboDrv()->lineEdit()->selectAll();
    QTest::keyClicks(window->cboDrv(), missing);
    QTest::keyClick(window->cboDrv(), Qt::Key_Return);
    settle(*window);
    // A missing folder keeps the current listing and reports NoFolderText in the status instead.
    EXPECT_EQ(names(*window), QStringList{"new.mp3"});
    EXPECT_EQ(window->statusText()->text(), frmDirectories::NoFolderText(missing));
}

// A folder chosen and added brings its audio files in name order; a folder
// without any says so instead of doing nothing.
TEST_F(BrowserWindow, AFolderChosenForAddAddsItsAudioFiles) {
    const QString dir = folder("outer");
    ASSERT_TRUE(makeMp3(dir + "Album/b.mp3", 1));
    ASSERT_TRUE(makeMp3(dir + "Album/A.mp3", 1));
    writeFile(dir + "Album/cover.txt", "not audio");
    QDir().mkpath(dir + "Album/Deeper");
    QDir().mkpath(dir + "Empty");
    // On, so each Add hides the window without asking to reopen it.
    settings::ProgramOptions.CloseAddWindowAfterAddingFiles = true;
    const auto window = open();
    window->ListFolder(dir, true);
    settle(*window);
    QList<platform::MessageRequest> asked;
    platform::ScopedMessageScript script([&](const platform::MessageRequest& request) {
        asked << request;
        return platform::MessageAnswer::Ok;
    });
    window->grid()->selectRow(rowOf(*window, "Empty"));
    // A folder with no audio files adds nothing and shows a single NoAudioFilesText box.
    window->cmdAdd_Click();
    EXPECT_EQ(model.Rows(), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).text, frmDirectories::NoAudioFilesText(dir + "Empty"));

    window->grid()->selectRow(rowOf(*window, "Album"));
    window->cmdAdd_Click();
    ASSERT_EQ(model.Rows(), 2);
    EXPECT_EQ(model.CellText(1, tracks::TrackColumn::Location), dir + "Album/A.mp3");
    // Only the folder's own audio files are added, in name order: cover.txt and the Deeper
    // subfolder are skipped.
    EXPECT_EQ(model.CellText(2, tracks::TrackColumn::Location), dir + "Album/b.mp3");
}
