// The main window's Print List and Notes commands, the program running on
// while the notes window is open, and the real program ending the orderly
// way on SIGTERM.
#include "TestEnvironment.h"

#include "app/frmMain.h"
#include "platform/FileDialogs.h"
#include "platform/ShellOpen.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "tools/frmNotes.h"
#include "tools/frmPrintListToFile.h"
#include "tracks/ProgramState.h"
#include "tracks/Translation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <sys/stat.h>

using namespace vantrel::app;
using namespace vantrel::tracks;

namespace {

class ReportsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Options, flags and the translation table are process-wide, so each test resets them
        // here; otherwise state left by one test would leak into the next.
        TranslationTable().fill(QString(), kTranslationSlots);
        programFlags() = ProgramFlags{};
        vantrel::settings::ProgramOptions = vantrel::settings::Options{};
        vantrel::settings::ensureApplicationKeys();
    }

    // Adds rows t1.mp3 … tN.mp3, each 0:02:00, 1.00 MB and 120 percent; for count 2 the grid ends
    // with t1.mp3 and t2.mp3. TotalTracksTimes runs once, after every row is in place.
    static void addTracks(frmMain& window, int count) {
        for (int i = 1; i <= count; ++i) {
            const int row = window.Tracks().AddRow();
            window.Tracks().SetCell(row, TrackColumn::FileName, QStringLiteral("t%1.mp3").arg(i));
            window.Tracks().SetCell(row, TrackColumn::TimeLength, QStringLiteral("0:02:00"));
            window.Tracks().SetCell(row, TrackColumn::Size, QStringLiteral("1.00 MB"));
            window.Tracks().SetCell(row, TrackColumn::COL_PERCENT, 120);
        }
        window.Tracks().TotalTracksTimes();
    }

    // Scans every top-level widget and keeps those that cast to frmNotes, so the tests can count
    // notes windows without holding a pointer from the command.
    static QList<vantrel::tools::frmNotes*> notesWindows() {
        QList<vantrel::tools::frmNotes*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* notes = qobject_cast<vantrel::tools::frmNotes*>(widget)) {
                found.append(notes);
            }
        }
        return found;
    }

    // Each test gets its own scratch home; its paths (home, root, configHome, scratch folders)
    // feed the files and environment below.
    vantrel::test::ScopedProgramHome home;
};

TEST_F(ReportsCommandsTest, PrintListOpensOnlyOverAFilledListAndPrintsWhatTheWindowShows) {
    frmMain window;
    window.show();
    // Both the button and the menu item are enabled over an empty list, so refusing to open has to
    // happen inside the command itself.
    ASSERT_TRUE(window.GridButton(10)->isEnabled());
    ASSERT_TRUE(window.MenuItem(QStringLiteral("mnuToolsPrinter"))->isEnabled());
    // The command opens its window modally, inside the click: had it opened,
    // the watcher would have seen it before the trigger returned.
    bool openedOverEmpty = false;
    {
        // Polls every 20 ms for a modal widget and closes any it finds, so a wrongly opened dialog
        // cannot block trigger() forever. The block ends the watcher before the scripted dialog
        // further down appears.
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                openedOverEmpty = true;
                modal->close();
            }
        });
        watcher.start();
        window.Action(vantrel::app::MainCommand::Print)->trigger();
    }
    EXPECT_FALSE(openedOverEmpty);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    addTracks(window, 2);
    // The volume ID is expected both as the dialog's default file name and as the report's Disk
    // Name line.
    window.SetVolumeID(QStringLiteral("SUMMER"));
    const QString folder = home.scratch(QStringLiteral("printed"));
    // The scripted folder answer lets cmdSelectPath pick the scratch folder without showing a real
    // folder dialog.
    vantrel::platform::ScopedFolderScript picker(
        [&folder](const vantrel::platform::FolderRequest&) { return folder; });
    QStringList opened;
    // Records every shell-open target and reports success, so the test can check that printing
    // opened nothing.
    vantrel::platform::ScopedShellOpenHook hook([&opened](const QString& target) {
        opened << target;
        return true;
    });
    QString fileName;
    bool modal = false;
    // Reads the file name before changing anything, then chooses a plain-text file (HTML off),
    // picks the folder, prints and exits, all while the dialog's own modal loop is running.
    vantrel::test::whenModal([&](QWidget* dialog) {
        modal = dialog->isModal() && qobject_cast<vantrel::tools::frmPrintListToFile*>(dialog);
        fileName = dialog->findChild<QLineEdit*>(QStringLiteral("txtFileName"))->text();
        dialog->findChild<QCheckBox*>(QStringLiteral("chkPrintToFile"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkPrintToHTML"))->setChecked(false);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdSelectPath")),
                          Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdPrint")),
                          Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdExit")),
                          Qt::LeftButton);
    });
    window.MenuItem(QStringLiteral("mnuToolsPrinter"))->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(fileName, QStringLiteral("SUMMER"));
    // The output name is the txtFileName value plus .txt because HTML output was turned off.
    const QByteArray text = vantrel::test::readFile(folder + QStringLiteral("/SUMMER.txt"));
    // The header lines end in CRLF, and the total time has to match the text of status panel 2
    // exactly.
    EXPECT_TRUE(text.startsWith("Disk Name:SUMMER\r\nTracks:2\r\nTotal Time:" +
                                window.StatusPanelText(2).toUtf8() + "\r\n\r\n"))
        << text.toStdString();
    // Row 2 is numbered "2)" with the file name padded to a fixed column.
    EXPECT_TRUE(text.contains("2)         t2.mp3"));
    EXPECT_TRUE(opened.isEmpty()) << "the editor box is off by default";
}

TEST_F(ReportsCommandsTest, NotesOpenOnceFromTheToolbarAndTheMenu) {
    frmMain window;
    window.show();
    ASSERT_TRUE(window.GridButton(8)->isEnabled());
    // The toolbar action opens the window first; the menu item afterwards must bring back the same
    // window, which is why the list is compared with that one pointer.
    window.Action(vantrel::app::MainCommand::Notes)->trigger();
    ASSERT_EQ(notesWindows().size(), 1);
    vantrel::tools::frmNotes* notes = notesWindows().first();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_FALSE(notes->isModal());
    window.MenuItem(QStringLiteral("mnuToolsNotes"))->trigger();
    EXPECT_EQ(notesWindows(), QList<vantrel::tools::frmNotes*>{notes});
    notes->close();
    // Running deferred deletes makes a deleteLater from close take effect, so an empty list shows
    // the window was destroyed and not only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notesWindows().isEmpty()) << "a closed notes window is unloaded";
    EXPECT_TRUE(QFileInfo::exists(home.home() + QStringLiteral("/Notes")));
}

TEST_F(ReportsCommandsTest, TheProgramRunsUntilTheNotesWindowClosesToo) {
    // The main window is heap-held and the notes window is held by a QPointer, so both can close
    // inside the event loop without leaving dangling references.
    auto window = std::make_unique<frmMain>();
    window->show();
    window->MenuItem(QStringLiteral("mnuToolsNotes"))->trigger();
    ASSERT_EQ(notesWindows().size(), 1);
    QPointer<vantrel::tools::frmNotes> notes = notesWindows().first();

    bool runningAfterMainClosed = false;
    bool timedOut = false;
    // A zero delay closes the main window as soon as exec() starts the loop.
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    // The notes window is the context object, so this callback is dropped if that window is
    // already gone. It checks that shutdown has begun while notes is still shown, types the text
    // and then closes the last window.
    QTimer::singleShot(500, notes, [&] {
        runningAfterMainClosed = programFlags().Closing && notes && notes->isVisible();
        QTest::keyClicks(notes->findChild<QPlainTextEdit*>(QStringLiteral("Text1")),
                         QStringLiteral("after the main window"));
        notes->close();
    });
    QTimer safety;
    safety.setSingleShot(true);
    // After 30 s the loop is forced to quit, so a hang turns into a failed test rather than a
    // stuck run.
    QObject::connect(&safety, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    safety.start(30000);
    // The real event loop: it ends on its own once the last window closes.
    QElapsedTimer ran;
    ran.start();
    QApplication::exec();
    safety.stop();
    EXPECT_FALSE(timedOut) << "closing the notes window did not end the program";
    EXPECT_TRUE(runningAfterMainClosed);
    // The 500 ms callback ran before exec() returned; 50 ms of slack allows for timer jitter.
    EXPECT_GE(ran.elapsed(), 450);
    EXPECT_EQ(vantrel::test::readFile(home.home() + QStringLiteral("/Notes")),
              QByteArray("after the main window\r\n"));
}

TEST_F(ReportsCommandsTest, SigtermEndsTheProgramThroughItsShutdown) {
    const QString runtime = home.root() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The runtime directory is limited to its owner, the permission Qt expects of XDG_RUNTIME_DIR.
    chmod(runtime.toLocal8Bit().constData(), 0700);
    // A leftover list is written first; the program's orderly shutdown is expected to remove it.
    vantrel::test::writeFile(home.home() + QStringLiteral("/tracks_tmp"), "/music/a.mp3\r\n");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VANTREL_HOME"), home.home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.configHome());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("VANTREL_EXIT_AFTER_START"), QStringLiteral("600000"));
    env.insert(QStringLiteral("VANTREL_ANSWER_MESSAGES"), QStringLiteral("ok"));
    program.setProcessEnvironment(env);
    // Making stderr the read channel lets waitForReadyRead wake on error output, which is where
    // the start marker shows up.
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(VANTREL_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(60000));
    QByteArray errors;
    // Gathers stderr for up to 90 s until the start marker appears; on failure, everything
    // gathered is printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            program.waitForReadyRead(50);
            errors += program.readAllStandardError();
            return errors.contains("vantrel: started");
        },
        90000))
        << errors.toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The shutdown ran: a clean end leaves no auto-saved list.
    EXPECT_FALSE(QFileInfo::exists(home.home() + QStringLiteral("/tracks_tmp")));
}

} // namespace
