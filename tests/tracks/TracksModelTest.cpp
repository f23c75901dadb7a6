/*
 * Exercises the track list model: column headers, removing, moving and sorting rows, the panel
 * totals, name lookup, held-back change notices and guarded cell access. Rows are numbered from 1,
 * and a selected row of 0 means none. The fixture empties the translation table and sets slot 230
 * only, so the panel texts come from a known word. add() builds rows whose cells can each be
 * traced back to their track and column.
 */
#include "tracks/TracksModel.h"
#include "TestEnvironment.h"
#include "tracks/Translation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vantrel::tracks;

namespace {

class TracksModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TranslationTable().fill(QString(), kTranslationSlots);
        // TimePanelText takes its unit word from slot 230. A header whose slot stays empty shows
        // the column's own name, as the COL_LEN_BYTES header check below shows.
        TranslationTable()[230] = QStringLiteral("Minutes");
    }

    // Appends a track named `name` with every column filled from it.
    int add(const QString& name, qint64 bytes = 1000, int seconds = 60, int mark = 0) {
        const int row = tracks.AddRow();
        // Filling every column with "name#index" first lets the move test see which row each cell
        // came from. The three cells set next then get real values for the name, the size in bytes
        // and the seconds.
        for (int c = 0; c < kTrackColumnCount; ++c) {
            tracks.SetCell(row, static_cast<TrackColumn>(c),
                           name + QLatin1Char('#') + QString::number(c));
        }
        tracks.SetCell(row, TrackColumn::FileName, name);
        tracks.SetCell(row, TrackColumn::COL_LEN_BYTES, bytes);
        // COL_PERCENT holds the track's length in seconds here, and TotalTracksTimes adds these
        // up.
        tracks.SetCell(row, TrackColumn::COL_PERCENT, seconds);
        tracks.SetDecodeMark(row, mark);
        return row;
    }

    QStringList names() const {
        QStringList out;
        // Rows run from 1 to Rows() inclusive.
        for (int row = 1; row <= tracks.Rows(); ++row) {
            out << tracks.CellText(row, TrackColumn::FileName);
        }
        return out;
    }

    TracksModel tracks;
};

} // namespace

TEST_F(TracksModelTest, HasTheTwentyThreeColumnsWithTheirHeaders) {
    TranslationTable()[101] = QStringLiteral("Source file");
    TranslationTable()[107] = QStringLiteral("Location");
    tracks.SetupColumns();
    EXPECT_EQ(tracks.columnCount(), 23);
    EXPECT_EQ(tracks.headerData(0, Qt::Horizontal).toString(), "Source file");
    EXPECT_EQ(tracks.headerData(5, Qt::Horizontal).toString(), "Location");
    EXPECT_EQ(tracks.headerData(columnIndex(TrackColumn::COL_LEN_BYTES), Qt::Horizontal),
              "COL_LEN_BYTES");
    EXPECT_EQ(columnIndex(TrackColumn::COL_PERCENT), 22);
    EXPECT_TRUE(columnShown(TrackColumn::Location));
    EXPECT_FALSE(columnShown(TrackColumn::Info));
}

TEST_F(TracksModelTest, RemovingRowsTwoAndThreeOfFiveKeepsTheOthersInOrder) {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        add(QString::fromLatin1(name));
    }
    // Row 2 becomes the current row and row 3 is added to the selection, and RemoveSelectedTracks
    // takes out both. The current row keeps its number, 2, which now holds "d". totalsChanged
    // fires once for the whole removal, not once per row.
    tracks.SetSelectedRow(2);
    tracks.SetRowSelected(3, true);
    QSignalSpy totals(&tracks, &TracksModel::totalsChanged);
    tracks.RemoveSelectedTracks();
    EXPECT_EQ(names(), (QStringList{"a", "d", "e"}));
    EXPECT_EQ(tracks.SelectedRow(), 2); // the same row number again
    EXPECT_TRUE(tracks.IsRowSelected(2));
    EXPECT_FALSE(tracks.IsRowSelected(1));
    EXPECT_EQ(totals.count(), 1);
    EXPECT_EQ(tracks.TracksPanelText(), "3 Tracks");
}

TEST_F(TracksModelTest, RemovingTheLastRowsSelectsRowOne) {
    for (const char* name : {"a", "b", "c"}) {
        add(QString::fromLatin1(name));
    }
    tracks.SetSelectedRow(3);
    tracks.SetRowSelected(2, true);
    // The current row number 3 no longer exists once the list has one row, so the selection falls
    // back to row 1.
    tracks.RemoveSelectedTracks();
    EXPECT_EQ(names(), QStringList{"a"});
    EXPECT_EQ(tracks.SelectedRow(), 1);
}

TEST_F(TracksModelTest, RemovingEverythingLeavesZeroTracksAndMinutes) {
    add("a", 1, 600);
    add("b", 1, 600);
    tracks.SetSelectedRow(1);
    tracks.SetRowSelected(2, true);
    tracks.RemoveSelectedTracks();
    // With no rows left, the current row is 0 and both panels read zero, using the plural word.
    EXPECT_EQ(tracks.Rows(), 0);
    EXPECT_EQ(tracks.SelectedRow(), 0);
    EXPECT_EQ(tracks.TracksPanelText(), "0 Tracks");
    EXPECT_EQ(tracks.TimePanelText(), "0 Minutes");
    tracks.RemoveSelectedTracks(); // an empty list only recomputes
    EXPECT_EQ(tracks.Rows(), 0);
}

TEST_F(TracksModelTest, MovingAndBackRestoresEveryColumnAndTheMark) {
    add("a", 10, 1, 1);
    add("b", 20, 2, 0);
    tracks.SetSelectedRow(1);
    // MoveTrack moves the current row one place down (+1) or up (-1). Every column and the decode
    // mark travel with the row, which is why "a"'s column-16 cell is found in row 2.
    tracks.MoveTrack(+1);
    EXPECT_EQ(names(), (QStringList{"b", "a"}));
    EXPECT_EQ(tracks.DecodeMark(2), 1);
    EXPECT_EQ(tracks.CellText(2, TrackColumn::COL_TAG_ARTIST), "a#16");
    tracks.SetSelectedRow(2);
    tracks.MoveTrack(-1);
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    for (int c = 0; c < kTrackColumnCount; ++c) {
        const auto column = static_cast<TrackColumn>(c);
        // Only the three cells that add() overwrites are left out of the text comparison. The size
        // is checked as a number below.
        if (column != TrackColumn::FileName && column != TrackColumn::COL_LEN_BYTES &&
            column != TrackColumn::COL_PERCENT) {
            EXPECT_EQ(tracks.CellText(1, column), "a#" + QString::number(c));
        }
    }
    EXPECT_EQ(tracks.Cell(1, TrackColumn::COL_LEN_BYTES).toLongLong(), 10);
    EXPECT_EQ(tracks.DecodeMark(1), 1);
    EXPECT_EQ(tracks.DecodeMark(2), 0);
}

TEST_F(TracksModelTest, MovingPastEitherEndDoesNothing) {
    add("a");
    add("b");
    tracks.SetSelectedRow(1);
    // Moving row 1 up, moving the last row down, or moving with row 0 selected each leave the
    // order as it was.
    tracks.MoveTrack(-1);
    tracks.SetSelectedRow(2);
    tracks.MoveTrack(+1);
    tracks.SetSelectedRow(0);
    tracks.MoveTrack(+1);
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
}

TEST_F(TracksModelTest, TotalsAreRoundedToTheNearestMinuteAndOneIsSingular) {
    // TotalTracksTimes returns the sum in seconds and refreshes the panel texts, hence the calls
    // whose result is ignored. The minutes are rounded to the nearest whole minute: 29 s gives 0,
    // 89 s (1:29) gives 1, and 355 s (5:55) gives 6. One minute and one track take the singular
    // word.
    add("a", 1, 29);
    EXPECT_EQ(tracks.TotalTracksTimes(), 29);
    EXPECT_EQ(tracks.TimePanelText(), "0 Minutes");
    EXPECT_EQ(tracks.TracksPanelText(), "1 Track");
    add("b", 1, 60);
    tracks.TotalTracksTimes();
    EXPECT_EQ(tracks.TimePanelText(), "1 Minute");
    const int row = add("c");
    tracks.SetCell(row, TrackColumn::COL_PERCENT, "abc"); // no number: skipped
    EXPECT_EQ(tracks.TotalTracksTimes(), 89);
    EXPECT_EQ(tracks.TimePanelText(), "1 Minute");
    EXPECT_EQ(tracks.TracksPanelText(), "3 Tracks");
    add("d", 1, 266); // 5:55 in all
    tracks.TotalTracksTimes();
    EXPECT_EQ(tracks.TimePanelText(), "6 Minutes");
}

TEST_F(TracksModelTest, FindsNamesExactlyWithLetterCase) {
    add("Song.mp3");
    add("song.mp3");
    // The lookup returns the row of the name that matches with exact letter case, and 0 when no
    // name matches.
    EXPECT_EQ(tracks.CheckIfNameExist("song.mp3"), 2);
    EXPECT_EQ(tracks.CheckIfNameExist("Song.mp3"), 1);
    EXPECT_EQ(tracks.CheckIfNameExist("SONG.mp3"), 0);
}

TEST_F(TracksModelTest, HeaderSortAlternatesAndSizeSortsByBytes) {
    // Compared as text, the Size cells would order b, c, a. Sorting by the Size header follows the
    // byte counts instead, 999 < 2,000,000 < 10,000,000, and the selection follows "c" to its new
    // row.
    add("b", 2'000'000);  // 1.91 MB
    add("a", 999);        // 999
    add("c", 10'000'000); // 9.54 MB
    tracks.SetCell(1, TrackColumn::Size, "1.91 MB");
    tracks.SetCell(2, TrackColumn::Size, "999");
    tracks.SetCell(3, TrackColumn::Size, "9.54 MB");
    tracks.SetSelectedRow(3); // "c" stays selected wherever it goes

    tracks.SortByHeader(TrackColumn::Size);
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(tracks.CellText(tracks.SelectedRow(), TrackColumn::FileName), "c");
    // The sort direction flips with each call, even across columns: the Size sort went ascending,
    // so this first sort by name goes descending.
    tracks.SortByHeader(TrackColumn::FileName); // descending now
    EXPECT_EQ(names(), (QStringList{"c", "b", "a"}));
    tracks.SortByHeader(TrackColumn::FileName); // ascending again
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
}

TEST_F(TracksModelTest, RedrawOffHoldsBackChangeNotices) {
    add("a");
    QSignalSpy changes(&tracks, &QAbstractItemModel::dataChanged);
    // With redraw off, neither the cell change nor the mark change emits dataChanged. Turning
    // redraw back on emits a single notice, and the data already holds the change.
    tracks.SetRedraw(false);
    tracks.SetCell(1, TrackColumn::FileName, "x");
    tracks.SetDecodeMark(1, 1);
    EXPECT_EQ(changes.count(), 0);
    tracks.SetRedraw(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(tracks.data(tracks.index(0, 0)).toString(), "x");
}

TEST_F(TracksModelTest, CellAccessOutOfRangeIsGuarded) {
    add("a");
    // SetCell refuses row 0 and any row past the end by returning false. Reading out of range
    // gives an invalid variant or a decode mark of -1, and RemoveRow gives false.
    EXPECT_FALSE(tracks.SetCell(2, TrackColumn::FileName, "x"));
    EXPECT_FALSE(tracks.SetCell(0, TrackColumn::FileName, "x"));
    EXPECT_FALSE(tracks.Cell(5, TrackColumn::Size).isValid());
    EXPECT_EQ(tracks.DecodeMark(9), -1);
    EXPECT_FALSE(tracks.RemoveRow(3));
    tracks.Clear();
    EXPECT_EQ(tracks.Rows(), 0);
}
