#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace vantrel::cli {

// The exit code of a command the user stopped with Ctrl+C or SIGTERM, as a
// shell reports a command ended by SIGINT.
inline constexpr int kExitInterrupted = 130;

// While it lives, Ctrl+C (SIGINT) and SIGTERM run `onInterrupt` on the event
// loop instead of killing the process, so a command can stop its engine
// cleanly: no drive left held, no half-written file. One at a time.
class TerminalInterrupt {
public:
    explicit TerminalInterrupt(std::function<void()> onInterrupt);
    ~TerminalInterrupt();
    TerminalInterrupt(const TerminalInterrupt&) = delete;
    TerminalInterrupt& operator=(const TerminalInterrupt&) = delete;

private:
    std::function<void()> m_onInterrupt;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vantrel::cli
