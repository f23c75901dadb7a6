// The store file as a user's settings depend on it: what cannot be read is
// never replaced, two processes never lose each other's changes, and long
// values continued over several lines survive a rewrite.
#include "settings/RegistryStore.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel::settings;
using vantrel::test::readFile;
using vantrel::test::writeFile;

namespace {

// The key's full store path, root name included, as RegistryStore methods take it;
// RegistryRoutines builds the same path from KeyRoot and Subkey.
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\General");

// A small valid store holding one user value; the tests that write it check afterwards that it is
// still there byte for byte.
const QByteArray kUserStore = "Windows Registry Editor Version 5.00\r\n\r\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\General]\r\n"
                              "\"txtTempDIr\"=\"/home/user/music temp/\"\r\n";

// Builds a string value the way the store keeps one: type Sz, the text, and one terminating zero
// byte, so text("y") holds the two bytes "y\0".
RegValue text(const QByteArray& bytes) {
    return {RegType::Sz, bytes + '\0'};
}

// Runs `check` in a forked child inside a new user namespace with no mapping:
// the child is nobody there, so files of the real root refuse it as they
// would refuse any other user. Returns the child's exit code, or -1 when the
// namespace could not be made.
int inUserNamespace(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        // Exit code 2 is kept for a failed unshare. The parent turns it into -1, so the caller can
        // tell that no namespace was available apart from a failed check.
        if (unshare(CLONE_NEWUSER) != 0) {
            _exit(2);
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal also gives -1, since it has no exit code to report.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) {
        return -1;
    }
    return WEXITSTATUS(status);
}

class RegistryStoreTest : public ::testing::Test {
protected:
    vantrel::test::ScopedProgramHome home;
    // home is declared first, so it is constructed before defaultPath() is called here, and the
    // path lies inside this test's program home.
    const QString path = RegistryStore::defaultPath();
};

} // namespace

TEST_F(RegistryStoreTest, MissingStoreIsEmptyAndTheFirstWriteMakesIt) {
    // Opening a missing store is no problem: there is no read problem and no startup warning,
    // unlike the unreadable cases below.
    const RegistryStore store(path);
    EXPECT_TRUE(store.readProblem().isEmpty());
    EXPECT_TRUE(RegistryStore::startupWarning(path).isEmpty());
    RegistryStore writer(path);
    // createKey is the first write, and it creates the file.
    ASSERT_TRUE(writer.createKey(kKey));
    EXPECT_TRUE(QFileInfo(path).isFile());
}

// Each case puts something that is not a readable store where the file
// belongs; none may be replaced by a write, and every read gives its default.
TEST_F(RegistryStoreTest, UnreadableStoreIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a folder",
         [&] {
             QDir().mkpath(path + QStringLiteral("/inside"));
         }},
        {"a named pipe",
         [&] {
             ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
        {"bytes that are no .reg file",
         [&] {
             writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + kUserStore);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty, newly made folder, which removes whatever the previous
        // case left at path.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(path).absolutePath());
        c.make();
        const QFileInfo before(path);
        // Only a regular file has bytes to compare. Reading is skipped for the folder, and for the
        // pipe, where opening it to read could wait for a writer.
        const QByteArray bytesBefore = before.isFile() ? readFile(path) : QByteArray();

        RegistryStore store(path);
        EXPECT_FALSE(store.readProblem().isEmpty());
        // The warning has to tell the user that changes will not be saved; the stream shows the
        // actual text when it does not.
        EXPECT_TRUE(RegistryStore::startupWarning(path).contains(QStringLiteral("not be saved")))
            << RegistryStore::startupWarning(path);
        EXPECT_FALSE(store.value(kKey, QStringLiteral("txtTempDIr")));
        // Every kind of write refuses, so nothing can take the place of what is at the path.
        EXPECT_FALSE(store.createKey(kKey));
        EXPECT_FALSE(store.setValue(kKey, QStringLiteral("x"), text("y")));
        EXPECT_FALSE(store.deleteKey(kKey));

        const QFileInfo after(path);
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isFile(), before.isFile());
        if (before.isFile()) {
            EXPECT_EQ(readFile(path), bytesBefore);
        }
        // In the folder case, the folder's content must survive as well as the folder.
        EXPECT_TRUE(QDir(path + QStringLiteral("/inside")).exists() || !before.isDir());
    }
}

TEST_F(RegistryStoreTest, StoreWithoutReadPermissionIsNeverReplaced) {
    writeFile(path, kUserStore);
    // The child must reach the file, just not read it.
    for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(home.root());
         folder = QFileInfo(folder).absolutePath()) {
        // Each folder from the store's own up to the home root is opened to everyone, because
        // inside the namespace the child counts as some other user.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    ::chmod(QFile::encodeName(home.root()).constData(), 0755);
    // Mode 0 takes read permission away from every user, so inside the namespace opening the file
    // fails.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);

    const int result = inUserNamespace([&] {
        RegistryStore store(path);
        // readProblem carries the system's error text, and every read and write in the child must
        // refuse.
        return store.readProblem() == QStringLiteral("Permission denied") &&
               !store.value(kKey, QStringLiteral("txtTempDIr")) && !store.createKey(kKey) &&
               !store.setValue(kKey, QStringLiteral("txtTempDIr"), text("x"));
    });
    VANTREL_REQUIRE(result >= 0, "no user namespaces here (unshare(CLONE_NEWUSER))");
    EXPECT_EQ(result, 0);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // Read only after read permission is given back to the file; it must be exactly the bytes
    // written at the start.
    EXPECT_EQ(readFile(path), kUserStore);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    // The key exists before the fork, so the children only add values and never both create the
    // key.
    ASSERT_TRUE(RegistryStore(path).createKey(kKey));
    constexpr int kPerProcess = 120;
    pid_t children[2] = {};
    // Each child opens its own store and writes 120 values, named p0v0, p0v1 and so on for the
    // first child. setValue comes before && ok, so every write runs even after a failure, and the
    // exit code is 0 only if all of them succeeded.
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) {
            RegistryStore store(path);
            bool ok = true;
            for (int i = 0; i < kPerProcess; ++i) {
                ok = store.setValue(kKey, QStringLiteral("p%1v%2").arg(p).arg(i),
                                    text(QByteArray::number(i))) &&
                     ok;
            }
            _exit(ok ? 0 : 1);
        }
        ASSERT_GT(children[p], 0);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegistryStore store(path);
    // All 240 names must be present, which shows that no rewrite by one process dropped a value
    // the other had just added.
    EXPECT_EQ(store.valueNames(kKey).size(), 2 * kPerProcess);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kPerProcess; ++i) {
            const auto value = store.value(kKey, QStringLiteral("p%1v%2").arg(p).arg(i));
            ASSERT_TRUE(value) << "p" << p << "v" << i << " was lost";
            EXPECT_EQ(value->data, QByteArray::number(i) + '\0');
        }
    }
}

TEST_F(RegistryStoreTest, ValueContinuedOverManyLinesIsReadAndWrittenWhole) {
    QByteArray expected;
    // Sixty bytes that step by 7 from 0; values past 255 wrap when cast to char, so the blob
    // covers many different bytes.
    for (int i = 0; i < 60; ++i) {
        expected += static_cast<char>(i * 7);
    }
    // As a registry editor exports it: 25 bytes a line, each line but the
    // last ending in a backslash, the next ones indented.
    QByteArray hexLines = "\"Blob\"=hex:";
    for (int i = 0; i < expected.size(); ++i) {
        hexLines +=
            QByteArray::number(static_cast<unsigned char>(expected[i]), 16).rightJustified(2, '0');
        // A comma follows every byte but the last, and after every 25th byte the line breaks with
        // a backslash. Sixty bytes give breaks after bytes 25 and 50, which is two continuations.
        if (i + 1 < expected.size()) {
            hexLines += ',';
            if ((i + 1) % 25 == 0) {
                hexLines += "\\\r\n  ";
            }
        }
    }
    ASSERT_EQ(hexLines.count("\\\r\n"), 2); // three lines
    // The "After" value follows the blob, so the test also shows that the continuation lines do
    // not swallow the next entry.
    writeFile(path, "Windows Registry Editor Version 5.00\r\n\r\n[" + kKey.toUtf8() + "]\r\n" +
                        hexLines + "\r\n\"After\"=\"kept\"\r\n");

    RegistryStore store(path);
    ASSERT_TRUE(store.value(kKey, QStringLiteral("Blob")));
    EXPECT_EQ(store.value(kKey, QStringLiteral("Blob"))->data, expected);
    EXPECT_EQ(store.value(kKey, QStringLiteral("After"))->data, QByteArray("kept\0", 5));

    // Writing any value rewrites the file, which must keep the blob whole and the names in their
    // order, with the new name last.
    ASSERT_TRUE(store.setValue(kKey, QStringLiteral("New"), text("1")));
    const RegistryStore reread(path);
    EXPECT_EQ(reread.value(kKey, QStringLiteral("Blob"))->data, expected);
    EXPECT_EQ(reread.valueNames(kKey), (QStringList{QStringLiteral("Blob"), QStringLiteral("After"),
                                                    QStringLiteral("New")}));
}

TEST_F(RegistryStoreTest, RegistryEditorUtf16ExportIsRead) {
    const QString text = QString::fromUtf8("Windows Registry Editor Version 5.00\r\n\r\n[") + kKey +
                         QStringLiteral("]\r\n\"Name\"=\"Zoë\"\r\n");
    // The file starts with the UTF-16 little-endian byte order mark, followed by the text's UTF-16
    // code units in the machine's own byte order.
    QByteArray bytes("\xff\xfe");
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeFile(path, bytes);
    const RegistryStore store(path);
    EXPECT_TRUE(store.readProblem().isEmpty());
    ASSERT_TRUE(store.value(kKey, QStringLiteral("Name")));
    // Strings are kept as UTF-8 with one trailing zero byte, whatever the file's encoding: "Zoë"
    // is four UTF-8 bytes, plus the zero makes five.
    EXPECT_EQ(store.value(kKey, QStringLiteral("Name"))->data,
              QString::fromUtf8("Zoë\0", 5).toUtf8());
}
