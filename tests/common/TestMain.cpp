// The main() of every test executable: a QApplication on the offscreen
// platform, and a private program home and settings store for the whole
// process, so no test can ever touch the user's own files.
#include "platform/Identity.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

int main(int argc, char** argv) {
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
    qputenv("HOME", base + "/user");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("VANTREL_HOME", base + "/home");
    qputenv("XDG_CONFIG_HOME", base + "/config");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(vantrel::platform::kMakerName);
    QApplication::setApplicationName(vantrel::platform::kProductName);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
