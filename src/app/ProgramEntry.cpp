#include "app/ProgramEntry.h"

#include "app/frmMain.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "platform/MessageBoxes.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/RegistryStore.h"
#include "ui/ProgramMessage.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace vantrel::app {

bool StartsHidden(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')) == QLatin1String("-st");
}

int RunProgram(QApplication& application) {
    QApplication::setOrganizationName(platform::kMakerName);
    QApplication::setApplicationName(platform::kProductName);
    QApplication::setApplicationVersion(platform::kFullVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrel"));

    platform::SingleInstance instance;
    if (!instance.tryLock()) {
        tracks::AskProgramMessage(
            nullptr, platform::kVersionedTitle + QStringLiteral(" already runs."),
            platform::MessageIcon::None, platform::MessageButtons::Ok, platform::kVersionedTitle);
        return 1;
    }

    platform::prepareIconTheme();
    // Said once here; every later read gives its default and every save fails.
    if (const QString warning = settings::RegistryStore::startupWarning(); !warning.isEmpty()) {
        tracks::AskProgramMessage(nullptr, warning, platform::MessageIcon::Warning,
                                  platform::MessageButtons::Ok, platform::kVersionedTitle);
    }
    // A logout or a kill request closes every window the usual way, so the
    // main window runs its shutdown and the notes are saved.
    platform::EndProgramOnTerminationSignals();
    const bool hidden = StartsHidden(application.arguments().mid(1));
    frmMain window;
    if (!hidden) {
        window.show();
    }

    bool exitAfterStartOk = false;
    const int exitAfterStart =
        qEnvironmentVariableIntValue("VANTREL_EXIT_AFTER_START", &exitAfterStartOk);
    if (exitAfterStartOk) {
        std::fprintf(stderr, "vantrel: started, main window %s\n",
                     window.isVisible() ? "shown" : "hidden");
        std::fflush(stderr);
        QTimer::singleShot(std::max(0, exitAfterStart), &window, [&window] {
            window.close();
            QCoreApplication::quit();
        });
    }
    return QApplication::exec();
}

} // namespace vantrel::app
