/*
 * Turns SIGINT and SIGTERM into a callback on the Qt event loop. The signal handler only writes
 * one byte into a pipe, and a socket notifier on the read end takes the byte and calls the stored
 * function. The pipe is one global pair, so only one instance may live at a time.
 */
#include "cli/TerminalInterrupt.h"

#include <csignal>
#include <unistd.h>

namespace vantrel::cli {

namespace {

// The handler may only write to a pipe; the notifier reads it on the loop.
int g_pipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

TerminalInterrupt::TerminalInterrupt(std::function<void()> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt)) {
    // If the pipe cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::pipe(g_pipe) != 0) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_pipe[0], &byte, 1);
        m_onInterrupt();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

TerminalInterrupt::~TerminalInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (m_notifier) {
        m_notifier.reset();
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

} // namespace vantrel::cli
