// The track properties window and its table of slots over a real tracks
// list: loading, stepping, applying, renaming, and following its track.
#include "TestEnvironment.h"

#include "platform/MessageBoxes.h"
#include "trackprops/TaskPropWindows.h"
#include "trackprops/frmFileRenameTaskProp.h"
#include "trackprops/frmTaskProp.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using vantrel::trackprops::frmTaskProp;
using vantrel::trackprops::TaskPropWindows;
using vantrel::tracks::TrackColumn;
using vantrel::tracks::TracksModel;

namespace {

// Builds a COL_FORMAT cell from its five fields in the order the window reads them: copy tags,
// VBR, VBR maximum bitrate, quality index and CBR bitrate, each followed by CRLF; format("False",
// "False", "320", "4", "128") gives "False\r\nFalse\r\n320\r\n4\r\n128\r\n".
QString format(const char* copy, const char* vbr, const char* max, const char* quality,
               const char* rate) {
    return QStringList{copy, vbr, max, quality, rate}.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n");
}

// Each test gets a fresh program home with a music folder in it, an empty tracks list and a table
// of property windows over that list.
class TaskPropTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Windows still open are closed while the tracks list still exists, and the posted
        // deferred deletions are then run so nothing scheduled for deletion outlives the fixture.
        windows.CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Appends a row shaped like a loaded track and returns its number, counted from 1. Location
    // and source hold the same path in the music folder, but no file is written there. The Info
    // cell and the decode mark both follow decode.
    int add(const QString& name,
            const QString& formatText = format("False", "False", "320", "4", "128"),
            bool decode = true) {
        const int row = tracks.AddRow();
        const QString path = folder + QLatin1Char('/') + name;
        tracks.SetCell(row, TrackColumn::FileName, name);
        tracks.SetCell(row, TrackColumn::Location, path);
        tracks.SetCell(row, TrackColumn::COL_FILE_AS_SOURCE, path);
        // Info and the decode mark are set together because the tests check both after an Apply.
        tracks.SetCell(row, TrackColumn::Info, decode ? "1" : "0");
        tracks.SetDecodeMark(row, decode ? 1 : 0);
        tracks.SetCell(row, TrackColumn::COL_FORMAT, formatText);
        tracks.SetCell(row, TrackColumn::COL_TAG_ARTIST, "Artist " + name);
        tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, "Title " + name);
        tracks.SetCell(row, TrackColumn::COL_TAG_COMMENT, "Line one\nline two");
        return row;
    }

    frmTaskProp* open(int row) {
        // OpenForSelectedRow works on the selected row, so the row is selected first; it returns
        // null when no slot is free.
        tracks.SetSelectedRow(row);
        return windows.OpenForSelectedRow();
    }

    // A click on the box itself (the middle of a wide check box can lie
    // beyond its text, where a click does nothing).
    static void tick(QCheckBox* box) {
        // x = 6 lands on the indicator at the box's left edge.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    // Brings a page of the window up, as a click on its tab does.
    static void showPage(QWidget* window, int page) {
        window->findChild<QTabWidget*>(QStringLiteral("tabMain"))->setCurrentIndex(page);
    }

    template <typename T> static T* child(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void; a missing child still fails the test and comes back as null.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    vantrel::test::ScopedProgramHome home;
    // Built from home, which is declared just above it; members are initialised in declaration
    // order.
    QString folder = home.scratch(QStringLiteral("music"));
    TracksModel tracks;
    // Declared after tracks, so it is built after the list it watches and destroyed before it.
    TaskPropWindows windows{tracks, nullptr};
};

TEST_F(TaskPropTest, OpensOnePerTrackAndRefusesTheHundredAndSecond) {
    for (int i = 1; i <= TaskPropWindows::kSlots + 1; ++i) {
        add(QStringLiteral("t%1.wav").arg(i));
    }
    for (int row = 1; row <= TaskPropWindows::kSlots; ++row) {
        frmTaskProp* window = open(row);
        ASSERT_NE(window, nullptr) << row;
        // Slots are taken lowest first, so the window for row n sits in slot n - 1.
        EXPECT_EQ(window->l_lMyTaskNumber(), row - 1);
        EXPECT_TRUE(window->isVisible());
    }
    // With every slot taken, Count equals kSlots (101), so row 102 finds no slot and gets null,
    // and the count does not change.
    EXPECT_EQ(windows.Count(), 101);
    EXPECT_EQ(open(102), nullptr);
    EXPECT_EQ(windows.Count(), 101);

    // A track whose window is open brings that window up.
    frmTaskProp* fifth = windows.Window(4);
    EXPECT_EQ(open(5), fifth);
    EXPECT_EQ(windows.Count(), 101);

    // Closing gives the slot back, and the next window takes it.
    QTest::mouseClick(child<QPushButton>(fifth, "cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(windows.Count(), 100);
    EXPECT_FALSE(windows.SlotInUse(4));
    // Row 102 takes the freed slot 4, and the window's title is the row's file name.
    frmTaskProp* last = open(102);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->l_lMyTaskNumber(), 4);
    EXPECT_EQ(last->windowTitle(), QStringLiteral("t102.wav"));
    windows.CloseAll();
    EXPECT_EQ(windows.Count(), 0);
}

TEST_F(TaskPropTest, LoadsTheRowAndStepsKeepingABitrateTheListLacks) {
    // Row 1 turns VBR on with a 256 maximum, quality index 0 (shown as "very high") and CBR 192.
    // Row 2's 100 and 9 match no entry in their lists.
    add("a.wav", format("True", "True", "256", "0", "192"));
    add("b.wav", format("False", "true", "100", "9", "100"), false);
    frmTaskProp* window = open(1);
    ASSERT_NE(window, nullptr);
    auto* cboMP3Bit = child<QComboBox>(window, "cboMP3Bit");
    auto* cboMP3VBRBit = child<QComboBox>(window, "cboMP3VBRBit");
    auto* cboQualityMP3 = child<QComboBox>(window, "cboQualityMP3");
    auto* chkMP3VBR = child<QCheckBox>(window, "chkMP3VBR");
    auto* chkCopy = child<QCheckBox>(window, "chkCopyTagsSourceMP3");
    auto* chkDecode = child<QCheckBox>(window, "chkConvertThisFIle");
    auto* cmdNext = child<QPushButton>(window, "cmdNext");
    auto* cmdPrev = child<QPushButton>(window, "cmdPrev");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.wav"));
    EXPECT_EQ(child<QPlainTextEdit>(window, "lblSource")->toPlainText(), folder + "/a.wav");
    EXPECT_EQ(child<QLineEdit>(window, "txtArtist")->text(), QStringLiteral("Artist a.wav"));
    EXPECT_EQ(child<QLineEdit>(window, "txtSong")->text(), QStringLiteral("Title a.wav"));
    EXPECT_EQ(child<QPlainTextEdit>(window, "txtComment")->toPlainText(),
              QStringLiteral("Line one\nline two"));
    EXPECT_EQ(cboMP3Bit->currentText(), QStringLiteral("192"));
    EXPECT_EQ(cboMP3VBRBit->currentText(), QStringLiteral("256"));
    EXPECT_EQ(cboQualityMP3->currentText(), QStringLiteral("very high"));
    EXPECT_TRUE(chkMP3VBR->isChecked());
    EXPECT_TRUE(chkCopy->isChecked());
    EXPECT_TRUE(chkDecode->isChecked());
    EXPECT_TRUE(cmdNext->isEnabled());
    EXPECT_FALSE(cmdPrev->isEnabled());

    // ">>": what row 2 cannot say (bitrates outside the list, quality 9)
    // stays as row 1 showed it; "true" in lower case is not VBR.
    QTest::mouseClick(cmdNext, Qt::LeftButton);
    // Stepping moves the window to the next row and also selects that row in the list.
    EXPECT_EQ(window->l_lGridRowNum(), 2);
    EXPECT_EQ(tracks.SelectedRow(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("b.wav"));
    EXPECT_EQ(cboMP3Bit->currentText(), QStringLiteral("192"));
    EXPECT_EQ(cboMP3VBRBit->currentText(), QStringLiteral("256"));
    EXPECT_EQ(cboQualityMP3->currentIndex(), 0);
    EXPECT_FALSE(chkMP3VBR->isChecked());
    EXPECT_FALSE(chkCopy->isChecked());
    // The copy flag and the Info cell of row 2 were both added as off.
    EXPECT_FALSE(chkDecode->isChecked());
    EXPECT_FALSE(cmdNext->isEnabled());
    EXPECT_TRUE(cmdPrev->isEnabled());

    // Apply then writes the kept bitrate into row 2.
    QTest::mouseClick(child<QPushButton>(window, "cmdApply"), Qt::LeftButton);
    // Apply writes every field from the controls, so row 2 receives 256, 0 and 192, which it never
    // held. Row 1 keeps its own cell.
    EXPECT_EQ(tracks.CellText(2, TrackColumn::COL_FORMAT),
              format("False", "False", "256", "0", "192"));
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_FORMAT),
              format("True", "True", "256", "0", "192"));
}

TEST_F(TaskPropTest, ApplyWritesFormatFlagMarkAndTagsAndCancelWritesNothing) {
    add("a.wav");
    add("b.wav");
    frmTaskProp* window = open(2);
    ASSERT_NE(window, nullptr);
    // Each control is reached on its own page before it is changed, as a user would reach it.
    showPage(window, 1);
    child<QComboBox>(window, "cboMP3Bit")->setCurrentIndex(0);     // 32
    child<QComboBox>(window, "cboMP3VBRBit")->setCurrentIndex(13); // 320
    child<QComboBox>(window, "cboQualityMP3")->setCurrentIndex(7);
    // Ticking flips VBR from add's "False" to "True", and the tick on page 0 turns decoding off.
    tick(child<QCheckBox>(window, "chkMP3VBR"));
    showPage(window, 0);
    tick(child<QCheckBox>(window, "chkConvertThisFIle"));
    showPage(window, 2);
    // Pairs each tag box with the column Apply writes it to. Each box gets "new " plus its own
    // name, so every column can be checked against a distinct value.
    const std::pair<const char*, TrackColumn> boxes[] = {
        {"txtArtist", TrackColumn::COL_TAG_ARTIST}, {"txtSong", TrackColumn::COL_TAG_TITLE},
        {"txtAlbum", TrackColumn::COL_TAG_ALBUM},   {"txtGenre", TrackColumn::COL_TAG_GEN},
        {"txtTrack", TrackColumn::COL_TAG_TRACK},   {"txtYear", TrackColumn::COL_TAG_YEAR}};
    for (const auto& [name, column] : boxes) {
        child<QLineEdit>(window, name)->setText(QStringLiteral("new ") + name);
    }
    child<QPlainTextEdit>(window, "txtComment")->setPlainText("new\ncomment");

    // Cancel of another window over row 1 writes nothing there.
    frmTaskProp* first = open(1);
    showPage(first, 2);
    child<QLineEdit>(first, "txtArtist")->setText("dropped");
    QTest::mouseClick(child<QPushButton>(first, "cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_TAG_ARTIST), QStringLiteral("Artist a.wav"));

    QTest::mouseClick(child<QPushButton>(window, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // The row 1 window was cancelled, and OK applies and closes the row 2 window, so both slots
    // are free again.
    EXPECT_EQ(windows.Count(), 0);
    EXPECT_EQ(tracks.CellText(2, TrackColumn::COL_FORMAT),
              format("False", "True", "320", "7", "32"));
    EXPECT_EQ(tracks.CellText(2, TrackColumn::Info), QStringLiteral("0"));
    EXPECT_EQ(tracks.DecodeMark(2), 0);
    for (const auto& [name, column] : boxes) {
        EXPECT_EQ(tracks.CellText(2, column), QStringLiteral("new ") + name);
    }
    EXPECT_EQ(tracks.CellText(2, TrackColumn::COL_TAG_COMMENT), QStringLiteral("new\ncomment"));
    // Row 1 still holds add's default format.
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_FORMAT),
              format("False", "False", "320", "4", "128"));
}

TEST_F(TaskPropTest, GetFormatAnswersOnlyForMp3) {
    add("a.wav", format("True", "False", "256", "2", "160"));
    frmTaskProp* window = open(1);
    ASSERT_NE(window, nullptr);
    const QString expected = format("True", "False", "256", "2", "160");
    const std::pair<const char*, bool> cases[] = {{"mp3", true},  {"MP3", true}, {"Mp3", true},
                                                  {"wav", false}, {"mp", false}, {"", false}};
    for (const auto& [target, gives] : cases) {
        SCOPED_TRACE(target);
        // GetFormat compares its argument with "mp3" ignoring case: it returns the row's format
        // text for a match and an empty string for anything else, including an empty argument.
        EXPECT_EQ(window->GetFormat(QString::fromLatin1(target)), gives ? expected : QString());
    }
}

TEST_F(TaskPropTest, RenameWritesTheListAtOnceAndKeepsItAfterCancel) {
    const QString oldPath = vantrel::test::writeFile(folder + "/old.wav", "audio");
    const QString taken = vantrel::test::writeFile(folder + "/taken.wav", "other");
    add("old.wav");
    frmTaskProp* window = open(1);
    ASSERT_NE(window, nullptr);

    // A name that exists: the message, the dialog stays, nothing changes.
    QStringList messages;
    // While in scope, every message box is answered Ok and its text is recorded instead of being
    // shown.
    vantrel::platform::ScopedMessageScript script(
        [&](const vantrel::platform::MessageRequest& request) {
            messages.append(request.text);
            return vantrel::platform::MessageAnswer::Ok;
        });
    bool stayedOpen = false;
    // Runs on the next modal dialog, which is the rename dialog opened by cmdRename below.
    vantrel::test::whenModal([&](QWidget* dialog) {
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("txtFileName"));
        EXPECT_EQ(box->text(), QStringLiteral("old.wav"));
        box->setText(QStringLiteral("taken.wav"));
        QTest::keyClick(box, Qt::Key_Return);
        // Visibility is read right after Return with the taken name, to prove the refusal keeps
        // the dialog open.
        stayedOpen = dialog->isVisible();
        box->setText(QStringLiteral("new.wav"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(window, "cmdRename"), Qt::LeftButton);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.size(), 1);
    // The message names the old path, then a blank line and the reason.
    EXPECT_EQ(messages[0], "Can't rename the file " + oldPath + "\n\nFile exists.");
    EXPECT_EQ(vantrel::test::readFile(taken), QByteArray("other"));

    const QString newPath = folder + "/new.wav";
    // The second attempt renames the file on disk at once, but the window's title keeps the old
    // name until the window is closed.
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    EXPECT_EQ(vantrel::test::readFile(newPath), QByteArray("audio"));
    EXPECT_EQ(child<QPlainTextEdit>(window, "lblSource")->toPlainText(), newPath);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("old.wav"));
    QTest::mouseClick(child<QPushButton>(window, "cmdCancel"), Qt::LeftButton);
    // Cancel on the window does not undo the rename, because the rename had already written
    // Location, source and file name into the list.
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), newPath);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_FILE_AS_SOURCE), newPath);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::FileName), QStringLiteral("new.wav"));
}

TEST_F(TaskPropTest, FollowsItsTrackThroughMovesSortsAndRemovals) {
    add("c.wav");
    add("a.wav");
    add("b.wav");
    add("d.wav");
    frmTaskProp* window = open(2); // a.wav
    ASSERT_NE(window, nullptr);
    auto* txtArtist = child<QLineEdit>(window, "txtArtist");
    // Sets the artist and applies, then finds a.wav's current row by name. The check passes only
    // if the new artist landed on that row and the window agrees about where its track is.
    const auto applyArtist = [&](const QString& artist) {
        txtArtist->setText(artist);
        QTest::mouseClick(child<QPushButton>(window, "cmdApply"), Qt::LeftButton);
        const int row = tracks.CheckIfNameExist(QStringLiteral("a.wav"));
        return tracks.CellText(row, TrackColumn::COL_TAG_ARTIST) == artist &&
               row == window->l_lGridRowNum();
    };

    tracks.SetSelectedRow(2);
    // MoveTrack moves the selected row by the given step, here up one.
    tracks.MoveTrack(-1); // a.wav to row 1
    EXPECT_EQ(window->l_lGridRowNum(), 1);
    EXPECT_FALSE(child<QPushButton>(window, "cmdPrev")->isEnabled());
    EXPECT_TRUE(applyArtist("moved"));
    // c.wav, now on a.wav's old row, kept its artist, so Apply followed the track rather than the
    // row number.
    EXPECT_EQ(tracks.CellText(2, TrackColumn::COL_TAG_ARTIST), QStringLiteral("Artist c.wav"));

    tracks.SetSelectedRow(1);
    tracks.MoveTrack(+1); // back to row 2, c.wav up
    EXPECT_EQ(window->l_lGridRowNum(), 2);

    // A descending sort by file name puts a.wav last, at row 4, so ">>" is disabled.
    tracks.sort(static_cast<int>(TrackColumn::FileName), Qt::DescendingOrder); // d c b a
    EXPECT_EQ(window->l_lGridRowNum(), 4);
    EXPECT_FALSE(child<QPushButton>(window, "cmdNext")->isEnabled());
    EXPECT_TRUE(applyArtist("sorted"));

    tracks.RemoveRow(1); // c b a
    // Removing a row above the track shifts it up from 4 to 3.
    EXPECT_EQ(window->l_lGridRowNum(), 3);
    EXPECT_TRUE(applyArtist("after removal"));
    // Opening a.wav again brings this window up.
    EXPECT_EQ(open(3), window);

    // Removing the window's own track closes the window and frees its slot.
    tracks.RemoveRow(3); // its own track
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(windows.Count(), 0);

    // Clearing (or replacing) the list closes every window.
    frmTaskProp* other = open(1);
    ASSERT_NE(other, nullptr);
    // Clear closes every open window, not only the one for the selected row.
    tracks.Clear();
    EXPECT_EQ(windows.Count(), 0);
}

} // namespace
