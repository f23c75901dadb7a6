#pragma once

#include "burnjob/BurnJob.h"

#include <QString>

#include <optional>

namespace vantrel::burn {

// The burn window's status line: what it says and whether it stands out
// (a job that ended without its disc).
struct StatusLine {
    QString text;
    bool bold = false;

    bool operator==(const StatusLine&) const = default;
};

// The window's words for a phase of the job; nothing for a phase that
// leaves the line as it was (an error a message box already explained).
std::optional<StatusLine> StatusLineOf(const PhaseReport& report);

// After a disc of several (a split, or copies), before the next.
StatusLine DiscsWrittenLine(int written, int writes);

// The line after a write whose read-back matched.
QString VerifiedText();

} // namespace vantrel::burn
