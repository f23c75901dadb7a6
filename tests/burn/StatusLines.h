#pragma once

// The burn window's status line as a job's reports make it, for tests that
// follow a job without its window.
#include "burn/BurnStatusLine.h"
#include "burnjob/BurnJob.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vantrel::test {

// Calls `shown` with every line the window would show for `job`'s phases
// and written discs, in order (a phase the window words as no line is left
// out, as the window leaves its line as it was).
inline void followStatusLines(burn::BurnJob& job, QObject* context,
                              std::function<void(const burn::StatusLine&)> shown) {
    QObject::connect(&job, &burn::BurnJob::phaseChanged, context,
                     [shown](const burn::PhaseReport& report) {
                         if (const auto line = burn::StatusLineOf(report)) {
                             shown(*line);
                         }
                     });
    QObject::connect(&job, &burn::BurnJob::discWritten, context, [shown](int written, int writes) {
        shown(burn::DiscsWrittenLine(written, writes));
    });
}

// The line for the job's last phase ("" when that phase has none).
inline burn::StatusLine lastStatusLine(const burn::BurnJob& job) {
    return burn::StatusLineOf(job.Report()).value_or(burn::StatusLine{});
}

} // namespace vantrel::test
