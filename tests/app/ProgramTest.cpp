// Starts the real program as a separate process on the offscreen platform,
// each run with its own program home, settings store and runtime folder.
#include "TestEnvironment.h"
#include "app/ProgramEntry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(StartsHiddenTest, OnlyExactlyDashSt) {
    using vantrel::app::StartsHidden;
    EXPECT_TRUE(StartsHidden({"-st"}));
    EXPECT_FALSE(StartsHidden({}));
    EXPECT_FALSE(StartsHidden({"-ST"}));
    EXPECT_FALSE(StartsHidden({"-st", "x"}));
    EXPECT_FALSE(StartsHidden({"-st "}));
}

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

TEST_F(ProgramTest, ASecondCopyIsRefusedAndTheFirstRunsOn) {
    auto first = program({}, QStringLiteral("600000"));
    const QByteArray firstErrors = startAndWait(*first);
    ASSERT_TRUE(firstErrors.contains("main window shown")) << firstErrors.toStdString();

    QString errors;
    EXPECT_EQ(run({}, &errors), 1);
    EXPECT_TRUE(errors.contains("vantrel message: Vantrel - 2.0: Vantrel - 2.0 already runs."))
        << errors;
    EXPECT_FALSE(errors.contains("vantrel: started")) << errors;
    EXPECT_EQ(first->state(), QProcess::Running);

    end(*first);
    // With the first copy gone, a new one starts.
    EXPECT_EQ(run({"-st"}, &errors), 0) << errors;
    EXPECT_TRUE(errors.contains("main window hidden")) << errors;
}

// A runtime folder that cannot take the lock file (read-only here, full on
// a real machine) is not a second copy: the program starts, and the guard
// still refuses a second copy through the temp folder.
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

    auto second = inReadOnlyRuntime(QStringLiteral("0"));
    second->start();
    ASSERT_TRUE(second->waitForFinished(90000));
    const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
    EXPECT_EQ(second->exitCode(), 1) << errors;
    EXPECT_TRUE(errors.contains("Vantrel - 2.0 already runs.")) << errors;

    end(*first);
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
