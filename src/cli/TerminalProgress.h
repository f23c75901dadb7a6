#pragma once

#include <QString>

namespace vantrel::cli {

// A one-line progress bar on standard error, redrawn in place.
class TerminalProgress {
public:
    explicit TerminalProgress(QString label);
    void update(int percent);
    // Ends the line; the bar stays visible.
    void finish();

private:
    QString m_label;
    int m_last = -1;
};

} // namespace vantrel::cli
