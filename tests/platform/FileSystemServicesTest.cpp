/*
 * Checks the size text from FormatFileSize and FormatSizeNumber, FileExists, and
 * DeleteFolderFiles. Size tests run under a fixed locale so the decimal separator is known.
 * DeleteFolderFiles must remove every file at any depth, hidden and read-only ones included. It
 * must keep all folders, leave link targets outside alone, and do nothing for a missing folder or
 * an empty name. Its behaviour under real permission refusals is tested in a forked child running
 * as a plain user.
 */
#include "platform/FileSystemServices.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel::platform;

namespace {

// Numbers in these tests use a full stop as the decimal separator.
class FullStopLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The system locale comes back afterwards, so later tests do not inherit the US one.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    vantrel::test::ScopedProgramHome home;
};

using FormatFileSizeTest = FullStopLocale;
using FolderFilesTest = FullStopLocale;

} // namespace

TEST_F(FormatFileSizeTest, UnitsSwitchAbove999) {
    // Units step by 1024 and a value above 999 moves to the next unit. Trace: 1000 bytes gives
    // 1000/1024 = 0.977, shown as "0.98 KB". 5,000,000 / 1048576 = 4.768 gives "4.77 MB". Three
    // significant digits give 1.00, 10.0 and 100.
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "0.98 KB"},
        {1024, "1.00 KB"},
        {10 * 1024, "10.0 KB"},
        {100 * 1024, "100 KB"},
        {999 * 1024, "999 KB"},
        {999 * 1024 + 1, "0.98 MB"},
        {5'000'000, "4.77 MB"},
        {734'003'200, "700 MB"},
        {999.0 * 1024 * 1024 * 1024 + 1, "0.98 TB"},
        {1024.0 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 * 5, "5.00 YB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST_F(FormatFileSizeTest, WholeNumbersRoundHalvesToEven) {
    // Halves go to the even neighbour: 100.5 gives 100 and 101.5 gives 102. Two whole digits leave
    // one decimal (99.94 gives 99.9), and one whole digit leaves two.
    EXPECT_EQ(FormatSizeNumber(100.5), "100");
    EXPECT_EQ(FormatSizeNumber(101.5), "102");
    EXPECT_EQ(FormatSizeNumber(99.94), "99.9");
    EXPECT_EQ(FormatSizeNumber(9.994), "9.99");
}

TEST_F(FormatFileSizeTest, UsesTheLocaleDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 1536 / 1024 = 1.5 is shown with the German comma as "1,50".
    EXPECT_EQ(FormatFileSize(1536), "1,50 KB");
}

TEST_F(FolderFilesTest, FileExistsOnlyForVisiblePlainFiles) {
    const QString dir = home.scratch();
    EXPECT_TRUE(FileExists(vantrel::test::writeFile(dir + "/a.mp3", "x")));
    // A dot file counts as missing, even though it is a plain file.
    EXPECT_FALSE(FileExists(vantrel::test::writeFile(dir + "/.hidden.mp3", "x")));
    EXPECT_FALSE(FileExists(dir));
    EXPECT_FALSE(FileExists(dir + "/missing.mp3"));
    // An empty name is never an existing file.
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(FolderFilesTest, DeletesEveryFileAndKeepsTheFolders) {
    // Each case runs twice, once with a trailing slash on the folder and once without.
    for (const QString& suffix : {QString(), QStringLiteral("/")}) {
        const QString temp = home.scratch("temp");
        vantrel::test::writeFile(temp + "/top.mp3", "x");
        const QString deep = vantrel::test::writeFile(temp + "/one/two/.hidden", "x");
        // A hidden read-only file two levels down must still be deleted.
        QFile(deep).setPermissions(QFileDevice::ReadOwner);
        vantrel::test::writeFile(temp + "/one/b.wav", "x");

        DeleteFolderFiles(temp + suffix);

        EXPECT_TRUE(QDir(temp + "/one/two").exists()) << suffix;
        // No files, hidden ones included, are left at the top level.
        EXPECT_TRUE(QDir(temp).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(deep));
        EXPECT_FALSE(QFileInfo::exists(temp + "/one/b.wav"));
    }
}

TEST_F(FolderFilesTest, NeverFollowsALinkOutOfTheFolder) {
    const QString outside = home.scratch("outside");
    const QString kept = vantrel::test::writeFile(outside + "/keep.mp3", "keep");
    const QString temp = home.scratch("temp");
    // The link sits inside the emptied folder and points at a folder outside it.
    ASSERT_TRUE(QFile::link(outside, temp + "/link"));
    vantrel::test::writeFile(temp + "/gone.mp3", "x");

    DeleteFolderFiles(temp);

    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(temp + "/gone.mp3"));
    // The link itself goes as an entry of the folder, and nothing is entered through it.
    EXPECT_FALSE(QFileInfo(temp + "/link").isSymLink());
}

// A missing folder is not made, and an empty name never means the current
// folder.
TEST_F(FolderFilesTest, MissingFolderIsNoError) {
    const QString missing = home.root() + "/no/such/folder";
    DeleteFolderFiles(missing);
    // Nothing along the missing path gets created.
    EXPECT_FALSE(QFileInfo::exists(home.root() + "/no"));

    const QString current = home.scratch("current");
    const QString kept = vantrel::test::writeFile(current + "/keep.mp3", "keep");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current));
    // With the working folder set to one holding a file, the empty name must not touch that file.
    DeleteFolderFiles(QString());
    // The working folder is restored before the check, so a failure leaves it as it was.
    QDir::setCurrent(previous);
    EXPECT_EQ(vantrel::test::readFile(kept), QByteArray("keep"));
}

// Root ignores permissions, so the deletion runs in a child that has given
// up root for a plain user id: its refusals are the real ones.
TEST_F(FolderFilesTest, ReadOnlySubFoldersAreEmptiedAndUndeletableFilesKeepTheirMode) {
    // The child drops to this user id; giving files to it needs root.
    constexpr uid_t kUser = 54321;
    const QString top = home.scratch("temp");
    const QByteArray topName = QFile::encodeName(top);
    // Every folder above must let the user through.
    for (QString folder = top; folder.size() > 1; folder = QFileInfo(folder).absolutePath()) {
        if (folder.startsWith(home.root())) {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        }
    }
    ::chmod(QFile::encodeName(home.root()).constData(), 0755);
    // The user owns top, so the child can create sub inside it.
    ASSERT_EQ(::chown(topName.constData(), kUser, kUser), 0);
    // A folder of someone else's holding one of the user's read-only files:
    // the file cannot be deleted and must not come out writable.
    const QString locked = top + "/locked";
    const QString stuck = vantrel::test::writeFile(locked + "/stuck.mp3", "stuck");
    ASSERT_EQ(::chown(QFile::encodeName(stuck).constData(), kUser, kUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(stuck).constData(), 0444), 0);

    // Only the child gives up root; the parent stays root to check the stuck file afterwards.
    const pid_t child = fork();
    if (child == 0) {
        // The group comes first, because after setuid to a plain user, setgid is refused.
        if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            _exit(3);
        }
        const QString sub = top + "/sub";
        // Created by the user, sub and deeper are the user's own, so the user may change their
        // modes.
        QDir().mkpath(sub + "/deeper");
        vantrel::test::writeFile(sub + "/a.mp3", "a");
        vantrel::test::writeFile(sub + "/deeper/b.mp3", "b");
        if (!QFileInfo::exists(sub + "/deeper/b.mp3")) {
            _exit(5);
        }
        ::chmod(QFile::encodeName(sub + "/deeper").constData(), 0555);
        ::chmod(QFile::encodeName(sub).constData(), 0555);
        // Still refused before the deletion: the test is real.
        if (QFile::remove(sub + "/a.mp3")) {
            _exit(4);
        }
        // The checks below need both files gone from the 0555 folders and both folders back at
        // exactly 0555.
        DeleteFolderFiles(top);
        struct stat info {};
        const bool emptied =
            !QFileInfo::exists(sub + "/a.mp3") && !QFileInfo::exists(sub + "/deeper/b.mp3");
        const bool foldersKept =
            ::stat(QFile::encodeName(sub).constData(), &info) == 0 &&
            (info.st_mode & 07777) == 0555 &&
            ::stat(QFile::encodeName(sub + "/deeper").constData(), &info) == 0 &&
            (info.st_mode & 07777) == 0555;
        // The exit code carries the result to the parent and matches the legend printed on
        // failure.
        _exit(emptied ? (foldersKept ? 0 : 2) : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: files left in read-only sub-folders, 2: folder modes not given back, "
           "3: could not become a plain user, 4: the folder was not read-only, "
           "5: the plain user cannot reach the folder";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(stuck).constData(), &info), 0);
    // stuck lies in a folder owned by root, so the user cannot delete it, and its mode must still
    // be 0444.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}
