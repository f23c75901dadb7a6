/*
 * Drives the open, save, colour and folder dialogs through scripted answers: each scoped script
 * receives the request the dialog would show and returns the paths, colour or folder picked. Open
 * dialogs store the last file picked as one remembered path in the settings, and later open
 * dialogs derive their start folder and offered name from it. Save dialogs neither read nor write
 * it. Results come back as a FileDialogResult whose Names list depends on the number of files
 * picked, and cancelling yields an empty record.
 */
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

// A single filter whose description and pattern reach the script unchanged in request.filters,
// with patterns separated by "; ".
const QList<FileFilter> kAudio{
    {QStringLiteral("Audio files (*.wav; *.mp3)"), QStringLiteral("*.wav; *.mp3")}};

// Reads the setting that open dialogs write after a pick; it stays empty while nothing has been
// picked.
QString remembered() {
    return vantrel::settings::GetSetting(QStringLiteral("Vantrel"), QStringLiteral("path"),
                                         QStringLiteral("last_path"));
}

// Each case starts with an empty store and the store-backed memory.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { vantrel::settings::installOpenFolderMemory(); }
    // Replaces the memory installed in SetUp with an empty one after each case.
    void TearDown() override { setStartFolderMemory({}); }
    ScopedProgramHome home;
};

} // namespace

TEST_F(FileDialogs, OneFileBecomesTheNextStartFolder) {
    // The space in the name shows that names pass through unquoted.
    const QString song = writeFile(home.scratch() + "/a b.mp3", "x");
    QList<FileDialogRequest> seen;
    const ScopedFileDialogScript script([&](const FileDialogRequest& request) {
        seen << request;
        return QStringList{song};
    });
    // Nothing is remembered yet, so this request starts in the home folder (checked on seen[0]).
    const FileDialogResult first = ShowOpenFilesDialog(nullptr, true, "Select files", kAudio);
    ASSERT_FALSE(first.Cancelled);
    EXPECT_EQ(first.Count, 1);
    // With one file, Names holds the full path first and then the bare file name.
    EXPECT_EQ(first.Names, (QStringList{song, "a b.mp3"}));
    // An open dialog's Folder has no trailing slash; the save dialog's does.
    EXPECT_EQ(first.Folder, home.scratch());
    EXPECT_EQ(remembered(), song);

    // The remembered song makes this request start in its folder and offer its name.
    ShowOpenFilesDialog(nullptr, true, "Select files", kAudio);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].startFolder, QDir::homePath());
    EXPECT_EQ(seen[0].title, "Select files");
    EXPECT_EQ(seen[0].filters.value(0).description, "Audio files (*.wav; *.mp3)");
    EXPECT_EQ(seen[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(seen[1].startFolder, home.scratch());
    EXPECT_EQ(seen[1].initialName, "a b.mp3");
}

// The one remembered path names the last file chosen in any open dialog; a
// dialog offers it again only when its own filter lists such files, and the
// save dialog offers nothing but the name its caller gives.
TEST_F(FileDialogs, EachDialogOffersOnlyNamesItsFilterLists) {
    const QList<FileFilter> lists{{QStringLiteral(" (*.abp)"), QStringLiteral("*.abp")}};
    const QString song = writeFile(home.scratch() + "/morning.mp3", "x");
    const QString list = writeFile(home.scratch() + "/mylist.abp", "x");
    QList<FileDialogRequest> seen;
    // One answer per dialog in call order; an empty answer cancels. Trace: the song is picked;
    // save, the first list open and the later audio open are cancelled; the second list open picks
    // mylist.abp.
    QStringList answers{song, {}, {}, list, {}, {}};
    const ScopedFileDialogScript script([&](const FileDialogRequest& request) {
        seen << request;
        const QString answer = answers.takeFirst();
        // An empty list is what the dialogs read as a cancel.
        return answer.isEmpty() ? QStringList{} : QStringList{answer};
    });
    ShowOpenFilesDialog(nullptr, true, "Select files", kAudio);
    ShowSaveFileDialog(nullptr, QString(), true, "Save Tracks List", lists);
    ShowOpenFilesDialog(nullptr, true, "Open Tracks List", lists);
    ShowOpenFilesDialog(nullptr, true, "Open Tracks List", lists);
    ShowOpenFilesDialog(nullptr, true, "Select files", kAudio);
    ShowOpenFilesDialog(nullptr, true, "Open Tracks List", lists);
    ASSERT_EQ(seen.size(), 6);
    // Both picked files live in the scratch folder, so every request after the first starts there.
    for (const qsizetype i : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(seen[i].title.toStdString());
        EXPECT_EQ(seen[i].startFolder, home.scratch());
    }
    EXPECT_EQ(seen[1].initialName, "");
    EXPECT_EQ(seen[2].initialName, "");
    EXPECT_EQ(seen[3].initialName, "");
    EXPECT_EQ(seen[4].initialName, "");
    // Only here do the remembered file and the dialog's filter agree: mylist.abp matches *.abp.
    // seen[2] and seen[3] saw the song, and seen[4] saw the list under the audio filter.
    EXPECT_EQ(seen[5].initialName, "mylist.abp");
    // Cancelled dialogs left the stored path alone; only the second pick replaced the song.
    EXPECT_EQ(remembered(), list);
}

// Several files picked in another folder make it the next dialog's start,
// as one file does; the next dialog offers no file name then.
TEST_F(FileDialogs, SeveralFilesMakeTheirFolderTheNextStart) {
    const QString before = writeFile(home.scratch() + "/1.wav", "x");
    const QString other = home.scratch("other");
    const QString a = writeFile(other + "/a.wav", "x");
    const QString b = writeFile(other + "/b.wav", "x");
    // Seeding a file in the scratch folder makes the first dialog start there, not in other.
    vantrel::settings::SaveSetting("Vantrel", "path", "last_path", before);
    QList<FileDialogRequest> seen;
    const ScopedFileDialogScript script([&](const FileDialogRequest& request) {
        seen << request;
        return QStringList{b, a};
    });
    const FileDialogResult result = ShowOpenFilesDialog(nullptr, true, "t", kAudio);
    EXPECT_EQ(result.Count, 2);
    EXPECT_EQ(result.Folder, other);
    // With several files, Names starts with an empty slot and then lists the bare names in the
    // order picked.
    EXPECT_EQ(result.Names, (QStringList{"", "b.wav", "a.wav"}));
    ShowOpenFilesDialog(nullptr, true, "t", kAudio);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].startFolder, home.scratch());
    EXPECT_EQ(seen[1].startFolder, other);
    // After several picks there is no single file to offer, only their folder.
    EXPECT_EQ(seen[1].initialName, "");
}

TEST_F(FileDialogs, FilesInTheRootGiveAFolderEndingInSlash) {
    const ScopedFileDialogScript script([](const FileDialogRequest&) {
        return QStringList{"/x.mp3", "/y.mp3", "/z.mp3"};
    });
    const FileDialogResult result = ShowOpenFilesDialog(nullptr, true, "t", kAudio);
    // Stripping the names leaves "/" itself, not an empty folder.
    EXPECT_EQ(result.Folder, "/");
    EXPECT_EQ(result.Count, 3);
    // Index 3 is the third file, because index 0 is the empty slot.
    EXPECT_EQ(result.Names.value(3), "z.mp3");
}

TEST_F(FileDialogs, CancelGivesTheEmptyRecord) {
    const ScopedFileDialogScript script([](const FileDialogRequest&) { return QStringList{}; });
    // One scripted cancel is checked against both an open and a save dialog.
    for (const FileDialogResult& result :
         {ShowOpenFilesDialog(nullptr, true, "t", kAudio),
          ShowSaveFileDialog(nullptr, QString(), true, "t", kAudio)}) {
        EXPECT_TRUE(result.Cancelled);
        EXPECT_EQ(result.Count, 0);
        EXPECT_TRUE(result.Folder.isEmpty());
        EXPECT_TRUE(result.Names.isEmpty());
    }
    // A cancel writes nothing to the remembered path.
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
    // Folder ends in a slash, so Folder plus Names[1] gives back target: scratch + "/" + "list".
    EXPECT_EQ(result.Folder, home.scratch() + "/");
    EXPECT_EQ(result.Names.value(1), "list");
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::Save);
    // Saving never updates the remembered path.
    EXPECT_TRUE(remembered().isEmpty());
}

TEST_F(FileDialogs, VanishedStartFolderFallsBackToAnExistingParent) {
    // Neither gone nor gone/deeper exists on disk.
    vantrel::settings::SaveSetting("Vantrel", "path", "last_path",
                                   home.scratch() + "/gone/deeper/file.mp3");
    QString start;
    const ScopedFileDialogScript script([&](const FileDialogRequest& request) {
        start = request.startFolder;
        return QStringList{};
    });
    ShowOpenFilesDialog(nullptr, true, "t", kAudio);
    // The start folder climbs past both missing folders to the nearest one that exists.
    EXPECT_EQ(start, home.scratch());
}

TEST(ColorDialog, CancelIsMinusOneAndCustomColoursAreSetOnce) {
    {
        // No colour means the user cancelled.
        const ScopedColorScript script([](bool) { return std::nullopt; });
        EXPECT_EQ(ShowColorDialog(nullptr, false), -1);
    }
    // Calling ShowColorDialog filled the custom colour slots, checked here at slots 0, 7 and 15.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(139, 155, 184));
    EXPECT_EQ(QColorDialog::customColor(7), QColor(236, 164, 236));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(160, 160, 160));
    // The user's change lasts for the run.
    QColorDialog::setCustomColor(0, QColor(1, 2, 3));
    const ScopedColorScript script([](bool) { return QColor(0x12, 0x34, 0x56); });
    // The result packs red into the low byte: red 0x12, green 0x34, blue 0x56 give 0x563412.
    EXPECT_EQ(ShowColorDialog(nullptr, false), 0x563412);
    // The second call did not write the defaults again over slot 0.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 2, 3));
}

TEST(FolderPicker, ScriptedAnswerAndMissingRootIgnored) {
    FolderRequest asked;
    const ScopedFolderScript script([&](const FolderRequest& request) {
        asked = request;
        return QStringLiteral("/tmp");
    });
    // The root folder does not exist, so the request carries an empty root.
    EXPECT_EQ(
        BrowseForFolder("Select a temporary directory", "/var", nullptr, true, "/no/such/root"),
        "/tmp");
    EXPECT_EQ(asked.title, "Select a temporary directory");
    EXPECT_EQ(asked.initialFolder, "/var");
    EXPECT_TRUE(asked.root.isEmpty());
}
