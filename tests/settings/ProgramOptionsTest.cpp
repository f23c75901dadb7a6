/*
 * Tests loading program options from a store kept in a ScopedProgramHome, and
 * ensureApplicationKeys, which makes the key tree on first start. The tests cover fallbacks for a
 * fresh home, the values written at first start, stored values that later starts keep, parsing
 * each value on its own where an unconvertible text leaves the field as it was, and the
 * ParallelJobs range. The set helper writes one text value with type 1 under applicationKeyRoot().
 */
#include "settings/ProgramOptions.h"
#include "TestEnvironment.h"
#include "settings/RegistryRoutines.h"

#include <QDir>
#include <QFileInfo>

#include <tuple>

#include <gtest/gtest.h>

using namespace vantrel::settings;

namespace {

class ProgramOptionsTest : public ::testing::Test {
protected:
    // ASSERT_TRUE in a helper returns only from the helper; the failure is recorded and the test
    // goes on.
    void set(const QString& subkey, const QString& name, const QString& value) {
        RegistryRoutines key;
        key.KeyRoot = applicationKeyRoot();
        key.Subkey = subkey;
        ASSERT_TRUE(key.SetRegistryValue(name, value, 1));
    }
    vantrel::test::ScopedProgramHome home;
};

} // namespace

// No key tree is made here; TempDir falls back to home/temp/ and the folder exists after the load,
// and SoundFile falls back to home/sound/notify.wav.
TEST_F(ProgramOptionsTest, FreshMachineGivesTheFallbacks) {
    Options options;
    loadProgramOptions(options);
    EXPECT_FALSE(options.ShowPlayer);
    EXPECT_FALSE(options.AutoSaveTracksList);
    EXPECT_EQ(options.AppColor, 0u);
    EXPECT_EQ(options.TempDir, home.home() + "/temp/");
    EXPECT_TRUE(QFileInfo(options.TempDir).isDir());
    EXPECT_EQ(options.SoundFile, home.home() + "/sound/notify.wav");
    EXPECT_EQ(options.DefaultMp3Quality, 0);
    EXPECT_EQ(options.DefaultMp3Bitrate, 0);
    EXPECT_EQ(options.NoticeAppCommand, QString());
}

// Only the listed values are written at first start: the comparison takes all values of each
// subkey, so Events must be empty and no extra value may appear. A load then gives those colours
// and MP3 settings.
TEST_F(ProgramOptionsTest, FirstStartCreatesTheKeyTreeWithTheInstallersValues) {
    ensureApplicationKeys();
    const std::tuple<const char*, const char*, QString> initial[] = {
        {"General", "picColor", QString::number(kInitialAppColor)},
        {"General", "picTextColor", QString::number(kInitialFontColor)},
        {"Formats\\MP3", "cboMP3Bit", "128"},
        {"Formats\\MP3", "cboMP3VBRBit", "320"},
        {"Formats\\MP3", "cboQualityMP3", "2"}};
    for (const char* subkey : {"General", "Events", "Formats\\MP3"}) {
        RegistryRoutines key;
        key.KeyRoot = applicationKeyRoot();
        key.Subkey = QString::fromLatin1(subkey);
        EXPECT_TRUE(key.KeyExists()) << subkey;
        QMap<QString, QVariant> expected;
        for (const auto& [where, name, value] : initial) {
            if (QLatin1String(where) == QLatin1String(subkey)) {
                expected.insert(QString::fromLatin1(name), value);
            }
        }
        EXPECT_EQ(
            key.EnumRegistryValues(RootKey::LocalMachine, applicationKeyRoot() + "\\" + subkey),
            expected)
            << subkey;
    }
    RegistryRoutines browser;
    browser.KeyRoot = browserKeyRoot();
    browser.Subkey = QStringLiteral("Display");
    EXPECT_TRUE(browser.KeyExists());

    // A fresh start reads a dark blue title bar with white text.
    Options options;
    loadProgramOptions(options);
    EXPECT_EQ(options.AppColor, 0x00800000u);
    EXPECT_EQ(options.FontColor, 0x00FFFFFFu);
    EXPECT_EQ(options.DefaultMp3Bitrate, 128);
    EXPECT_EQ(options.DefaultMp3MaxVbrBitrate, 320);
    EXPECT_EQ(options.DefaultMp3Quality, 2);
}

// A second ensureApplicationKeys keeps "0", "" and "7"; an empty bitrate leaves the preset 64,
// while FontColor still has its first-start value.
TEST_F(ProgramOptionsTest, LaterStartsNeverReplaceAStoredValue) {
    ensureApplicationKeys();
    set("General", "picColor", "0");
    set("Formats\\MP3", "cboMP3Bit", "");
    set("Formats\\MP3", "cboQualityMP3", "7");
    ensureApplicationKeys();
    Options options;
    options.DefaultMp3Bitrate = 64;
    loadProgramOptions(options);
    EXPECT_EQ(options.AppColor, 0u);
    EXPECT_EQ(options.DefaultMp3Bitrate, 64); // "" is no bitrate: left as it was
    EXPECT_EQ(options.DefaultMp3Quality, 7);
    EXPECT_EQ(options.FontColor, 0x00FFFFFFu);
}

// Each value is read on its own: "7" counts as on, "yes" leaves ShowGridLines at its preset true,
// a VBR bitrate of 100 leaves 256, and a TempDir stored by hand is not created.
TEST_F(ProgramOptionsTest, StoredValuesLoadEachOnItsOwn) {
    ensureApplicationKeys();
    set("General", "chkDisplayPlayer", "1");
    set("General", "chkDisplayTitle", "7");      // any number but 0 is set
    set("General", "chkDisplayGridLine", "yes"); // does not convert: left as it was
    set("General", "picColor", "16777215");
    set("General", "txtTempDIr", "/no/such/folder/");
    set("Events", "chkPlaySound", "1");
    set("Events", "txtPlayAtEnd", "/sounds/ding.wav");
    set("Events", "txtAppNotice", "notify-send done");
    set("Formats\\MP3", "cboMP3Bit", "192");
    set("Formats\\MP3", "cboMP3VBRBit", "100"); // not in the list
    set("Formats\\MP3", "cboQualityMP3", "4");
    set("Formats\\MP3", "chkMP3VBR", "1");

    Options options;
    options.ShowGridLines = true;
    options.DefaultMp3MaxVbrBitrate = 256;
    loadProgramOptions(options);
    EXPECT_TRUE(options.ShowPlayer);
    EXPECT_TRUE(options.ShowTitleBar);
    EXPECT_TRUE(options.ShowGridLines);
    EXPECT_EQ(options.AppColor, 16777215u);
    EXPECT_EQ(options.TempDir, "/no/such/folder/");
    EXPECT_FALSE(QFileInfo::exists("/no/such/folder"));
    EXPECT_TRUE(options.PlaySound);
    EXPECT_EQ(options.SoundFile, "/sounds/ding.wav");
    EXPECT_EQ(options.NoticeAppCommand, "notify-send done");
    EXPECT_EQ(options.DefaultMp3Bitrate, 192);
    EXPECT_EQ(options.DefaultMp3MaxVbrBitrate, 256);
    EXPECT_EQ(options.DefaultMp3Quality, 4);
    EXPECT_TRUE(options.DefaultMp3Vbr);
}

// With 5 in the field before each load: missing, "", "0" and "-2" give 0; "x" leaves 5;
// "99999999999" is capped at 1 << 16, which is 65536.
TEST_F(ProgramOptionsTest, ParallelJobsReadsAPositiveNumberAndZeroForAnythingBelow) {
    ensureApplicationKeys();
    struct Case {
        const char* stored; // nullptr: no value
        int expected;
    };
    // Before each load the field holds 5, so "left as it was" shows.
    const Case cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"3", 3},
                          {"-2", 0},    {"x", 5}, {"", 0},  {"99999999999", 1 << 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        RegistryRoutines key;
        key.KeyRoot = applicationKeyRoot();
        key.Subkey = QStringLiteral("Formats\\MP3");
        if (c.stored) {
            set("Formats\\MP3", "ParallelJobs", QString::fromLatin1(c.stored));
        } else {
            // Removes the value so the missing case reads no stored value at all.
            key.DeleteValue(QStringLiteral("ParallelJobs"));
        }
        Options options;
        options.ParallelJobs = 5;
        loadProgramOptions(options);
        EXPECT_EQ(options.ParallelJobs, c.expected);
    }
}
