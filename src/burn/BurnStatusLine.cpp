/*
 * Maps a phase report to the burn window's status-line text and boldness, with fixed wording for
 * each phase and the report's own text only for errors and cancels.
 */
#include "burn/BurnStatusLine.h"

namespace vantrel::burn {

std::optional<StatusLine> StatusLineOf(const PhaseReport& report) {
    switch (report.phase) {
    case Phase::Measuring:
        return StatusLine{QStringLiteral("Measuring loudness...")};
    case Phase::Scanning:
        return StatusLine{QStringLiteral("Scan files to decode:") + report.trackName};
    case Phase::Decoding:
        return StatusLine{QStringLiteral("Decoding - ") + report.trackName};
    case Phase::Checking:
        return StatusLine{QStringLiteral("Preparing to Burn...")};
    case Phase::Writing:
        return StatusLine{QStringLiteral("Burning")};
    case Phase::Closing:
        return StatusLine{QStringLiteral("Closing session")};
    case Phase::Verifying:
        return StatusLine{QStringLiteral("Verifying...")};
    case Phase::Done:
        // The verified wording is shown only when the report says the read-back matched.
        return StatusLine{report.verified ? VerifiedText() : QStringLiteral("Finished")};
    case Phase::Error:
    case Phase::Cancelled:
        // An error or cancel without text yields nothing, so the line stays as it was.
        if (report.text.isEmpty()) {
            return std::nullopt;
        }
        // The writer's own failures come with its message box and a bold
        // Burn button; the line itself stays plain.
        return StatusLine{report.text, !report.byWriter};
    }
    // Reached only for a phase value outside the listed cases.
    return std::nullopt;
}

StatusLine DiscsWrittenLine(int written, int writes) {
    // With written 1 and writes 3 this gives "Written 1 of 3 discs", never bold.
    return StatusLine{QStringLiteral("Written %1 of %2 discs").arg(written).arg(writes)};
}

QString VerifiedText() {
    return QStringLiteral("Finished, verified: the disc matches the tracks");
}

} // namespace vantrel::burn
