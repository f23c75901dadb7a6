// The settings config types: what they store, read back, and that saving them
// is one store transaction.
#include "TestEnvironment.h"
#include "settings/BrowserDisplayConfig.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "settings/RegistryStore.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vantrel::settings;

namespace {

// Reads one value under applicationKeyRoot() and the subkey; a value that was never stored reads
// as an invalid QVariant.
QVariant stored(const QString& subkey, const QString& name) {
    RegistryRoutines key;
    key.KeyRoot = applicationKeyRoot();
    key.Subkey = subkey;
    return key.GetRegistryValue(name);
}

// Every value the options dialog edits, none at its default.
Options edited() {
    // Every flag set true and texts with a space, a non-ASCII letter, quotes and a newline, so a
    // round trip that alters or drops any value shows.
    Options options;
    options.UseProgramBrowser = true;
    options.CloseAddWindowAfterAddingFiles = true;
    options.TransparentOnOnTop = true;
    options.AutoSaveTracksList = true;
    options.EraseTmpOnOpen = true;
    options.EraseTmpOnExit = true;
    options.ShowPlayer = true;
    options.ShowGridLines = true;
    options.ShowGridHotTrack = true;
    options.ShowTitleBar = true;
    // Stored as the decimal texts "255" and "65280", as the table below checks.
    options.AppColor = 0x0000FF;
    options.FontColor = 0x00FF00;
    options.TempDir = QStringLiteral("/tmp/vantrel temp/");
    options.EjectCD = true;
    options.TurnOffComputer = true;
    options.PlaySound = true;
    options.SoundFile = QStringLiteral("/sounds/dïng.wav");
    options.NoticeApp = true;
    options.NoticeAppCommand = QStringLiteral("notify-send 'burnt'\nsecond line");
    options.DefaultMp3Bitrate = 256;
    options.DefaultMp3Quality = 5;
    options.DefaultMp3MaxVbrBitrate = 192;
    options.DefaultMp3Vbr = true;
    options.DefaultMp3CopyTags = true;
    options.ConvertMp3AsWell = true;
    return options;
}

// The ScopedProgramHome member is built before SetUp runs, so ensureApplicationKeys makes its key
// tree in that home.
class OptionsConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplicationKeys(); }
    vantrel::test::ScopedProgramHome home;
};

TEST_F(OptionsConfigTest, SavedOptionsReadBackAndKeepTheirStoredTexts) {
    const Options saved = edited();
    ASSERT_TRUE(saveProgramOptions(saved));
    Options loaded;
    loadProgramOptions(loaded);
    EXPECT_TRUE(loaded.UseProgramBrowser && loaded.CloseAddWindowAfterAddingFiles &&
                loaded.TransparentOnOnTop && loaded.AutoSaveTracksList && loaded.EraseTmpOnOpen &&
                loaded.EraseTmpOnExit && loaded.ShowPlayer && loaded.ShowGridLines &&
                loaded.ShowGridHotTrack && loaded.ShowTitleBar && loaded.EjectCD &&
                loaded.TurnOffComputer && loaded.PlaySound && loaded.NoticeApp &&
                loaded.DefaultMp3Vbr && loaded.DefaultMp3CopyTags && loaded.ConvertMp3AsWell);
    EXPECT_EQ(loaded.AppColor, saved.AppColor);
    EXPECT_EQ(loaded.FontColor, saved.FontColor);
    EXPECT_EQ(loaded.TempDir, saved.TempDir);
    EXPECT_EQ(loaded.SoundFile, saved.SoundFile);
    EXPECT_EQ(loaded.NoticeAppCommand, saved.NoticeAppCommand);
    EXPECT_EQ(loaded.DefaultMp3Bitrate, 256);
    EXPECT_EQ(loaded.DefaultMp3Quality, 5);
    EXPECT_EQ(loaded.DefaultMp3MaxVbrBitrate, 192);

    // The names and texts every earlier version stored and reads.
    const std::tuple<const char*, const char*, QString> texts[] = {
        {"General", "chkDisplayPlayer", "1"},
        {"General", "chkAutoSaveTraksList", "1"},
        {"General", "picColor", "255"},
        {"General", "picTextColor", "65280"},
        {"General", "txtTempDIr", "/tmp/vantrel temp/"},
        {"Events", "chkOpenDestFolder", "1"},
        {"Events", "txtPlayAtEnd", QStringLiteral("/sounds/dïng.wav")},
        {"Formats\\MP3", "cboMP3Bit", "256"},
        {"Formats\\MP3", "cboQualityMP3", "5"},
        {"Formats\\MP3", "cboMP3VBRBit", "192"},
        {"Formats\\MP3", "chkConvertMP3AsWell", "1"}};
    for (const auto& [subkey, name, text] : texts) {
        EXPECT_EQ(stored(QString::fromLatin1(subkey), QString::fromLatin1(name)), QVariant(text))
            << name;
    }
    // Values the dialog does not edit are not written by it.
    EXPECT_FALSE(stored(QStringLiteral("Events"), QStringLiteral("chkVerify")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("Formats\\MP3"), QStringLiteral("ParallelJobs")).isValid());

    // No bitrate chosen is stored as an empty text, as the dialog always did.
    Options none = saved;
    // A bitrate of 0 is stored as an empty text, and the raw data in the store is exactly one zero
    // byte.
    none.DefaultMp3Bitrate = 0;
    ASSERT_TRUE(saveProgramOptions(none));
    EXPECT_EQ(stored(QStringLiteral("Formats\\MP3"), QStringLiteral("cboMP3Bit")),
              QVariant(QString()));
    const auto raw =
        RegistryStore().value(QStringLiteral("HKEY_LOCAL_MACHINE\\") + applicationKeyRoot() +
                                  QStringLiteral("\\Formats\\MP3"),
                              QStringLiteral("cboMP3Bit"));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->data, QByteArray(1, '\0'));
}

// Saving the loaded values first makes sure a store file exists to compare against; the fault test
// then checks its bytes are unchanged.
TEST_F(OptionsConfigTest, AFaultPartWayThroughSavingLeavesTheStoreWhollyOldOrWhollyNew) {
    Options old;
    loadProgramOptions(old);
    ASSERT_TRUE(saveProgramOptions(old));
    const QString path = RegistryStore::defaultPath();
    const QByteArray before = vantrel::test::readFile(path);
    ASSERT_FALSE(before.isEmpty());

    const Options changed = edited();
    qsizetype reached = 0;
    // saveProgramOptions calls this with the count of values set so far; throwing at 10 stops the
    // save part way, and the exception leaves saveProgramOptions as is.
    const auto faultAfterTenth = [&reached](qsizetype valuesSet) {
        reached = valuesSet;
        if (valuesSet == 10) {
            throw std::runtime_error("the program died here");
        }
    };
    EXPECT_THROW(saveProgramOptions(changed, faultAfterTenth), std::runtime_error);
    EXPECT_EQ(reached, 10);
    EXPECT_EQ(vantrel::test::readFile(path), before) << "wholly old";
    Options afterFault;
    loadProgramOptions(afterFault);
    // Still the old value, which is off on a fresh store, though the changed options set it on.
    EXPECT_FALSE(afterFault.ShowPlayer);
    EXPECT_EQ(afterFault.DefaultMp3Bitrate, old.DefaultMp3Bitrate);

    qsizetype written = 0;
    EXPECT_TRUE(
        saveProgramOptions(changed, [&written](qsizetype valuesSet) { written = valuesSet; }));
    // A full save sets more than ten values, so the fault above did fall part way through.
    EXPECT_GT(written, 10);
    Options afterSave;
    loadProgramOptions(afterSave);
    EXPECT_TRUE(afterSave.ShowPlayer && afterSave.ConvertMp3AsWell) << "wholly new";
    EXPECT_EQ(afterSave.DefaultMp3Bitrate, 256);
    EXPECT_EQ(afterSave.NoticeAppCommand, changed.NoticeAppCommand);
}

// The store is read once for many values, but never stale: a change made in
// place by another program (same size, same file) is seen at the next read.
TEST_F(OptionsConfigTest, AStoreChangedInPlaceByAnotherProgramIsReadAgain) {
    Options options = edited();
    options.DefaultMp3Bitrate = 128;
    ASSERT_TRUE(saveProgramOptions(options));
    Options loaded;
    loadProgramOptions(loaded);
    ASSERT_EQ(loaded.DefaultMp3Bitrate, 128);
    const QString path = RegistryStore::defaultPath();
    QByteArray text = vantrel::test::readFile(path);
    const QByteArray from = QStringLiteral("\"cboMP3Bit\"=\"128\"").toUtf8();
    ASSERT_TRUE(text.contains(from)) << text.toStdString();
    text.replace(from, QStringLiteral("\"cboMP3Bit\"=\"192\"").toUtf8());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // rewritten in place, no new file
    ASSERT_EQ(file.write(text), text.size());
    file.close();
    loadProgramOptions(loaded);
    EXPECT_EQ(loaded.DefaultMp3Bitrate, 192);
}

// The browser's display choices as the browser stored them (one value at a
// time) read through the config type and written back leave the store byte
// for byte as it was; a value never stored reads as off.
TEST_F(OptionsConfigTest, BrowserDisplayChoicesReadAndWriteBackUnchanged) {
    RegistryRoutines display;
    display.KeyRoot = browserKeyRoot();
    display.Subkey = QStringLiteral("Display");
    ASSERT_TRUE(display.KeyExists()) << "made on the first start";
    EXPECT_FALSE(BrowserDisplayConfig::load().fastMode);
    EXPECT_FALSE(BrowserDisplayConfig::load().favouritesPane);

    ASSERT_TRUE(display.SetRegistryValue(QStringLiteral("FastMode"), QStringLiteral("1"), 1));
    ASSERT_TRUE(display.SetRegistryValue(QStringLiteral("FastNav"), QStringLiteral("0"), 1));
    const QString path = RegistryStore::defaultPath();
    const QByteArray before = vantrel::test::readFile(path);
    BrowserDisplayConfig config = BrowserDisplayConfig::load();
    EXPECT_TRUE(config.fastMode);
    EXPECT_FALSE(config.favouritesPane);
    ASSERT_TRUE(config.save());
    EXPECT_EQ(vantrel::test::readFile(path), before);

    config.favouritesPane = true;
    ASSERT_TRUE(config.save());
    EXPECT_EQ(display.GetRegistryValue(QStringLiteral("FastNav")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(display.GetRegistryValue(QStringLiteral("FastMode")), QVariant(QStringLiteral("1")));
}

// Without ensureApplicationKeys there is no key tree, so saving returns false and writes nothing.
TEST(OptionsConfig, WithoutTheKeyTreeNothingIsStoredAndSavingSaysSo) {
    vantrel::test::ScopedProgramHome home;
    EXPECT_FALSE(saveProgramOptions(edited()));
    EXPECT_FALSE(stored(QStringLiteral("General"), QStringLiteral("chkDisplayPlayer")).isValid());
}

} // namespace
