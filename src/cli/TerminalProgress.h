#pragma once

#include <QString>

namespace vantrel::cli {

// Progress on standard error: on a terminal a one-line bar redrawn in place;
// into a file or a pipe a line at every tenth, so a log stays readable.
class TerminalProgress {
public:
    explicit TerminalProgress(QString label);
    void update(int percent);
    // Ends the line; the bar stays visible.
    void finish();

private:
    QString m_label;
    bool m_terminal;
    int m_last = -1;
};

} // namespace vantrel::cli
