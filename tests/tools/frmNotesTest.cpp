// The notes window and its file: the first opening, the round trip, the
// file's line ends, the save shortly after typing, and the notes surviving a
// SIGKILL after that save and a SIGTERM before it (in a separate process).
#include "TestEnvironment.h"

#include "platform/MessageBoxes.h"
#include "tools/NotesFile.h"
#include "tools/frmNotes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

using vantrel::tools::frmNotes;

namespace {

class NotesTest : public ::testing::Test {
protected:
    QString notesPath() const { return home.home() + QStringLiteral("/Notes"); }

    static QPlainTextEdit* box(frmNotes& notes) {
        return notes.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    }

    vantrel::test::ScopedProgramHome home;
};

// Opening the window without showing it is enough to create the file. It is created with zero
// bytes, unlike a save of empty text, which writes "\r\n" (see the next tests). The assert first
// makes sure no earlier file exists under the home.
TEST_F(NotesTest, TheFirstOpeningCreatesAnEmptyFileAndShowsAnEmptyBox) {
    ASSERT_FALSE(QFileInfo::exists(notesPath()));
    frmNotes notes;
    EXPECT_EQ(notes.windowTitle(), QStringLiteral("Notes"));
    // box() gives nullptr when no child named "Text1" exists, so this assert guards every
    // dereference after it.
    ASSERT_NE(box(notes), nullptr);
    EXPECT_TRUE(box(notes)->toPlainText().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(notesPath()));
    EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray());
}

// The inner block destroys the window, so whatever closing and destruction write is on disk before
// the bytes are read. The Return key puts one "\n" into the box. The file holds it as CR-LF and
// gains one more CR-LF as the final line end. Reading drops that final end, so the reopened box
// shows no trailing newline.
TEST_F(NotesTest, TwoTypedLinesComeBackExactly) {
    {
        frmNotes notes;
        notes.show();
        QTest::keyClicks(box(notes), QStringLiteral("first line"));
        QTest::keyClick(box(notes), Qt::Key_Return);
        QTest::keyClicks(box(notes), QStringLiteral("second"));
        notes.close();
    }
    EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray("first line\r\nsecond\r\n"));
    frmNotes again;
    EXPECT_EQ(box(again)->toPlainText(), QStringLiteral("first line\nsecond"));
}

// Worked cases: "\r\n" reads as an empty box, but "\r\n\r\n" reads as a single "\n", so only one
// final line end is dropped. Bare LF ends read like CR-LF. The lone byte E9, which is not valid
// UTF-8, falls back to Latin-1 and shows as é.
TEST_F(NotesTest, FilesAreReadAsTheBoxShowsThem) {
    struct Case {
        const char* name;
        QByteArray file;
        QString box;
    };
    const Case cases[] = {
        {"one empty line", "\r\n", ""},
        {"empty", "", ""},
        {"one line without end", "abc", "abc"},
        {"two characters and an end", "ab\r\n", "ab"},
        {"LF ends", "one\ntwo\n", "one\ntwo"},
        {"an empty line inside", "one\r\n\r\nthree\r\n", "one\n\nthree"},
        {"two empty lines", "\r\n\r\n", "\n"},
        {"UTF-8", "S\xC3\xA9verine \xE2\x80\x93 ok\r\n",
         QString::fromUtf8("S\xC3\xA9verine \xE2\x80\x93 ok")},
        {"not UTF-8: Latin-1", "caf\xE9\r\n", QString::fromUtf8("caf\xC3\xA9")},
    };
    // Each case rewrites the file and opens a fresh window, so no case depends on the one before.
    // SCOPED_TRACE names the failing case in the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantrel::test::writeFile(notesPath(), c.file);
        frmNotes notes;
        EXPECT_EQ(box(notes)->toPlainText(), c.box);
    }
}

// Other editors leave carriage returns that are no part of a CR-LF; the box
// breaks the line at each. A save of what was read must write the note the
// box showed, not lose or move a line break.
TEST_F(NotesTest, StrayCarriageReturnsAreReadAsTheBoxShowsThemAndSavedBackTheSame) {
    struct Case {
        const char* name;
        QByteArray file;
        QString box;
    };
    // As traced here, a CR directly followed by CR-LF counts as one break: "a\r\r\nb" gives
    // "a\nb". In "first\n\r\r\n\r\nlast", the parts "\n", "\r\r\n" and "\r\n" are three breaks,
    // which gives "first\n\n\nlast".
    const Case cases[] = {
        {"CR inside a line", "a\rb\r\n", "a\nb"},
        {"CR before a CR-LF", "a\r\r\nb\r\n", "a\nb"},
        {"a line of one CR", "first\n\r\r\n\r\nlast", "first\n\n\nlast"},
        {"old Mac line ends", "one\rtwo\r", "one\ntwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantrel::test::writeFile(notesPath(), c.file);
        // The reader is checked directly, and then the window must show exactly what the reader
        // returned.
        const QString read = vantrel::tools::ReadNotesFile(notesPath());
        EXPECT_EQ(read, c.box);
        {
            frmNotes notes;
            EXPECT_EQ(box(notes)->toPlainText(), read);
        }
        // Writing the read text and reading it again must give the same text, so the stray CRs,
        // once turned into plain breaks, stay plain breaks.
        ASSERT_TRUE(vantrel::tools::WriteNotesFile(notesPath(), read));
        EXPECT_EQ(vantrel::tools::ReadNotesFile(notesPath()), read);
    }
}

TEST_F(NotesTest, WhatTheBoxHoldsIsWrittenWithCrLfAndOneFinalLineEnd) {
    // Empty text still gets one CR-LF. In "a\n\nb" each "\n" becomes CR-LF and one more CR-LF ends
    // the file. "é\n" gives the UTF-8 bytes C3 A9, then the break, then the final end: six bytes.
    EXPECT_EQ(vantrel::tools::NotesFileContents(QString()), QByteArray("\r\n"));
    EXPECT_EQ(vantrel::tools::NotesFileContents(QStringLiteral("a\n\nb")),
              QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(vantrel::tools::NotesFileContents(QString::fromUtf8("\xC3\xA9\n")),
              QByteArray("\xC3\xA9\r\n\r\n"));
    // Whatever is written reads back as it was.
    for (const QString& text : {QStringLiteral("x"), QStringLiteral("a\n\nb"),
                                QStringLiteral("trailing\n"), QStringLiteral("\n\n")}) {
        // "trailing\n" and "\n\n" come back intact because a written file always carries one extra
        // final end, and reading removes exactly that one.
        ASSERT_TRUE(vantrel::tools::WriteNotesFile(notesPath(), text));
        EXPECT_EQ(vantrel::tools::ReadNotesFile(notesPath()), text);
    }
}

// A 100 ms delay is set before showing. The four keys arrive faster than that, so a single
// notesSaved emission shows the wait restarts with each key. The signal's first argument is true
// on success, and saving leaves the window open.
TEST_F(NotesTest, TypingIsSavedShortlyAfterItStopsWithoutClosing) {
    frmNotes notes;
    notes.SetSaveDelay(100);
    notes.show();
    QSignalSpy saved(&notes, &frmNotes::notesSaved);
    QTest::keyClicks(box(notes), QStringLiteral("kept"));
    EXPECT_TRUE(notes.HasUnsavedChanges());
    // Waits up to 10 s for the first emission; the count is read right after it.
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_EQ(saved.count(), 1) << "one save after typing stops, not one per key";
    EXPECT_TRUE(saved.first().first().toBool());
    EXPECT_FALSE(notes.HasUnsavedChanges());
    EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray("kept\r\n"));
    EXPECT_TRUE(notes.isVisible());
}

// A delay of 600000 ms keeps the timed save from firing during the test, so the file can only have
// been written when the window was destroyed.
TEST_F(NotesTest, DestroyingTheWindowWithUnsavedTextSavesIt) {
    {
        frmNotes notes;
        notes.SetSaveDelay(600000);
        notes.show();
        QTest::keyClicks(box(notes), QStringLiteral("late"));
    }
    EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray("late\r\n"));
}

// Ctrl+End puts the cursor after "old", so " new" is appended and the box reads "old new".
TEST_F(NotesTest, AFailedSaveKeepsTheOldFileAndTheText) {
    vantrel::test::writeFile(notesPath(), "old\r\n");
    frmNotes notes;
    notes.show();
    QTest::keyClick(box(notes), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box(notes), QStringLiteral(" new"));
    // The program home becomes unusable as a folder for the new file.
    const QString moved = home.root() + QStringLiteral("/moved");
    ASSERT_TRUE(QDir().rename(home.home(), moved));
    vantrel::test::writeFile(home.root() + QStringLiteral("/placeholder"), "x");
    ASSERT_TRUE(QFile::rename(home.root() + QStringLiteral("/placeholder"), home.home()));
    // The failed save reports false and keeps the text marked unsaved. The old file, now reached
    // through the moved folder, still holds its old bytes, so the failed attempt did not truncate
    // it.
    EXPECT_FALSE(notes.SaveNotes());
    EXPECT_TRUE(notes.HasUnsavedChanges());
    EXPECT_EQ(vantrel::test::readFile(moved + QStringLiteral("/Notes")), QByteArray("old\r\n"));
    EXPECT_EQ(box(notes)->toPlainText(), QStringLiteral("old new"));
    // Back in place, the next save succeeds.
    ASSERT_TRUE(QFile::remove(home.home()));
    ASSERT_TRUE(QDir().rename(moved, home.home()));
    EXPECT_TRUE(notes.SaveNotes());
    EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray("old new\r\n"));
}

// Closing with typed text the file cannot take asks, and No keeps the window
// and the text; Yes lets it go. The home is made unusable as a folder, so
// the save really fails.
TEST_F(NotesTest, ClosingWithTextThatCannotBeSavedAsksAndNoKeepsTheWindow) {
    vantrel::test::writeFile(notesPath(), "old\r\n");
    frmNotes notes;
    notes.SetSaveDelay(600000);
    notes.show();
    QTest::keyClick(box(notes), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box(notes), QStringLiteral(" new"));
    const QString moved = home.root() + QStringLiteral("/moved");
    ASSERT_TRUE(QDir().rename(home.home(), moved));
    vantrel::test::writeFile(home.home(), "x");
    // Every message box is recorded and answered from `answer`. The lambda reads it by reference
    // when asked, so setting it to Yes later changes the next answer.
    QList<vantrel::platform::MessageRequest> asked;
    auto answer = vantrel::platform::MessageAnswer::No;
    vantrel::platform::ScopedMessageScript script(
        [&](const vantrel::platform::MessageRequest& request) {
            asked << request;
            return answer;
        });
    // With No, close() refuses: the window stays visible and the typed text is kept. Exactly one
    // question is asked: a Warning with Yes and No, naming the notes path and then, after ": ",
    // the reason.
    EXPECT_FALSE(notes.close());
    EXPECT_TRUE(notes.isVisible());
    EXPECT_EQ(box(notes)->toPlainText(), QStringLiteral("old new"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).text.startsWith(QStringLiteral("The notes could not be saved in ") +
                                            notesPath() + QStringLiteral(": ")))
        << asked.at(0).text.toStdString();
    EXPECT_EQ(asked.at(0).icon, vantrel::platform::MessageIcon::Warning);
    EXPECT_EQ(asked.at(0).buttons, vantrel::platform::MessageButtons::YesNo);

    answer = vantrel::platform::MessageAnswer::Yes;
    // A second close asks again, and Yes lets the window go. The old file under the moved folder
    // is unchanged, so Yes gives up the text and does not save it.
    EXPECT_TRUE(notes.close());
    EXPECT_FALSE(notes.isVisible());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(vantrel::test::readFile(moved + QStringLiteral("/Notes")), QByteArray("old\r\n"));
    // Puts the home folder back as it was before the test ends.
    ASSERT_TRUE(QFile::remove(home.home()));
    ASSERT_TRUE(QDir().rename(moved, home.home()));
}

// A notes file the window cannot read (here: no read permission, for a user
// that is not root) is never written over with the box, which never showed
// it: not on closing untouched, not after typing. Runs itself again as an
// ordinary user in a user namespace, as root reads every file.
TEST_F(NotesTest, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    // Child branch, taken in the re-run that has this variable set. It points VANTREL_HOME at the
    // locked home. The probe must fail to open the file, otherwise nothing here would show that an
    // unreadable file is left alone.
    if (const QString locked = qEnvironmentVariable("VANTREL_UNREADABLE_NOTES");
        !locked.isEmpty()) {
        qputenv("VANTREL_HOME", locked.toUtf8());
        QFile probe(locked + QStringLiteral("/Notes"));
        ASSERT_FALSE(probe.open(QIODevice::ReadOnly)) << "the file must really be unreadable";
        {
            // The first window is opened and closed untouched and shows an empty box.
            frmNotes notes;
            notes.show();
            EXPECT_EQ(box(notes)->toPlainText(), QString());
            notes.close();
        }
        frmNotes notes;
        notes.show();
        QTest::keyClicks(box(notes), QStringLiteral("typed"));
        // After typing, saving must fail rather than replace the unread file, and the text stays
        // unsaved.
        EXPECT_FALSE(notes.SaveNotes());
        EXPECT_TRUE(notes.HasUnsavedChanges());
        // Closing says the text cannot be kept; the answer lets it go.
        int asked = 0;
        // Closing must ask once. Answering Yes lets the window go so this run can finish.
        vantrel::platform::ScopedMessageScript script(
            [&](const vantrel::platform::MessageRequest&) {
                ++asked;
                return vantrel::platform::MessageAnswer::Yes;
            });
        notes.close();
        EXPECT_EQ(asked, 1);
        // Returns so the child never reaches the parent branch and never starts another run.
        return;
    }
    // Parent branch. A trial `unshare` running `true` must exit 0 under the uid and gid 1000
    // mapping; otherwise VANTREL_REQUIRE is given the message.
    const QStringList asUser{"--map-user=1000", "--map-group=1000"};
    VANTREL_REQUIRE(vantrel::test::runProgram("unshare", asUser + QStringList{"true"}) == 0,
                    "no user namespaces here (unshare --map-user=1000)");
    vantrel::test::writeFile(notesPath(), "precious\r\n");
    // An empty permission set: nobody may read or write the file.
    ASSERT_TRUE(QFile::setPermissions(notesPath(), QFileDevice::Permissions()));
    // Set in this process so the re-run of this same test, selected by the gtest filter, takes the
    // child branch.
    qputenv("VANTREL_UNREADABLE_NOTES", home.home().toUtf8());
    QByteArray out;
    const int code = vantrel::test::runProgram(
        "unshare",
        asUser + QStringList{QCoreApplication::applicationFilePath(),
                             "--gtest_filter=NotesTest.AFileThatCouldNotBeReadIsNeverWrittenOver"},
        &out);
    // The variable is cleared and owner read and write restored before the checks, so readFile can
    // read the file.
    qunsetenv("VANTREL_UNREADABLE_NOTES");
    QFile::setPermissions(notesPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(code, 0) << out.toStdString();
    // Besides exit code 0, gtest's passed line must appear, so a run that matched no test cannot
    // count as passing.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    // The locked file still holds exactly its original bytes.
    EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray("precious\r\n"));
}

// A separate process holding the notes window, ended from outside.
class NotesProcessTest : public NotesTest {
protected:
    // Starts the VANTREL_NOTES_PROCESS program on the offscreen platform, with VANTREL_HOME and
    // XDG_CONFIG_HOME inside the fixture's home, so it uses the same Notes file the test reads.
    // The process is returned even if start failed, because EXPECT_TRUE only records the failure.
    std::unique_ptr<QProcess> start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VANTREL_HOME"), home.home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.configHome());
        process->setProcessEnvironment(env);
        process->setProgram(QStringLiteral(VANTREL_NOTES_PROCESS));
        process->setArguments(arguments);
        process->start();
        EXPECT_TRUE(process->waitForStarted(30000));
        return process;
    }

    // Polls stdout every 50 ms, for up to 60 s, for "typed\n". peek() leaves the bytes unread, so
    // each check looks again at the first 64 bytes collected since start.
    static bool waitForTyped(QProcess& process) {
        return QTest::qWaitFor(
            [&process] {
                process.waitForReadyRead(50);
                return process.peek(64).contains("typed\n");
            },
            60000);
    }

    // Hidden and system files are listed too, so any file left beside Notes by a save would show.
    QStringList folderEntries() const {
        return QDir(home.home()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// The arguments are the lines the process types, with its default save delay. The test waits until
// the file holds the expected bytes and only then sends SIGKILL. The file must then be unchanged
// and be the only entry in the folder.
TEST_F(NotesProcessTest, NotesTypedAreOnDiskAfterTheSaveDelayEvenWhenKilled) {
    auto process = start({QStringLiteral("two lines"), QStringLiteral("of notes")});
    ASSERT_TRUE(waitForTyped(*process));
    const QByteArray expected("two lines\r\nof notes\r\n");
    // The save comes on its own a couple of seconds after typing stopped.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return vantrel::test::readFile(notesPath()) == expected; }, 30000));
    ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(vantrel::test::readFile(notesPath()), expected);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Notes")});
}

TEST_F(NotesProcessTest, ATerminationRequestSavesTheNotesAndEndsTheProgram) {
    // The file is removed at the start of each pass so each signal starts from no file.
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QFile::remove(notesPath());
        // No save of its own before the request arrives.
        auto process = start({QStringLiteral("--save-delay"), QStringLiteral("600000"),
                              QStringLiteral("asked to end")});
        ASSERT_TRUE(waitForTyped(*process));
        // Empty bytes: the window's opening created the file, and nothing was saved before the
        // signal.
        EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray());
        ::kill(static_cast<pid_t>(process->processId()), signalNumber);
        ASSERT_TRUE(process->waitForFinished(30000)) << "the program did not end";
        // A normal exit with code 0 shows the signal was handled by the program rather than ending
        // it outright.
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_EQ(vantrel::test::readFile(notesPath()), QByteArray("asked to end\r\n"));
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Notes")});
    }
}

} // namespace
