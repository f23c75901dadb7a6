#include "cli/TerminalProgress.h"

#include <algorithm>
#include <cstdio>

namespace vantrel::cli {

TerminalProgress::TerminalProgress(QString label) : m_label(std::move(label)) {}

void TerminalProgress::update(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == m_last) {
        return;
    }
    m_last = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(kWidth - filled, '-');
    std::fprintf(stderr, "\r%s [%s] %3d%%", m_label.toLocal8Bit().constData(), bar.constData(),
                 percent);
    std::fflush(stderr);
}

void TerminalProgress::finish() {
    if (m_last >= 0) {
        std::fputc('\n', stderr);
    }
}

} // namespace vantrel::cli
