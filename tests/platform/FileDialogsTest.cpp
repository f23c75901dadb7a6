#include "platform/FileDialogs.h"
#include "TestEnvironment.h"
#include "settings/UserSettings.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vantrel::platform;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

const QList<FileFilter> kAudio{
    {QStringLiteral("Audio files (*.wav; *.mp3)"), QStringLiteral("*.wav; *.mp3")}};

QString remembered() {
    return vantrel::settings::GetSetting(QStringLiteral("Vantrel"), QStringLiteral("path"),
                                         QStringLiteral("last_path"));
}

// Each case starts with an empty store and the store-backed memory.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { vantrel::settings::installOpenFolderMemory(); }
    void TearDown() override { setStartFolderMemory({}); }
    ScopedProgramHome home;
};

} // namespace

TEST_F(FileDialogs, OneFileBecomesTheNextStartFolder) {
    const QString song = writeFile(home.scratch() + "/a b.mp3", "x");
    QList<FileDialogRequest> seen;
    const ScopedFileDialogScript script([&](const FileDialogRequest& request) {
        seen << request;
        return QStringList{song};
    });
    const FileDialogResult first = ShowOpenFilesDialog(nullptr, true, "Select files", kAudio);
    ASSERT_FALSE(first.Cancelled);
    EXPECT_EQ(first.Count, 1);
    EXPECT_EQ(first.Names, (QStringList{song, "a b.mp3"}));
    EXPECT_EQ(first.Folder, home.scratch());
    EXPECT_EQ(remembered(), song);

    ShowOpenFilesDialog(nullptr, true, "Select files", kAudio);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].startFolder, QDir::homePath());
    EXPECT_EQ(seen[0].title, "Select files");
    EXPECT_EQ(seen[0].filters.value(0).description, "Audio files (*.wav; *.mp3)");
    EXPECT_EQ(seen[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(seen[1].startFolder, song);
}

TEST_F(FileDialogs, SeveralFilesLeaveTheStartFolderAlone) {
    const QString a = writeFile(home.scratch() + "/1.wav", "x");
    const QString b = writeFile(home.scratch() + "/2.wav", "x");
    vantrel::settings::SaveSetting("Vantrel", "path", "last_path", a);
    const ScopedFileDialogScript script([&](const FileDialogRequest&) {
        return QStringList{b, a};
    });
    const FileDialogResult result = ShowOpenFilesDialog(nullptr, true, "t", kAudio);
    EXPECT_EQ(result.Count, 2);
    EXPECT_EQ(result.Folder, home.scratch());
    EXPECT_EQ(result.Names, (QStringList{"", "2.wav", "1.wav"}));
    EXPECT_EQ(remembered(), a);
}

TEST_F(FileDialogs, FilesInTheRootGiveAFolderEndingInSlash) {
    const ScopedFileDialogScript script([](const FileDialogRequest&) {
        return QStringList{"/x.mp3", "/y.mp3", "/z.mp3"};
    });
    const FileDialogResult result = ShowOpenFilesDialog(nullptr, true, "t", kAudio);
    EXPECT_EQ(result.Folder, "/");
    EXPECT_EQ(result.Count, 3);
    EXPECT_EQ(result.Names.value(3), "z.mp3");
}

TEST_F(FileDialogs, CancelGivesTheEmptyRecord) {
    const ScopedFileDialogScript script([](const FileDialogRequest&) { return QStringList{}; });
    for (const FileDialogResult& result :
         {ShowOpenFilesDialog(nullptr, true, "t", kAudio),
          ShowSaveFileDialog(nullptr, QString(), true, "t", kAudio)}) {
        EXPECT_TRUE(result.Cancelled);
        EXPECT_EQ(result.Count, 0);
        EXPECT_TRUE(result.Folder.isEmpty());
        EXPECT_TRUE(result.Names.isEmpty());
    }
    EXPECT_TRUE(remembered().isEmpty());
}

TEST_F(FileDialogs, SaveGivesFolderWithSlashAndTheName) {
    const QString target = home.scratch() + "/list";
    FileDialogRequest asked;
    const ScopedFileDialogScript script([&](const FileDialogRequest& request) {
        asked = request;
        return QStringList{target};
    });
    const FileDialogResult result =
        ShowSaveFileDialog(nullptr, QString(), true, "Save Tracks List", kAudio);
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(result.Count, 1);
    EXPECT_EQ(result.Folder, home.scratch() + "/");
    EXPECT_EQ(result.Names.value(1), "list");
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::Save);
    EXPECT_TRUE(remembered().isEmpty());
}

TEST_F(FileDialogs, VanishedStartFolderFallsBackToAnExistingParent) {
    vantrel::settings::SaveSetting("Vantrel", "path", "last_path",
                                   home.scratch() + "/gone/deeper/file.mp3");
    QString start;
    const ScopedFileDialogScript script([&](const FileDialogRequest& request) {
        start = request.startFolder;
        return QStringList{};
    });
    ShowOpenFilesDialog(nullptr, true, "t", kAudio);
    EXPECT_EQ(start, home.scratch());
}

TEST(ColorDialog, CancelIsMinusOneAndCustomColoursAreSetOnce) {
    {
        const ScopedColorScript script([](bool) { return std::nullopt; });
        EXPECT_EQ(ShowColorDialog(nullptr, false), -1);
    }
    EXPECT_EQ(QColorDialog::customColor(0), QColor(139, 155, 184));
    EXPECT_EQ(QColorDialog::customColor(7), QColor(236, 164, 236));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(160, 160, 160));
    // The user's change lasts for the run.
    QColorDialog::setCustomColor(0, QColor(1, 2, 3));
    const ScopedColorScript script([](bool) { return QColor(0x12, 0x34, 0x56); });
    EXPECT_EQ(ShowColorDialog(nullptr, false), 0x563412);
    EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 2, 3));
}

TEST(FolderPicker, ScriptedAnswerAndMissingRootIgnored) {
    FolderRequest asked;
    const ScopedFolderScript script([&](const FolderRequest& request) {
        asked = request;
        return QStringLiteral("/tmp");
    });
    EXPECT_EQ(
        BrowseForFolder("Select a temporary directory", "/var", nullptr, true, "/no/such/root"),
        "/tmp");
    EXPECT_EQ(asked.title, "Select a temporary directory");
    EXPECT_EQ(asked.initialFolder, "/var");
    EXPECT_TRUE(asked.root.isEmpty());
}
