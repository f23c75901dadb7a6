// The browser's rules without its window: parent folders and the top level,
// back/forward history, the path history file, play-time rounding, the
// special-folder query and the favourites file with its three rewrites.
#include "BrowserTestSupport.h"
#include "TestEnvironment.h"

#include "browser/BrowserPaths.h"
#include "browser/FavouritesFile.h"
#include "browser/PathHistory.h"
#include "browser/PlayTimeReader.h"
#include "browser/TextLines.h"
#include "platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vantrel::browser;
using vantrel::test::readFile;
using vantrel::test::writeFile;

// getUpDir returns the parent with a trailing '/', whether or not the path has one: "/music/rock"
// gives "/music/" and "/music" gives "/". The root, a single backslash, an empty path and main
// have no parent and give "".
TEST(BrowserPaths, ParentFoldersEndAtTheTopLevel) {
    const struct {
        const char* path;
        const char* parent;
    } cases[] = {
        {"/music/rock/", "/music/"},
        {"/music/rock", "/music/"},
        {"/music/", "/"},
        {"/music", "/"},
        {"/", ""},
        {"\\", ""},
        {"", ""},
        {"main", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getUpDir(QString::fromUtf8(c.path)), QString::fromUtf8(c.parent)) << c.path;
    }
}

TEST(BrowserPaths, TopLevelTextsButNotTheRootFolder) {
    // Top-level texts are a single backslash, empty text, and main or top in any letter case. The
    // root "/", two backslashes, "/main" and "mains" are not.
    for (const char* text : {"\\", "", "main", "MAIN", "Top", "top"}) {
        EXPECT_TRUE(IsTopLevelText(QString::fromUtf8(text))) << text;
    }
    for (const char* text : {"/", "/main", "mains", "\\\\"}) {
        EXPECT_FALSE(IsTopLevelText(QString::fromUtf8(text))) << text;
    }
}

TEST(NavigationHistoryTest, BackTwiceThenANewPlaceDropsTheForwardEntries) {
    NavigationHistory history;
    for (const char* place : {"/a/", "/b/", "/c/"}) {
        history.record(QString::fromUtf8(place), false);
    }
    // After /a/, /b/ and /c/, each back step returns the entry before. At the oldest entry a
    // further back returns "" and depth stays 2, the number of steps back from the newest.
    EXPECT_EQ(history.back(), "/b/");
    EXPECT_EQ(history.back(), "/a/");
    EXPECT_EQ(history.back(), "") << "nothing before the oldest entry";
    EXPECT_EQ(history.depth(), 2);
    // A new place recorded while stepped back drops every entry after the current one. /b/ and /c/
    // go, /d/ follows /a/, and depth returns to 0, so forward has nothing.
    history.record(QStringLiteral("/d/"), false);
    EXPECT_EQ(history.entries(), QStringList({"/a/", "/d/"}));
    EXPECT_EQ(history.depth(), 0);
    EXPECT_EQ(history.forward(), "");
    EXPECT_EQ(history.back(), "/a/");
    EXPECT_EQ(history.forward(), "/d/");
}

TEST(NavigationHistoryTest, TheTopLevelIsAppendedWithoutDroppingAnything) {
    NavigationHistory history;
    history.record(QStringLiteral("/a/"), false);
    history.record(QStringLiteral("/b/"), false);
    history.back();
    // Recording with the second argument true appends the top level after /b/, even though the
    // history is one step back; nothing is dropped and depth stays 1.
    history.record(kTopLevel, true);
    EXPECT_EQ(history.entries(), QStringList({"/a/", "/b/", "\\"}));
    EXPECT_EQ(history.depth(), 1);
}

TEST(PathHistoryTest, KeepsTheSixteenNewestAndMovesARepeatToTheTop) {
    vantrel::test::ScopedProgramHome home;
    EXPECT_FALSE(QFile::exists(PathHistoryFile()));
    EXPECT_TRUE(ReadPathHistory().isEmpty());
    EXPECT_TRUE(QFile::exists(PathHistoryFile())) << "a missing file is created empty";
    // Of the seventeen paths, only the sixteen newest, /music/17/ down to /music/2/, are kept,
    // newest first, with CRLF line ends.
    for (int i = 1; i <= 17; ++i) {
        RangeComboLast(QStringLiteral("/music/%1/").arg(i));
    }
    QStringList expected;
    for (int i = 17; i >= 2; --i) {
        expected << QStringLiteral("/music/%1/").arg(i);
    }
    EXPECT_EQ(ReadPathHistory(), expected);
    EXPECT_TRUE(readFile(PathHistoryFile()).startsWith("/music/17/\r\n/music/16/\r\n"));

    // A path already listed moves to the top instead of being added again, so the count stays 16.
    // A path that differs only in letter case becomes a new line above it.
    RangeComboLast(QStringLiteral("/music/5/"));
    const QStringList lines = ReadPathHistory();
    EXPECT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(), "/music/5/");
    EXPECT_EQ(lines.count("/music/5/"), 1);
    RangeComboLast(QStringLiteral("/MUSIC/5/"));
    EXPECT_EQ(ReadPathHistory().mid(0, 2), QStringList({"/MUSIC/5/", "/music/5/"}))
        << "lines compare with their letter case";
}

TEST(PathHistoryTest, AFirstLineThatBeginsWithAByteOrderMarkIsWrittenBackWhole) {
    vantrel::test::ScopedProgramHome home;
    // Three marks: the reader drops one, the first line keeps two.
    writeFile(PathHistoryFile(), "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\n/music/\r\n");
    const QStringList lines = ReadPathHistory();
    ASSERT_EQ(lines, QStringList({QStringLiteral("\uFEFF\uFEFF"), QStringLiteral("/music/")}));
    // Writing the lines back and reading them again must give the same list, with both marks
    // included.
    ASSERT_TRUE(WriteTextLines(PathHistoryFile(), lines));
    EXPECT_EQ(ReadPathHistory(), lines);
}

TEST(PlayTimeReaderTest, SecondsRoundToTheNearestWithHalvesToEven) {
    const struct {
        qint64 ms;
        qint64 seconds;
    } cases[] = {{0, 0},    {499, 0},  {500, 0},  {501, 1},      {1500, 2},
                 {2500, 2}, {2501, 3}, {3499, 3}, {204999, 205}, {-1, 0}};
    // Rounding is to the nearest second, with halves to even: 500 ms gives 0 and 2500 ms gives 2,
    // while 1500 ms gives 2 and 501 ms gives 1; -1 ms gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(PlayTimeReader::RoundedSeconds(c.ms), c.seconds) << c.ms;
    }
}

TEST(SpecialFolders, ShellNumbersMapToTheDesktopsFolders) {
    // Shell folder numbers map to the desktop's standard locations: 13 to music, 5 to documents
    // and 40 to the home folder without a trailing '/'. The numbers 17, 12345 and -1 give "".
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    EXPECT_EQ(vantrel::platform::SpecialFolderPath(13), music);
    EXPECT_EQ(vantrel::platform::SpecialFolderPath(5),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(vantrel::platform::SpecialFolderPath(40), QDir::homePath());
    EXPECT_FALSE(vantrel::platform::SpecialFolderPath(40).endsWith('/'));
    EXPECT_EQ(vantrel::platform::SpecialFolderPath(17), "") << "My Computer has no folder";
    EXPECT_EQ(vantrel::platform::SpecialFolderPath(12345), "");
    EXPECT_EQ(vantrel::platform::SpecialFolderPath(-1), "");
}

TEST(FavouritesFileTest, LinesBecomeHeadingsAndFavourites) {
    const QStringList lines{"T:Music",       "Rock#/srv/rock/", "Home#main", "Docs#[5]",
                            "Nowhere#[999]", "Cut#/a#b/#c",     "Top#\\"};
    // T: gives a heading and caption#location gives a favourite. main and a bracketed number are
    // fixed; the number becomes SpecialFolderPath's folder, or "" when it has none. The location
    // ends at the next '#', so Cut#/a#b/#c keeps /a.
    const FavouritesContent content = ParseFavourites(lines);
    ASSERT_TRUE(content.complete);
    ASSERT_EQ(content.entries.size(), 7);
    const struct {
        bool title;
        const char* caption;
        QString location;
        bool fixed;
    } expected[] = {
        {true, "Music", "", false},
        {false, "Rock", "/srv/rock/", false},
        {false, "Home", "main", true},
        {false, "Docs", vantrel::platform::SpecialFolderPath(5), true},
        {false, "Nowhere", "", true},
        {false, "Cut", "/a", false},
        {false, "Top", "\\", false},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(content.entries[i].title, expected[i].title);
        EXPECT_EQ(content.entries[i].caption, QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(content.entries[i].location, expected[i].location);
        EXPECT_EQ(content.entries[i].fixed, expected[i].fixed);
    }
    // The Docs case proves something only if this desktop has a documents folder; otherwise it
    // would compare "" with "".
    EXPECT_FALSE(expected[3].location.isEmpty());
}

TEST(FavouritesFileTest, ReadingStopsAtTheFirstLineItCannotUse) {
    // Reading stops at an empty line, a line without '#', a bracket that holds no number, or a
    // lower-case t: heading. Entries read before that line are kept, and the content is marked
    // incomplete.
    for (const char* bad : {"", "no hash here", "Bad#[x5]", "t:lower-case title"}) {
        SCOPED_TRACE(bad);
        const FavouritesContent content =
            ParseFavourites({"A#/a/", QString::fromUtf8(bad), "B#/b/"});
        EXPECT_FALSE(content.complete);
        ASSERT_EQ(content.entries.size(), 1);
        EXPECT_EQ(content.entries[0].caption, "A");
    }
}

TEST(FavouritesFileTest, AddRefusesANameInTheSameLetterCase) {
    vantrel::test::ScopedProgramHome home;
    writeFile(FavouritesFile(), "T:Music\r\nRock#/srv/rock/\r\n");
    // A name already in the file in the same letter case is refused, and the file's bytes are left
    // as they were.
    EXPECT_EQ(AddFavourite(QStringLiteral("Rock"), QStringLiteral("/x/")),
              FavouriteChange::NameUsed);
    EXPECT_EQ(readFile(FavouritesFile()), "T:Music\r\nRock#/srv/rock/\r\n");
    // "rock" differs only in letter case, so it is added at the end with a CRLF.
    EXPECT_EQ(AddFavourite(QStringLiteral("rock"), QStringLiteral("/x/")), FavouriteChange::Done);
    EXPECT_EQ(readFile(FavouritesFile()), "T:Music\r\nRock#/srv/rock/\r\nrock#/x/\r\n");
}

TEST(FavouritesFileTest, RenameToAnExistingNameThenDeleteRemovesBoth) {
    vantrel::test::ScopedProgramHome home;
    writeFile(FavouritesFile(), "A#/a/\r\nT:Head\r\nB#/b/\r\n");
    // Renaming B to A succeeds even though A exists, so two lines now carry that name.
    EXPECT_EQ(UpdateFavourite(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("/b2/")),
              FavouriteChange::Done);
    EXPECT_EQ(readFile(FavouritesFile()), "A#/a/\r\nT:Head\r\nA#/b2/\r\n");
    // Deleting by name removes every line with that name, while the heading between them stays.
    EXPECT_EQ(DeleteExist(QStringLiteral("A")), FavouriteChange::Done);
    EXPECT_EQ(readFile(FavouritesFile()), "T:Head\r\n");
}

TEST(FavouritesFileTest, AnEmptyLineStopsEveryRewriteBeforeItWrites) {
    vantrel::test::ScopedProgramHome home;
    const QByteArray before = "A#/a/\r\n\r\nB#/b/\r\n";
    writeFile(FavouritesFile(), before);
    // A single empty line makes add, update and delete each return StoppedEarly before writing, so
    // the bytes stay as they were.
    EXPECT_EQ(AddFavourite(QStringLiteral("C"), QStringLiteral("/c/")),
              FavouriteChange::StoppedEarly);
    EXPECT_EQ(UpdateFavourite(QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("/z/")),
              FavouriteChange::StoppedEarly);
    EXPECT_EQ(DeleteExist(QStringLiteral("B")), FavouriteChange::StoppedEarly);
    EXPECT_EQ(readFile(FavouritesFile()), before);
}

TEST(FavouritesFileTest, AMissingFileIsCreatedEmpty) {
    vantrel::test::ScopedProgramHome home;
    // Reading a missing favourites file creates it with no bytes, and the result counts as
    // complete.
    const FavouritesContent content = ReadFavourites();
    EXPECT_TRUE(content.complete);
    EXPECT_TRUE(content.entries.isEmpty());
    EXPECT_TRUE(QFile::exists(FavouritesFile()));
    EXPECT_EQ(QFileInfo(FavouritesFile()).size(), 0);
}

TEST(PlayTimeReaderTest, AReplacedOrCancelledRunReportsNothingMore) {
    vantrel::test::ScopedProgramHome home;
    QStringList many;
    for (int i = 0; i < 12; ++i) {
        many << home.scratch() + QStringLiteral("/m%1.mp3").arg(i);
        ASSERT_TRUE(vantrel::test::makeMp3(many.last(), 2));
    }
    const QStringList two{many[0], home.scratch() + "/missing.mp3"};
    PlayTimeReader reader;
    QList<QPair<int, qint64>> reads;
    int finished = 0;
    QObject::connect(&reader, &PlayTimeReader::timeRead, [&](int index, qint64 seconds) {
        reads.append({index, seconds});
    });
    QObject::connect(&reader, &PlayTimeReader::finished, [&] { ++finished; });

    // Starting again replaces the first run. Only the second list's two files are reported, each
    // by its index in that list, and finished fires once.
    reader.start(many);
    reader.start(two);
    QElapsedTimer clock;
    clock.start();
    // Waits up to 30 seconds for finished, handling events in steps of at most 50 ms.
    while (finished == 0 && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Give any late result of the first run its chance to arrive.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(reads.size(), 2) << "only the two files of the second run";
    // Sorted by index, so the checks don't depend on the order in which the two reads arrive.
    std::sort(reads.begin(), reads.end());
    EXPECT_EQ(reads[0], qMakePair(0, qint64(2)));
    EXPECT_EQ(reads[1], qMakePair(1, qint64(0))) << "a file that cannot be read counts 0";

    reads.clear();
    // Cancelling right after start yields no reads and no further finished signal.
    reader.start(many);
    reader.cancel();
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_EQ(finished, 1);
}
