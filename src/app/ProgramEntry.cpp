#include "app/ProgramEntry.h"

#include "app/Identity.h"
#include "app/frmMain.h"
#include "platform/Icons.h"
#include "platform/MessageBoxes.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace vantrel::app {

bool StartsHidden(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')) == QLatin1String("-st");
}

int RunProgram(QApplication& application) {
    QApplication::setOrganizationName(kMakerName);
    QApplication::setApplicationName(kProductName);
    QApplication::setApplicationVersion(kFullVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrel"));

    platform::SingleInstance instance;
    if (!instance.tryLock()) {
        platform::MessageRequest request;
        request.title = kProductName + QStringLiteral(" - ") + kVersion;
        request.text = request.title + QStringLiteral(" already runs.");
        request.icon = platform::MessageIcon::None;
        request.buttons = platform::MessageButtons::Ok;
        platform::showMessage(nullptr, request);
        return 1;
    }

    platform::prepareIconTheme();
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
