// Starts the real program as a separate process on the offscreen platform,
// each run with its own program home, settings store and runtime folder.
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(runtime());
        chmod(runtime().toLocal8Bit().constData(), 0700);
    }

    QString runtime() const { return home.root() + "/runtime"; }

    // A process of the program, not yet started.
    std::unique_ptr<QProcess> program(const QStringList& arguments,
                                      const QString& exitAfterMs = QStringLiteral("0")) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VANTREL_HOME", home.home());
        env.insert("XDG_CONFIG_HOME", home.configHome());
        env.insert("XDG_RUNTIME_DIR", runtime());
        env.insert("VANTREL_EXIT_AFTER_START", exitAfterMs);
        env.insert("VANTREL_ANSWER_MESSAGES", "ok");
        process->setProcessEnvironment(env);
        process->setProgram(QStringLiteral(VANTREL_PROGRAM));
        process->setArguments(arguments);
        return process;
    }

    // Runs the program to its end; returns the exit code and its error output.
    int run(const QStringList& arguments, QString* errors) {
        auto process = program(arguments);
        process->start();
        if (!process->waitForFinished(90000)) {
            process->kill();
            process->waitForFinished();
            return -1;
        }
        *errors = QString::fromLocal8Bit(process->readAllStandardError());
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }

    // Starts a copy that stays up and returns its error output up to the
    // line saying it started (or whatever it said before it ended).
    static QByteArray startAndWait(QProcess& process) {
        process.start();
        if (!process.waitForStarted(60000)) {
            return {};
        }
        process.setReadChannel(QProcess::StandardError);
        QByteArray errors;
        QElapsedTimer waited;
        waited.start();
        while (!errors.contains("vantrel: started") && process.state() == QProcess::Running &&
               waited.elapsed() < 90000) {
            process.waitForReadyRead(1000);
            errors += process.readAllStandardError();
        }
        return errors;
    }

    // Auto-save on: the running copy's list shows in tracks_tmp after every
    // addition, which is how these tests see a running copy's list.
    void autoSave() const {
        vantrel::test::writeFile(home.configHome() + "/Kelvara/Vantrel.reg",
                                 "Windows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\General]\r\n"
                                 "\"chkAutoSaveTraksList\"=\"1\"\r\n");
    }
    QString autoSaved() const {
        return QString::fromUtf8(vantrel::test::readFile(home.home() + "/tracks_tmp"));
    }
    bool waitForAutoSaved(const QStringList& paths) const {
        const QString expected = paths.join("\r\n") + "\r\n";
        return QTest::qWaitFor([&] { return autoSaved() == expected; }, 90000);
    }

    // A short real audio file made by the ffmpeg program.
    static QString makeAudio(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_EQ(vantrel::test::runProgram(
                      "ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=22050:duration=1", "-y", path}),
                  0)
            << path;
        return path;
    }

    static void end(QProcess& process) {
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    vantrel::test::ScopedProgramHome home;
};

} // namespace

TEST_F(ProgramTest, DashStLoadsTheWindowWithoutShowingIt) {
    const struct {
        QStringList arguments;
        const char* state;
    } cases[] = {
        {{"-st"}, "hidden"},
        {{}, "shown"},
        {{"-ST"}, "shown"},
        {{"-st", "more"}, "shown"},
    };
    for (const auto& c : cases) {
        QString errors;
        EXPECT_EQ(run(c.arguments, &errors), 0) << c.arguments.join(' ');
        EXPECT_TRUE(errors.contains(QStringLiteral("main window ") + c.state))
            << c.arguments.join(' ') << ": " << errors;
    }
}

TEST_F(ProgramTest, HiddenStartStillRunsStartUpAndShutdown) {
    const QString temp = home.home() + "/temp/";
    vantrel::test::writeFile(temp + "left/over.mp3", "x");
    vantrel::test::writeFile(home.home() + "/tracks_tmp", "/music/a.mp3\r\n");
    vantrel::test::writeFile(home.configHome() + "/Kelvara/Vantrel.reg",
                             "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\General]\r\n"
                             "\"chkEraseTmpOnOpen\"=\"1\"\r\n");
    QString errors;
    ASSERT_EQ(run({"-st"}, &errors), 0) << errors;
    EXPECT_TRUE(errors.contains("main window hidden"));
    EXPECT_FALSE(QFileInfo::exists(temp + "left/over.mp3"));
    EXPECT_TRUE(QDir(temp + "left").exists());
    EXPECT_FALSE(QFileInfo::exists(home.home() + "/tracks_tmp"));
    // The first start laid out the settings tree and the program home.
    const QByteArray store = vantrel::test::readFile(home.configHome() + "/Kelvara/Vantrel.reg");
    EXPECT_TRUE(store.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\Formats\\MP3]"));
    EXPECT_TRUE(QFileInfo(home.home() + "/sound/notify.wav").size() > 44);
}

// A second start without files brings the running copy forward and ends at
// once; the box saying the program runs is left for a copy that does not
// answer.
TEST_F(ProgramTest, ASecondStartWithoutFilesLeavesItToTheRunningCopy) {
    auto first = program({}, QStringLiteral("600000"));
    const QByteArray firstErrors = startAndWait(*first);
    ASSERT_TRUE(firstErrors.contains("main window shown")) << firstErrors.toStdString();

    QString errors;
    EXPECT_EQ(run({}, &errors), 0) << errors;
    EXPECT_FALSE(errors.contains("already runs")) << errors;
    EXPECT_FALSE(errors.contains("vantrel: started")) << errors;
    EXPECT_EQ(first->state(), QProcess::Running);

    // A copy that cannot answer (stopped here; hung on a real machine).
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
    EXPECT_EQ(run({}, &errors), 1);
    ::kill(static_cast<pid_t>(first->processId()), SIGCONT);
    EXPECT_TRUE(errors.contains("vantrel message: Vantrel - 2.0: Vantrel - 2.0 already runs."))
        << errors;
    EXPECT_FALSE(errors.contains("vantrel: started")) << errors;

    end(*first);
    // With the first copy gone, a new one starts.
    EXPECT_EQ(run({"-st"}, &errors), 0) << errors;
    EXPECT_TRUE(errors.contains("main window hidden")) << errors;
}

// vantrel a.mp3 folder/ list.abp: the list opened, then the files and the
// folder's audio files added; what is not a file is said on standard error.
TEST_F(ProgramTest, AFreshStartOpensTheListAndAddsTheFilesNamed) {
    autoSave();
    const QString d = home.scratch();
    const QString a = makeAudio(d + "/a.mp3");
    const QString one = makeAudio(d + "/folder/1.wav");
    const QString two = makeAudio(d + "/folder/2.wav");
    const QString listed = makeAudio(d + "/listed.wav");
    vantrel::test::writeFile(d + "/list.abp", (listed + "\r\n").toUtf8());
    auto first = program({"a.mp3", "folder/", "gone.mp3", "list.abp"}, QStringLiteral("600000"));
    first->setWorkingDirectory(d);
    const QByteArray errors = startAndWait(*first);
    EXPECT_TRUE(errors.contains("main window shown")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("vantrel: gone.mp3: no such file or folder; ignored"))
        << errors.toStdString();
    EXPECT_TRUE(waitForAutoSaved({listed, a, one, two})) << autoSaved();
    end(*first);
}

TEST_F(ProgramTest, ASecondStartHandsItsFilesToTheRunningCopy) {
    autoSave();
    const QString d = home.scratch();
    const QString a = makeAudio(d + "/a.wav");
    const QString b = makeAudio(d + "/b.wav");
    auto first = program({a}, QStringLiteral("600000"));
    const QByteArray firstErrors = startAndWait(*first);
    ASSERT_TRUE(firstErrors.contains("main window shown")) << firstErrors.toStdString();
    ASSERT_TRUE(waitForAutoSaved({a})) << autoSaved();

    auto second = program({"b.wav"});
    second->setWorkingDirectory(d);
    second->start();
    ASSERT_TRUE(second->waitForFinished(90000));
    const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << errors;
    EXPECT_FALSE(errors.contains("vantrel: started")) << errors;
    EXPECT_TRUE(waitForAutoSaved({a, b})) << autoSaved();
    EXPECT_EQ(first->state(), QProcess::Running);
    end(*first);
}

// A copy killed outright leaves its lock and its socket behind; the next
// start takes both over, and a start after it reaches the new copy.
TEST_F(ProgramTest, TheSocketOfAKilledCopyIsTakenOver) {
    autoSave();
    const QString b = makeAudio(home.scratch() + "/b.wav");
    auto killed = program({}, QStringLiteral("600000"));
    ASSERT_TRUE(startAndWait(*killed).contains("main window shown"));
    killed->kill();
    killed->waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(runtime() + "/vantrel.socket"));
    ASSERT_TRUE(QFileInfo::exists(runtime() + "/vantrel.lock"));

    auto next = program({}, QStringLiteral("600000"));
    const QByteArray nextErrors = startAndWait(*next);
    EXPECT_TRUE(nextErrors.contains("main window shown")) << nextErrors.toStdString();
    EXPECT_FALSE(nextErrors.contains("already runs")) << nextErrors.toStdString();
    QString errors;
    EXPECT_EQ(run({b}, &errors), 0) << errors;
    EXPECT_TRUE(waitForAutoSaved({b})) << autoSaved();
    end(*next);
}

// The running copy's socket sits in the user's private runtime folder:
// another user's process cannot even connect to it.
TEST_F(ProgramTest, AnotherUsersProcessCannotReachTheRunningCopy) {
    VANTREL_REQUIRE(::geteuid() == 0, "a process of another user needs root to be made");
    auto first = program({}, QStringLiteral("600000"));
    ASSERT_TRUE(startAndWait(*first).contains("main window shown"));
    const QByteArray socketPath = QFile::encodeName(runtime() + "/vantrel.socket");
    ASSERT_TRUE(QFileInfo::exists(runtime() + "/vantrel.socket"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(99);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(),
                    std::min<std::size_t>(socketPath.size(), sizeof(address.sun_path) - 1));
        const bool connected =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::_exit(connected ? 1 : (errno == EACCES ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: connected; 2: refused for another reason; "
                                         "99: could not become another user";
    EXPECT_EQ(first->state(), QProcess::Running);
    end(*first);
}

// A runtime folder that cannot take the lock file (read-only here, full on
// a real machine) is not a second copy: the program starts, and a second
// start still finds it through the temp folder.
TEST_F(ProgramTest, ARuntimeFolderWithoutRoomForTheLockStillStartsOneCopy) {
    VANTREL_REQUIRE(vantrel::test::runProgram(QStringLiteral("unshare"),
                                              {QStringLiteral("-rm"), QStringLiteral("true")}) == 0,
                    "no private mount namespaces here (unshare -rm)");
    const QString temp = home.scratch("tmp");
    const auto inReadOnlyRuntime = [&](const QString& exitAfterMs) {
        auto process = program({}, exitAfterMs);
        QProcessEnvironment env = process->processEnvironment();
        env.insert("TMPDIR", temp);
        process->setProcessEnvironment(env);
        process->setProgram(QStringLiteral("unshare"));
        process->setArguments({"-rm", "sh", "-c",
                               "mount -t tmpfs -o ro,mode=0700 tmpfs \"$XDG_RUNTIME_DIR\" || "
                               "exit 10; exec \"$0\"",
                               QStringLiteral(VANTREL_PROGRAM)});
        return process;
    };
    auto first = inReadOnlyRuntime(QStringLiteral("600000"));
    const QByteArray firstErrors = startAndWait(*first);
    EXPECT_TRUE(firstErrors.contains("main window shown")) << firstErrors.toStdString();
    EXPECT_FALSE(firstErrors.contains("already runs")) << firstErrors.toStdString();

    // The second start finds the first one's socket in the same fallback.
    auto second = inReadOnlyRuntime(QStringLiteral("0"));
    second->start();
    ASSERT_TRUE(second->waitForFinished(90000));
    const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
    EXPECT_EQ(second->exitCode(), 0) << errors;
    EXPECT_FALSE(errors.contains("already runs")) << errors;
    EXPECT_FALSE(errors.contains("vantrel: started")) << errors;

    end(*first);
}

// Without a runtime folder (su, ssh without a login session) the lock goes
// to the temp folder under a name of the user's own. Another user who made
// that name first cannot keep the program from starting: it starts, and
// says which file it could not use.
TEST_F(ProgramTest, AnotherUsersFileInTheTempFolderNeverSaysAlreadyRuns) {
    VANTREL_REQUIRE(::geteuid() == 0, "making files of another user needs root");
    const QString temp = home.scratch("tmp");
    ::chmod(QFile::encodeName(temp).constData(), 01777);
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const QString fallback = temp + "/vantrel-" + QString::number(::geteuid());
    for (const QString& taken :
         {temp + "/runtime-" + QString::fromLocal8Bit(me->pw_name), fallback}) {
        const QByteArray path = QFile::encodeName(taken);
        ASSERT_EQ(::mkdir(path.constData(), 0777), 0);
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
    }
    auto process = program({});
    QProcessEnvironment env = process->processEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", temp);
    process->setProcessEnvironment(env);
    process->start();
    ASSERT_TRUE(process->waitForFinished(90000));
    const QString errors = QString::fromLocal8Bit(process->readAllStandardError());
    EXPECT_EQ(process->exitCode(), 0) << errors;
    EXPECT_TRUE(errors.contains("main window shown")) << errors;
    EXPECT_FALSE(errors.contains("Vantrel - 2.0 already runs.")) << errors;
    EXPECT_TRUE(errors.contains(fallback + " was not used because it belongs to another user"))
        << errors;
}

// A store that cannot be read is said once at start and comes through the
// run unchanged, though every start writes the program's keys.
TEST_F(ProgramTest, UnreadableSettingsAreSaidOnceAndKeptAsTheyAre) {
    const QString store = home.configHome() + "/Kelvara/Vantrel.reg";
    const QByteArray notAStore("\x7f"
                               "ELF not a settings file\n\0\x01\x02",
                               28);
    vantrel::test::writeFile(store, notAStore);
    QString errors;
    ASSERT_EQ(run({}, &errors), 0) << errors;
    EXPECT_EQ(errors.count("could not be read"), 1) << errors;
    EXPECT_TRUE(errors.contains("will not be saved")) << errors;
    EXPECT_EQ(vantrel::test::readFile(store), notAStore);
}

// The user's music folder chosen as temp folder before this version (no
// mark in it) with "erase at start and exit" on: nothing of it goes.
TEST_F(ProgramTest, TempFolderThatIsNotTheProgramsOwnIsNeverEmptied) {
    const QString music = home.scratch("Music");
    const QString song = vantrel::test::writeFile(music + "/Album/01 Song.flac", "mine");
    const QString general = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvara\\Vantrel\\General]\r\n";
    vantrel::test::writeFile(home.configHome() + "/Kelvara/Vantrel.reg",
                             ("Windows Registry Editor Version 5.00\r\n\r\n" + general +
                              "\"txtTempDIr\"=\"" + music +
                              "/\"\r\n"
                              "\"chkEraseTmpOnOpen\"=\"1\"\r\n\"chkEraseTmpOnExit\"=\"1\"\r\n")
                                 .toUtf8());
    QString errors;
    ASSERT_EQ(run({}, &errors), 0) << errors;
    EXPECT_TRUE(QFileInfo::exists(song));
}

TEST(NotifySoundTest, TheGeneratedChimeIsAShortPcmWave) {
    QByteArray out;
    const int code = vantrel::test::runProgram(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,duration", "-of",
         "default=noprint_wrappers=1",
         QStringLiteral(VANTREL_BINARY_DIR "/resources/sound/notify.wav")},
        &out);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(out.contains("codec_name=pcm_s16le")) << out.toStdString();
    EXPECT_TRUE(out.contains("sample_rate=44100"));
    EXPECT_TRUE(out.contains("duration=1.2"));
}
