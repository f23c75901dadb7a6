/*
 * Checks RegistryRoutines against the store file at RegistryStore::defaultPath. On a key that was
 * never created, reads fall back to their defaults and writes fail without making the file. Once
 * the key exists, typed writes read back, with value names matched regardless of case. Deleting
 * and enumerating keys and values report their results, and the file stays readable registry
 * export text. Every test builds its key with appKey under one fixed root and gets a fresh program
 * home from the fixture, so the tests share paths but never state. The last test forks writers and
 * kills them, to show that a rewrite of the store is all or nothing.
 */
#include "settings/RegistryRoutines.h"
#include "TestEnvironment.h"
#include "settings/RegistryStore.h"
#include "settings/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel::settings;

namespace {

// KeyRoot and Subkey together name the key in the store, under HKEY_LOCAL_MACHINE. The raw lookup
// in StoredStringKeepsExactlyItsCharacters shows the joined path for the Events subkey.
RegistryRoutines appKey(const QString& subkey) {
    RegistryRoutines key;
    key.KeyRoot = QStringLiteral("SOFTWARE\\Kelvara\\Vantrel");
    key.Subkey = subkey;
    return key;
}

class RegistryRoutinesTest : public ::testing::Test {
protected:
    // Gives each test its own program home, so the store file does not exist when a test begins;
    // MissingKeyReadsFallBackAndWritesFail depends on that.
    vantrel::test::ScopedProgramHome home;
};

} // namespace

TEST_F(RegistryRoutinesTest, MissingKeyReadsFallBackAndWritesFail) {
    const RegistryRoutines key = appKey(QStringLiteral("General"));
    EXPECT_FALSE(key.KeyExists());
    // With no default, a missing value reads as an invalid QVariant; with a default, that default
    // comes back unchanged.
    EXPECT_FALSE(key.GetRegistryValue(QStringLiteral("chkDisplayPlayer")).isValid());
    EXPECT_EQ(key.GetRegistryValue(QStringLiteral("x"), QStringLiteral("dflt")).toString(),
              QStringLiteral("dflt"));
    // SetRegistryValue does not create a missing key, so the write fails, and the next check shows
    // that not even the store file gets made.
    EXPECT_FALSE(key.SetRegistryValue(QStringLiteral("chkDisplayPlayer"), 1, 1));
    EXPECT_FALSE(QFile::exists(RegistryStore::defaultPath()));
}

TEST_F(RegistryRoutinesTest, TypedValuesRoundTrip) {
    const RegistryRoutines key = appKey(QStringLiteral("General"));
    // The key must exist before any value can be written; see
    // MissingKeyReadsFallBackAndWritesFail.
    ASSERT_TRUE(key.CreateKey());
    ASSERT_TRUE(key.KeyExists());

    const QString longText(3000, QLatin1Char('x'));
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    // Each case is written with its type code and read back. The expected value differs from the
    // written one where the type converts it: type 1 stores text, so the number 16777215 reads
    // back as the string "16777215", and type 2 replaces %VANTREL_TEST_VAR% with that variable's
    // value from the environment.
    struct Case {
        const char* name;
        QVariant value;
        qint32 type;
        QVariant expected;
    };
    const Case cases[] = {
        {"sz", QStringLiteral("plain \"quoted\" back\\slash"), 1,
         QStringLiteral("plain \"quoted\" back\\slash")},
        {"number", 16777215, 1, QStringLiteral("16777215")},
        {"long", longText, 1, longText},
        {"unicode", QStringLiteral("Grüße ☃"), 1, QStringLiteral("Grüße ☃")},
        {"lines", QStringLiteral("one\r\ntwo"), 1, QStringLiteral("one\r\ntwo")},
        {"empty", QString(), 1, QString()},
        {"binary", bytes, 3, bytes},
        {"dword", 305419896, 4, 305419896},
        {"expand", QStringLiteral("%VANTREL_TEST_VAR%/x"), 2, QStringLiteral("expanded/x")},
        {"multi", QStringLiteral("a"), 7, QStringLiteral("a")},
    };
    // Set before any write or read, so the type 2 case finds the variable whenever it is expanded;
    // the expected result is "expanded/x".
    qputenv("VANTREL_TEST_VAR", "expanded");
    for (const Case& c : cases) {
        // All values are written before any is read, so each read also shows that later writes to
        // the same key left the earlier values intact.
        ASSERT_TRUE(key.SetRegistryValue(QString::fromLatin1(c.name), c.value, c.type)) << c.name;
    }
    for (const Case& c : cases) {
        EXPECT_EQ(key.GetRegistryValue(QString::fromLatin1(c.name)), c.expected) << c.name;
    }
    // Value names are matched without regard to case, as in the registry.
    EXPECT_EQ(key.GetRegistryValue(QStringLiteral("SZ")).toString(), cases[0].expected.toString());
    // Unknown types write nothing and still count as success.
    EXPECT_TRUE(key.SetRegistryValue(QStringLiteral("odd"), 1, 99));
    EXPECT_FALSE(key.GetRegistryValue(QStringLiteral("odd")).isValid());
}

TEST_F(RegistryRoutinesTest, StoredStringKeepsExactlyItsCharacters) {
    const RegistryRoutines key = appKey(QStringLiteral("Events"));
    ASSERT_TRUE(key.CreateKey());
    ASSERT_TRUE(key.SetRegistryValue(QStringLiteral("txtAppNotice"), QStringLiteral("abc"), 1));
    const auto raw = RegistryStore().value(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\Events"),
        QStringLiteral("txtAppNotice"));
    ASSERT_TRUE(raw);
    // A stored string carries exactly one terminating zero byte, and the read drops it again:
    // "abc" is kept as the four bytes "abc\0".
    EXPECT_EQ(raw->data, QByteArray("abc\0", 4));
    EXPECT_EQ(key.GetRegistryValue(QStringLiteral("txtAppNotice")).toString(), "abc");
}

TEST_F(RegistryRoutinesTest, TrimNull) {
    // TrimNull cuts at the first zero character and drops everything after it, so "abc\0def" gives
    // "abc". A string without a zero comes back unchanged, and a null string stays null.
    EXPECT_EQ(RegistryRoutines::TrimNull(QStringLiteral("abc") + QChar(u'\0') + "def"), "abc");
    EXPECT_EQ(RegistryRoutines::TrimNull(QStringLiteral("abc")), "abc");
    EXPECT_EQ(RegistryRoutines::TrimNull(QString()), QString());
}

TEST_F(RegistryRoutinesTest, KeyLevelOperations) {
    RegistryRoutines key = appKey(QStringLiteral("Formats\\MP3"));
    ASSERT_TRUE(key.CreateKey());
    ASSERT_TRUE(key.SetRegistryValue(QStringLiteral("cboMP3Bit"), 128, 1));
    // DeleteValue returns a status code rather than a bool: success the first time, then
    // file-not-found once the value is gone.
    EXPECT_EQ(key.DeleteValue(QStringLiteral("cboMP3Bit")), kErrorSuccess);
    EXPECT_EQ(key.DeleteValue(QStringLiteral("cboMP3Bit")), kErrorFileNotFound);
    ASSERT_TRUE(key.SetRegistryValue(QStringLiteral("b"), QByteArray("\x0a\xff", 2), 3));
    ASSERT_TRUE(key.SetRegistryValue(QStringLiteral("d"), 7, 4));

    // Only the direct children of the given path are listed, so the nested MP3 key shows up as its
    // parent Formats, never as Formats\MP3.
    const auto keys =
        key.EnumRegistryKeys(RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Kelvara\\Vantrel"));
    EXPECT_EQ(keys.keys(), QStringList{QStringLiteral("Formats")});
    const auto values = key.EnumRegistryValues(
        RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Kelvara\\Vantrel\\Formats\\MP3"));
    // Enumeration gives binary values as lowercase hex pairs separated by spaces, so the bytes
    // 0x0a and 0xff read "0a ff"; a type 4 value comes back as a number.
    EXPECT_EQ(values.value(QStringLiteral("b")).toString(), "0a ff");
    EXPECT_EQ(values.value(QStringLiteral("d")).toInt(), 7);

    // DeleteKey takes a path below KeyRoot and removes the key with everything under it, so the
    // MP3 key is gone too, and a second delete of the same path fails.
    EXPECT_TRUE(key.DeleteKey(QStringLiteral("Formats")));
    EXPECT_FALSE(key.KeyExists());
    EXPECT_FALSE(key.DeleteKey(QStringLiteral("Formats")));
}

TEST_F(RegistryRoutinesTest, UserSettingsAreaHasDefaultsAndMakesItsKeys) {
    // While nothing is stored, GetSetting returns the default passed in. SaveSetting needs no key
    // made beforehand, and afterwards the same read returns the saved text.
    EXPECT_EQ(GetSetting("Vantrel", "path", "last_path", "/home/x"), "/home/x");
    EXPECT_TRUE(SaveSetting("Vantrel", "path", "last_path", "/music"));
    EXPECT_EQ(GetSetting("Vantrel", "path", "last_path", "/home/x"), "/music");
}

TEST_F(RegistryRoutinesTest, FileIsReadableRegText) {
    const RegistryRoutines key = appKey(QStringLiteral("General"));
    ASSERT_TRUE(key.CreateKey());
    ASSERT_TRUE(key.SetRegistryValue(QStringLiteral("picColor"), 255, 1));
    const QByteArray text = vantrel::test::readFile(RegistryStore::defaultPath());
    // The file opens with the registry editor header and uses CRLF line ends; a type 1 number is
    // written as a quoted string, "255".
    EXPECT_TRUE(text.startsWith("Windows Registry Editor Version 5.00\r\n"));
    EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\General]\r\n"
                              "\"picColor\"=\"255\"\r\n"));
}

// A writer killed at any moment leaves the store either as it was or as it
// was meant to become: never a truncated or mixed file.
TEST_F(RegistryRoutinesTest, KilledWriterNeverLeavesAPartialStore) {
    const RegistryRoutines key = appKey(QStringLiteral("General"));
    ASSERT_TRUE(key.CreateKey());
    const QString big(200000, QLatin1Char('o'));
    // Starts the value as a 200000-character string so that every rewrite is large and slow, which
    // raises the chance that a kill lands in the middle of one.
    ASSERT_TRUE(key.SetRegistryValue(QStringLiteral("v"), big, 1));
    const QString other(200000, QLatin1Char('n'));

    // A kill while a new store is being written leaves its hidden temporary
    // file beside the store: those rounds show the test hit a write.
    const QDir folder = QFileInfo(vantrel::settings::RegistryStore::defaultPath()).absoluteDir();
    // QDir::Hidden is needed because the temporary files' names start with a dot.
    const auto temporaries = [&folder] {
        return folder.entryList({QStringLiteral(".Vantrel.reg.*.part")},
                                QDir::Files | QDir::Hidden);
    };
    auto* rng = QRandomGenerator::global();
    // Reading the store takes part of each cycle, so about one kill in five
    // lands in a write on a quiet machine, far fewer on a busy one: the test
    // goes on until five have, each round checking the store.
    const int kWanted = 5;
    // Caps the loop, so a machine where kills rarely hit a write stops after 1500 rounds and fails
    // the final check instead of looping without end.
    const int kMaxRounds = 1500;
    int duringWrite = 0;
    int round = 0;
    for (; round < kMaxRounds && duringWrite < kWanted; ++round) {
        // Each round forks a child that rewrites the value over and over, alternating between the
        // two strings of equal length, so whenever it dies the store should hold one of them in
        // full.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                // The child never leaves this loop; it ends only through the SIGKILL below, so no
                // test code runs after it in the child.
                key.SetRegistryValue(QStringLiteral("v"), i % 2 ? big : other, 1);
            }
        }
        // Waits between 1 and 30 ms, chosen at random, so the kills land at varying points of the
        // read and write cycle.
        usleep(static_cast<useconds_t>(rng->bounded(1000, 30000)));
        kill(child, SIGKILL);
        // Reaps the child before reading, so no writer is still running when the store is checked.
        waitpid(child, nullptr, 0);
        const QString value = key.GetRegistryValue(QStringLiteral("v")).toString();
        // A truncated or mixed file would read back as some other content, and the failure message
        // reports the round and the size that was read.
        ASSERT_TRUE(value == big || value == other)
            << "round " << round << " size " << value.size();
        const QStringList left = temporaries();
        // A leftover temporary file means this kill interrupted a write. It is removed, so the
        // next round counts only a temporary file that round leaves.
        duringWrite += left.isEmpty() ? 0 : 1;
        for (const QString& name : left) {
            QFile::remove(folder.filePath(name));
        }
    }
    // Printed so the log shows how many rounds it took to get the five kills during a write, a
    // count that changes with the machine's load.
    std::printf("kills during a write: %d of %d\n", duringWrite, round);
    EXPECT_GE(duringWrite, kWanted);
}
