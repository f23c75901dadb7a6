// The main() of every test executable: a QApplication on the offscreen
// platform, and a private program home and settings store for the whole
// process, so no test can ever touch the user's own files.
#include "platform/Identity.h"
#include "platform/ProcessEnd.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <execinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A crash on a machine nobody can log into leaves at least the stack of the
// crashing thread in the test's output; then the signal ends the process as
// it would have, so the test still counts as crashed.
void printStackAndDie(int signalNumber) {
    static const char heading[] = "\n*** fatal signal; the stack of the crashing thread:\n";
    (void)!write(STDERR_FILENO, heading, sizeof heading - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void reportCrashes() {
    // backtrace() loads its unwinder on first use, which a signal handler
    // must not have to do.
    void* warmUp[1];
    backtrace(warmUp, 1);
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        signal(signalNumber, printStackAndDie);
    }
}

} // namespace

int main(int argc, char** argv) {
    reportCrashes();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir processHome;
    processHome.setAutoRemove(true);
    const QByteArray base = processHome.path().toUtf8();
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = base + "/runtime";
        mkdir(runtime.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    // No test may ever turn the machine off: the real power-off call refuses
    // while this is set, besides every test installing its own recorder.
    qputenv("VANTREL_NO_POWEROFF", "1");
    // The user's own folders are never reached: the image writer's default
    // folder, Qt's caches and anything else that follows the home folder all
    // land in this process's temporary folder.
    for (const char* folder : {"/user", "/cache", "/data", "/config", "/home"}) {
        mkdir((base + folder).constData(), 0700);
    }
    // Temporary folders that live as long as the process (fixtures made
    // once) go with the process home, as static destructors never run. Like
    // /tmp it is open to every user, and the home lets them through to it, so
    // tests that drop root for a plain user still reach their folders.
    const QByteArray temp = base + "/tmp";
    mkdir(temp.constData(), 0700);
    chmod(temp.constData(), 01777);
    chmod(base.constData(), 0711);
    qputenv("TMPDIR", temp);
    qputenv("HOME", base + "/user");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("VANTREL_HOME", base + "/home");
    qputenv("XDG_CONFIG_HOME", base + "/config");

    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(vantrel::platform::kMakerName);
        QApplication::setApplicationName(vantrel::platform::kProductName);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    // The process ends the way the program does (see EndProcess), so the
    // temporary home is removed here rather than by its destructor.
    processHome.remove();
    vantrel::platform::EndProcess(status);
}
