#include "app/ProgramEntry.h"

#include "app/ProgramArguments.h"
#include "app/RunningCopy.h"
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

#include <algorithm>
#include <cstdio>
#include <deque>

namespace vantrel::app {

namespace {

// Brings the window up for a user who started the program again: shown
// (also after "-st"), not minimised, in front.
void bringToFront(QWidget& window) {
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

void reportIgnored(const QStringList& lines) {
    for (const QString& line : lines) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    std::fflush(stderr);
}

// How long a later start waits for the running copy to take its files. The
// running copy answers as soon as it has read them, also while busy.
constexpr int kHandOverTimeoutMs = 15000;
// How often files handed over while a window is modal or the list is busy
// are tried again.
constexpr int kBusyRetryMs = 200;

} // namespace

int RunProgram(const QList<QByteArray>& arguments) {
    QApplication::setOrganizationName(platform::kMakerName);
    QApplication::setApplicationName(platform::kProductName);
    QApplication::setApplicationVersion(platform::kFullVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrel"));

    const ProgramArguments parsed = ParseProgramArguments(arguments, CurrentFolder());
    reportIgnored(parsed.ignored);

    platform::SingleInstance instance;
    const platform::SingleInstance::Outcome lock = instance.tryLock();
    if (lock == platform::SingleInstance::Outcome::HeldElsewhere) {
        // The running copy takes the files (or only comes to the front).
        if (HandOverToRunningCopy(instance.socketPath(), {parsed.listFiles, parsed.tracks},
                                  kHandOverTimeoutMs)) {
            return 0;
        }
        tracks::AskProgramMessage(
            nullptr, platform::kVersionedTitle + QStringLiteral(" already runs."),
            platform::MessageIcon::None, platform::MessageButtons::Ok, platform::kVersionedTitle);
        return 1;
    }
    if (!instance.problem().isEmpty()) {
        tracks::AskProgramMessage(nullptr, instance.problem(), platform::MessageIcon::Warning,
                                  platform::MessageButtons::Ok, platform::kVersionedTitle);
    }
    // Listening before the window loads: a start meanwhile finds the socket,
    // and its files wait until the window can take them.
    RunningCopyServer server;
    if (lock == platform::SingleInstance::Outcome::Locked &&
        !server.listen(instance.socketPath())) {
        std::fprintf(stderr, "vantrel: later starts cannot hand files to this one: %s\n",
                     server.errorString().toLocal8Bit().constData());
    }
    std::deque<HandOver> pending;
    // Files from a later start go in once the window stands, no dialog is
    // open over the list and no list command runs: adding inside another
    // window's loop would change the list under it.
    frmMain* shownWindow = nullptr;
    QTimer retry;
    retry.setSingleShot(true);
    retry.setInterval(kBusyRetryMs);
    bool taking = false;
    const auto takePending = [&] {
        if (!shownWindow || taking || pending.empty()) {
            return;
        }
        if (QApplication::activeModalWidget() || shownWindow->IsBusy()) {
            retry.start();
            return;
        }
        taking = true;
        while (!pending.empty()) {
            const HandOver request = pending.front();
            pending.pop_front();
            shownWindow->OpenFromOutside(request.listFiles, request.tracks);
        }
        taking = false;
    };
    QObject::connect(&retry, &QTimer::timeout, takePending);
    QObject::connect(&server, &RunningCopyServer::received, [&](const HandOver& request) {
        pending.push_back(request);
        if (shownWindow) {
            bringToFront(*shownWindow);
            // Out of the socket's handler, which must not run the adding loop.
            QMetaObject::invokeMethod(&retry, takePending, Qt::QueuedConnection);
        }
    });

    platform::prepareIconTheme();
    // Said once here; every later read gives its default and every save fails.
    if (const QString warning = settings::RegistryStore::startupWarning(); !warning.isEmpty()) {
        tracks::AskProgramMessage(nullptr, warning, platform::MessageIcon::Warning,
                                  platform::MessageButtons::Ok, platform::kVersionedTitle);
    }
    // A logout or a kill request closes every window the usual way, so the
    // main window runs its shutdown and the notes are saved.
    platform::EndProgramOnTerminationSignals();
    frmMain window;
    // Once the main window has shut down (the notes window may keep the
    // program running) a later start is told no and says "already runs".
    QObject::connect(&window, &frmMain::shutDownFinished, &server,
                     [&server] { server.setAccepting(false); });
    if (!parsed.hidden) {
        window.show();
    }
    taking = true;
    window.OpenFromOutside(parsed.listFiles, parsed.tracks);
    taking = false;
    shownWindow = &window;
    if (!pending.empty()) {
        bringToFront(window);
        QMetaObject::invokeMethod(&retry, takePending, Qt::QueuedConnection);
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
