// The one-copy lock: held, refused, taken over from a dead copy, and its
// per-user fallback in a shared temp folder that other users can write to.
#include "platform/SingleInstance.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using vantrel::platform::SingleInstance;
using Outcome = vantrel::platform::SingleInstance::Outcome;

namespace {

constexpr uid_t kNobody = 65534;

// Sets an environment variable (or removes it) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) {
            m_old = qgetenv(name);
        }
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { m_old ? qputenv(m_name, *m_old) : qunsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// A private runtime folder, and a shared temp folder (mode 1777, as /tmp).
class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() {
        QDir().mkpath(runtime());
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
        QDir().mkpath(temp());
        ::chmod(QFile::encodeName(temp()).constData(), 01777);
    }
    QString runtime() const { return m_dir.path() + "/runtime"; }
    QString temp() const { return m_dir.path() + "/tmp"; }
    QString name() const {
        return QStringLiteral("vantrel-test-%1").arg(QCoreApplication::applicationPid());
    }

    QTemporaryDir m_dir;
    ScopedEnv m_runtime{"XDG_RUNTIME_DIR", QFile::encodeName(runtime())};
    ScopedEnv m_temp{"TMPDIR", QFile::encodeName(temp())};
};

// Writes a lock file that names a process number no running process has.
void writeStaleLock(const QString& path) {
    qint64 deadPid = 4'000'000;
    while (QFile::exists(QStringLiteral("/proc/%1").arg(deadPid))) {
        ++deadPid;
    }
    QFile lock(path);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nvantrel\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
}

bool makeForeignFolder(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return ::mkdir(bytes.constData(), 0755) == 0 &&
           ::chown(bytes.constData(), kNobody, kNobody) == 0;
}

} // namespace

TEST_F(SingleInstanceTest, ASecondHolderIsRefusedUntilTheFirstGoes) {
    auto first = std::make_unique<SingleInstance>(name());
    ASSERT_EQ(first->tryLock(), Outcome::Locked);
    EXPECT_EQ(first->tryLock(), Outcome::Locked);
    EXPECT_EQ(first->folder(), runtime());
    EXPECT_EQ(first->socketPath(), runtime() + "/" + name() + ".socket");
    SingleInstance second(name());
    EXPECT_EQ(second.tryLock(), Outcome::HeldElsewhere);
    EXPECT_EQ(second.socketPath(), first->socketPath());
    first.reset();
    EXPECT_EQ(second.tryLock(), Outcome::Locked);
}

TEST_F(SingleInstanceTest, TheLockOfAProcessThatDiedIsTakenOver) {
    writeStaleLock(runtime() + "/" + name() + ".lock");
    SingleInstance instance(name());
    EXPECT_EQ(instance.tryLock(), Outcome::Locked);
}

// Without a runtime folder of its own (su, ssh without a login session),
// the lock goes into "<temp>/<name>-<uid>", a folder only this user may
// enter. Nothing another user puts there makes a start say "already runs".
TEST_F(SingleInstanceTest, TheTempFolderFallbackIsPerUserAndNeverAnotherUsers) {
    VANTREL_REQUIRE(::geteuid() == 0, "making files of another user needs root");
    const ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // Qt's own fallback, taken by another user first, is no way out either.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(makeForeignFolder(temp() + "/runtime-" + QString::fromLocal8Bit(me->pw_name)));
    const QString fallback = temp() + "/" + name() + "-" + QString::number(::geteuid());
    ASSERT_EQ(SingleInstance::fallbackFolder(name()), fallback);

    const struct {
        const char* name;
        std::function<bool()> prepare;
        Outcome outcome;
        const char* problem; // in the message, besides the folder's name
    } cases[] = {
        {"missing: made private", [] { return true; }, Outcome::Locked, nullptr},
        {"another user's folder", [&] { return makeForeignFolder(fallback); }, Outcome::Unguarded,
         "belongs to another user"},
        {"another user's file",
         [&] {
             return !vantrel::test::writeFile(fallback, "1\nvantrel\nhost\n").isEmpty() &&
                    ::chown(QFile::encodeName(fallback).constData(), kNobody, kNobody) == 0;
         },
         Outcome::Unguarded, "not a folder"},
        {"a link to a folder of ours",
         [&] {
             return QDir().mkpath(temp() + "/elsewhere") &&
                    QFile::link(temp() + "/elsewhere", fallback);
         },
         Outcome::Unguarded, "not a folder"},
        {"ours but open to others: narrowed",
         [&] { return ::mkdir(QFile::encodeName(fallback).constData(), 0777) == 0; },
         Outcome::Locked, nullptr},
        {"ours with the lock of a dead copy: taken over",
         [&] {
             if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0) {
                 return false;
             }
             writeStaleLock(fallback + "/" + name() + ".lock");
             return true;
         },
         Outcome::Locked, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(fallback);
        QDir(fallback).removeRecursively();
        ASSERT_TRUE(c.prepare());
        SingleInstance instance(name());
        EXPECT_EQ(instance.tryLock(), c.outcome) << instance.problem();
        if (c.outcome == Outcome::Locked) {
            EXPECT_EQ(instance.folder(), fallback);
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_EQ(info.st_uid, ::geteuid());
            EXPECT_TRUE(instance.problem().isEmpty()) << instance.problem();
            // A second copy of this user meets it there.
            SingleInstance second(name());
            EXPECT_EQ(second.tryLock(), Outcome::HeldElsewhere);
        } else {
            EXPECT_TRUE(instance.folder().isEmpty());
            EXPECT_TRUE(instance.problem().contains(fallback)) << instance.problem();
            EXPECT_TRUE(instance.problem().contains(c.problem)) << instance.problem();
        }
    }
    QFile::remove(fallback);
    QDir(fallback).removeRecursively();
}

// A runtime folder the environment names but another user owns is passed
// over for one of this user's own in the temp folder.
TEST_F(SingleInstanceTest, ARuntimeFolderOfAnotherUserIsNotUsed) {
    VANTREL_REQUIRE(::geteuid() == 0, "making files of another user needs root");
    const QString foreign = m_dir.path() + "/foreign-runtime";
    ASSERT_TRUE(makeForeignFolder(foreign));
    ::chmod(QFile::encodeName(foreign).constData(), 0700);
    const ScopedEnv otherRuntime("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
    SingleInstance instance(name());
    EXPECT_EQ(instance.tryLock(), Outcome::Locked);
    EXPECT_NE(instance.folder(), foreign);
    EXPECT_TRUE(instance.folder().startsWith(temp() + "/")) << instance.folder();
}
