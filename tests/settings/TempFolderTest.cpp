// Only a folder the program made its own is ever emptied.
#include "settings/TempFolder.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vantrel::settings;
using vantrel::test::writeFile;

namespace {

class TempFolderTest : public ::testing::Test {
protected:
    vantrel::test::ScopedProgramHome home;
};

} // namespace

TEST_F(TempFolderTest, DefaultTempFolderIsEmptied) {
    QDir().mkpath(defaultTempFolder());
    const QString decoded = writeFile(defaultTempFolder() + "01 Song.mp3", "decoded");
    EXPECT_TRUE(tempFolderNotice(defaultTempFolder()).isEmpty());
    EXPECT_TRUE(eraseTempFolder(defaultTempFolder()));
    EXPECT_FALSE(QFileInfo::exists(decoded));
}

TEST_F(TempFolderTest, MissingFolderChosenIsMadeAndBecomesOwn) {
    const QString chosen = home.root() + "/new temp";
    EXPECT_TRUE(chooseTempFolder(chosen).isEmpty());
    EXPECT_TRUE(isOwnTempFolder(chosen));
}

TEST_F(TempFolderTest, FolderEmptyWhenChosenBecomesOwnAndStaysSo) {
    const QString chosen = home.scratch("chosen");
    EXPECT_TRUE(chooseTempFolder(chosen).isEmpty());
    EXPECT_TRUE(QFileInfo(chosen + "/" + kTempFolderMark).isFile());
    const QString decoded = writeFile(chosen + "/sub/01 Song.mp3", "decoded");

    EXPECT_TRUE(eraseTempFolder(chosen));
    EXPECT_FALSE(QFileInfo::exists(decoded));
    // The mark survives the erase, so the next start empties it again.
    EXPECT_TRUE(isOwnTempFolder(chosen));
    writeFile(chosen + "/02 Song.mp3", "decoded");
    EXPECT_TRUE(eraseTempFolder(chosen));
    EXPECT_FALSE(QFileInfo::exists(chosen + "/02 Song.mp3"));
}

// The user's music folder or home picked as temp folder: used, told, never emptied.
TEST_F(TempFolderTest, FolderWithFilesIsNeverEmptied) {
    const QString music = home.scratch("Music");
    const QString song = writeFile(music + "/Album/Track.flac", "mine");
    const QString notes = writeFile(music + "/notes.txt", "mine too");

    const QString notice = chooseTempFolder(music);
    EXPECT_TRUE(notice.contains(music)) << notice;
    EXPECT_TRUE(notice.contains("never empty")) << notice;
    EXPECT_FALSE(QFileInfo::exists(music + "/" + kTempFolderMark));
    EXPECT_TRUE(tempFolderNotice(music).contains("never empties")) << tempFolderNotice(music);

    EXPECT_FALSE(eraseTempFolder(music));
    EXPECT_TRUE(QFileInfo::exists(song));
    EXPECT_TRUE(QFileInfo::exists(notes));

    // A folder stored in the settings without ever being chosen here (an
    // older setting) is just as safe, and so is one that does not exist.
    EXPECT_FALSE(eraseTempFolder(home.home()));
    EXPECT_FALSE(eraseTempFolder(home.root() + "/nowhere"));
    EXPECT_FALSE(eraseTempFolder(QString()));
}
