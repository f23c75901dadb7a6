/*
 * Draws progress on standard error, deciding at construction whether standard error is a terminal.
 * update clamps the value, rounds it down to a tenth when the output is not a terminal, and prints
 * only on a change. finish ends the bar's line, so call update as often as needed and then finish
 * once.
 */
#include "cli/TerminalProgress.h"

#include "cli/TerminalText.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace vantrel::cli {

TerminalProgress::TerminalProgress(QString label)
    : m_label(std::move(label)), m_terminal(::isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::update(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (!m_terminal) {
        percent -= percent % 10;
    }
    if (percent == m_last) {
        return;
    }
    m_last = percent;
    if (!m_terminal) {
        std::fprintf(stderr, "%s %3d%%\n", terminalBytes(m_label).constData(), percent);
        std::fflush(stderr);
        return;
    }
    constexpr int kWidth = 40;
    // At 57%, 57*40/100 gives 22 '#' characters followed by 18 '-'.
    const int filled = percent * kWidth / 100;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(kWidth - filled, '-');
    std::fprintf(stderr, "\r%s [%s] %3d%%", terminalBytes(m_label).constData(), bar.constData(),
                 percent);
    std::fflush(stderr);
}

void TerminalProgress::finish() {
    if (m_terminal && m_last >= 0) {
        std::fputc('\n', stderr);
    }
}

} // namespace vantrel::cli
