/*
 * ReplaceFileContents writes new content over a file without leaving extra entries in its folder.
 * It keeps the old permission bits, writes through a symlink to its target, and reports errors as
 * the system's error text. ReplacementFile gives a hidden temporary file beside the target that
 * the caller fills through file() or by name. It is committed over the target, committed to a free
 * name, or dropped when the object goes out of scope. The WithoutReplacing variants refuse a name
 * that is already taken.
 */
#include "platform/SafeFile.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

using namespace vantrel::platform;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

QStringList entries(const QString& folder) {
    // Hidden and system entries are listed too, so a leftover hidden temporary file would show up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ReplaceFileContents, ReplacesKeepingPermissionsAndLeavesNothingElse) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    const QString path = writeFile(folder + "/list.abp", "old");
    // Owner-only bits that must survive the replacement.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QString error;
    ASSERT_TRUE(ReplaceFileContents(path, "new content", &error)) << error;
    EXPECT_EQ(readFile(path), "new content");
    // The mask leaves out execute and special bits, so only read and write are compared.
    const QFile::Permissions watched = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(path) & watched, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(entries(folder), QStringList{"list.abp"});

    // A new file, too.
    ASSERT_TRUE(ReplaceFileContents(folder + "/Notes", "notes"));
    EXPECT_EQ(readFile(folder + "/Notes"), "notes");
}

TEST(ReplaceFileContents, FollowsALinkAndKeepsIt) {
    ScopedProgramHome home;
    const QString real = writeFile(home.scratch("real") + "/song.mp3", "old");
    const QString link = home.scratch("links") + "/song.mp3";
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(ReplaceFileContents(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
    // No temporary file was left beside the link.
    EXPECT_EQ(entries(home.scratch("links")), QStringList{"song.mp3"});
}

TEST(ReplaceFileContents, RefusesAMissingFolderOrAFolderAsTarget) {
    ScopedProgramHome home;
    QString error;
    EXPECT_FALSE(ReplaceFileContents(home.scratch() + "/no/such/x", "x", &error));
    // The error text is the system's own wording for the failing call.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(ReplaceFileContents(home.scratch(), "x", &error));
    EXPECT_EQ(error, "Is a directory");
}

// Whoever writes the new content may give up at any point: the old file
// stays and the temporary file goes.
TEST(ReplacementFile, UncommittedLeavesTheOldFile) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    const QString path = writeFile(folder + "/song.ape", "old");
    {
        // Leaving this scope without a commit must drop the temporary file and keep the old
        // content.
        ReplacementFile file(path);
        ASSERT_TRUE(file.create());
        EXPECT_TRUE(QFileInfo(file.temporaryPath()).isHidden());
        EXPECT_EQ(QFileInfo(file.temporaryPath()).absolutePath(), QFileInfo(path).absolutePath());
        ASSERT_TRUE(file.file().write(QByteArray("half")));
        // The target and the hidden temporary file.
        EXPECT_EQ(entries(folder).size(), 2);
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entries(folder), QStringList{"song.ape"});

    // Written through the name, as encoders do.
    ReplacementFile byName(path);
    ASSERT_TRUE(byName.create());
    // Written outside file(); the commit takes whatever is on disk under the temporary name.
    writeFile(byName.temporaryPath(), "by name");
    ASSERT_TRUE(byName.commit());
    EXPECT_EQ(readFile(path), "by name");
    EXPECT_EQ(entries(folder), QStringList{"song.ape"});
}

TEST(ReplacementFile, CommitWithoutReplacingKeepsATakenName) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    const QString taken = writeFile(folder + "/disc.iso", "someone's");
    ReplacementFile image(folder + "/disc.iso");
    ASSERT_TRUE(image.create());
    ASSERT_TRUE(image.file().write(QByteArray("image")));
    EXPECT_FALSE(image.commitWithoutReplacing(taken));
    // The refusal is reported as EEXIST, and the file already there is left unchanged.
    EXPECT_EQ(image.lastErrno(), EEXIST);
    EXPECT_EQ(readFile(taken), "someone's");
    // After a refusal, the same object can still commit to a free name.
    ASSERT_TRUE(image.commitWithoutReplacing(folder + "/disc (2).iso"));
    EXPECT_EQ(readFile(folder + "/disc (2).iso"), "image");
    // Only the two final names remain; the temporary file is gone.
    EXPECT_EQ(entries(folder), (QStringList{"disc (2).iso", "disc.iso"}));
}

TEST(RenameWithoutReplacing, RenamesButNeverReplaces) {
    ScopedProgramHome home;
    const QString a = writeFile(home.scratch() + "/a.mp3", "first");
    const QString b = writeFile(home.scratch() + "/b.mp3", "second");
    QString error;
    EXPECT_FALSE(RenameWithoutReplacing(a, b, &error));
    EXPECT_EQ(error, "File exists");
    EXPECT_EQ(readFile(a), "first");
    EXPECT_EQ(readFile(b), "second");

    EXPECT_TRUE(RenameWithoutReplacing(a, home.scratch() + "/c.mp3", &error));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(readFile(home.scratch() + "/c.mp3"), "first");

    // ".." names an existing folder, so this target is refused too.
    EXPECT_FALSE(RenameWithoutReplacing(b, home.scratch() + "/..", &error));
    EXPECT_FALSE(
        RenameWithoutReplacing(home.scratch() + "/none.mp3", home.scratch() + "/d.mp3", &error));
    EXPECT_EQ(error, "No such file or directory");
    // None of the refused renames touched b.
    EXPECT_EQ(readFile(b), "second");
}
