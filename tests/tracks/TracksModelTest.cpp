#include "tracks/TracksModel.h"
#include "TestEnvironment.h"
#include "tracks/Mp3Format.h"
#include "tracks/Translation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vantrel::tracks;

namespace {

class TracksModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TranslationTable().fill(QString(), kTranslationSlots);
        TranslationTable()[230] = QStringLiteral("Minutes");
    }

    // Appends a track named `name` with every field filled from it.
    int add(const QString& name, qint64 bytes = 1000, int seconds = 60, int mark = 0) {
        Track track;
        track.name = name;
        track.source = QStringLiteral("/music/") + name;
        track.bytes = bytes;
        track.playMs = seconds * 1000LL;
        track.decode = mark == 1;
        track.format = ReadFormatText(BuildFormatText(false, true, "256", 2, "192"));
        track.tagsFromSource = true;
        track.tags = {name + "#title", name + "#artist", name + "#album",  name + "#track",
                      name + "#year",  name + "#genre",  name + "#comment"};
        return tracks.AddTrack(track);
    }

    QStringList names() const {
        QStringList out;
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
    QStringList cellsOfA;
    for (int c = 0; c < kTrackColumnCount; ++c) {
        cellsOfA << tracks.CellText(1, static_cast<TrackColumn>(c));
    }
    tracks.SetSelectedRow(1);
    tracks.MoveTrack(+1);
    EXPECT_EQ(names(), (QStringList{"b", "a"}));
    EXPECT_EQ(tracks.DecodeMark(2), 1);
    EXPECT_EQ(tracks.CellText(2, TrackColumn::COL_TAG_ARTIST), "a#artist");
    tracks.SetSelectedRow(2);
    tracks.MoveTrack(-1);
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    for (int c = 0; c < kTrackColumnCount; ++c) {
        EXPECT_EQ(tracks.CellText(1, static_cast<TrackColumn>(c)), cellsOfA.at(c)) << c;
    }
    EXPECT_EQ(tracks.Cell(1, TrackColumn::COL_LEN_BYTES).toLongLong(), 10);
    EXPECT_EQ(tracks.DecodeMark(1), 1);
    EXPECT_EQ(tracks.DecodeMark(2), 0);
}

// The cells are views of one typed track: what a window writes into a cell
// is what every other cell, the burn and the list files read, and the
// cells shown from another one cannot disagree with it.
TEST_F(TracksModelTest, CellsAreViewsOfOneTypedTrack) {
    const int row = tracks.AddRow();
    struct Write {
        TrackColumn column;
        QVariant value;
        bool taken;
    };
    const QString format = BuildFormatText(false, true, "256", 2, "");
    const Write writes[] = {
        {TrackColumn::FileName, "song.wav", true},
        {TrackColumn::Location, "/music/song.wav", true},
        {TrackColumn::COL_LEN_BYTES, 5'000'000, true},
        {TrackColumn::COL_PERCENT, "187", true},
        {TrackColumn::Info, "1", true},
        {TrackColumn::COL_FORMAT, format, true},
        {TrackColumn::COL_TAG_FROM_SOURCE, false, true},
        {TrackColumn::COL_TAG_GEN, "Jazz", true},
        // Shown from the numbers, or kept by nothing: refused.
        {TrackColumn::Size, "1 KB", false},
        {TrackColumn::TimeLength, "9:99:99", false},
        {TrackColumn::Progress, "50", false},
        {TrackColumn::COL_DESTINATION_AS_SOURCE, "True", false},
        // A number cell keeps its number when given none.
        {TrackColumn::COL_PERCENT, "abc", false},
        {TrackColumn::COL_LEN_BYTES, "", false},
    };
    for (const Write& write : writes) {
        EXPECT_EQ(tracks.SetCell(row, write.column, write.value), write.taken)
            << columnName(write.column).toStdString();
    }
    const Track track = tracks.TrackAt(row);
    EXPECT_EQ(track.source.toStdString(), "/music/song.wav");
    EXPECT_EQ(tracks.CellText(row, TrackColumn::COL_FILE_AS_SOURCE).toStdString(),
              "/music/song.wav");
    EXPECT_EQ(track.bytes, 5'000'000);
    EXPECT_EQ(tracks.CellText(row, TrackColumn::Size).toStdString(), "4.77 MB");
    EXPECT_EQ(track.playMs, 187'000);
    EXPECT_EQ(tracks.CellText(row, TrackColumn::TimeLength).toStdString(), "0:03:07");
    EXPECT_TRUE(track.decode);
    EXPECT_EQ(tracks.DecodeMark(row), 1);
    EXPECT_EQ(track.format.vbr, true);
    EXPECT_EQ(track.format.maxVbrBitrate, 256);
    EXPECT_FALSE(track.format.bitrate.has_value());
    EXPECT_EQ(tracks.CellText(row, TrackColumn::COL_FORMAT).toStdString(), format.toStdString());
    EXPECT_FALSE(track.tagsFromSource);
    EXPECT_EQ(tracks.Tags(row).genre.toStdString(), "Jazz");
    EXPECT_FALSE(tracks.Cell(row, TrackColumn::Progress).isValid());
    EXPECT_EQ(tracks.CellText(row, TrackColumn::COL_DESTINATION_AS_SOURCE).toStdString(), "Flase");

    // The mark and "Info" are one flag.
    tracks.SetDecodeMark(row, 0);
    EXPECT_EQ(tracks.CellText(row, TrackColumn::Info).toStdString(), "0");
    // A play time in milliseconds is shown in whole seconds, halves to even.
    Track timed = track;
    timed.playMs = 186'500;
    const int second = tracks.AddTrack(timed);
    EXPECT_EQ(tracks.Cell(second, TrackColumn::COL_PERCENT).toLongLong(), 186);
    EXPECT_NE(tracks.IdOfRow(second), track.id);
}

TEST_F(TracksModelTest, MovingPastEitherEndDoesNothing) {
    add("a");
    add("b");
    tracks.SetSelectedRow(1);
    tracks.MoveTrack(-1);
    tracks.SetSelectedRow(2);
    tracks.MoveTrack(+1);
    tracks.SetSelectedRow(0);
    tracks.MoveTrack(+1);
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
}

TEST_F(TracksModelTest, TotalsAreRoundedToTheNearestMinuteAndOneIsSingular) {
    add("a", 1, 29);
    EXPECT_EQ(tracks.TotalTracksTimes(), 29);
    EXPECT_EQ(tracks.TimePanelText(), "0 Minutes");
    EXPECT_EQ(tracks.TracksPanelText(), "1 Track");
    add("b", 1, 60);
    tracks.TotalTracksTimes();
    EXPECT_EQ(tracks.TimePanelText(), "1 Minute");
    const int row = add("c", 1, 0);
    EXPECT_FALSE(tracks.SetCell(row, TrackColumn::COL_PERCENT, "abc")); // no number: refused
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
    EXPECT_EQ(tracks.CheckIfNameExist("song.mp3"), 2);
    EXPECT_EQ(tracks.CheckIfNameExist("Song.mp3"), 1);
    EXPECT_EQ(tracks.CheckIfNameExist("SONG.mp3"), 0);
}

TEST_F(TracksModelTest, HeaderSortAlternatesAndSizeSortsByBytes) {
    add("b", 2'000'000);      // 1.91 MB
    add("a", 999);            // 999
    add("c", 10'000'000);     // 9.54 MB
    tracks.SetSelectedRow(3); // "c" stays selected wherever it goes

    tracks.SortByHeader(TrackColumn::Size);
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(tracks.CellText(tracks.SelectedRow(), TrackColumn::FileName), "c");
    tracks.SortByHeader(TrackColumn::FileName); // descending now
    EXPECT_EQ(names(), (QStringList{"c", "b", "a"}));
    tracks.SortByHeader(TrackColumn::FileName); // ascending again
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
}

TEST_F(TracksModelTest, RedrawOffHoldsBackChangeNotices) {
    add("a");
    QSignalSpy changes(&tracks, &QAbstractItemModel::dataChanged);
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
    EXPECT_FALSE(tracks.SetCell(2, TrackColumn::FileName, "x"));
    EXPECT_FALSE(tracks.SetCell(0, TrackColumn::FileName, "x"));
    EXPECT_FALSE(tracks.Cell(5, TrackColumn::Size).isValid());
    EXPECT_EQ(tracks.DecodeMark(9), -1);
    EXPECT_FALSE(tracks.RemoveRow(3));
    tracks.Clear();
    EXPECT_EQ(tracks.Rows(), 0);
}
