#pragma once

#include <QDebug>
#include <QString>

#include <exception>

namespace vantrel::tracks {

// Runs one step of a sequence on its own: a step that fails is skipped and
// the caller goes on with the next one. The failure is not lost: it is
// written to standard error with what was being done and why it failed, so
// a skipped step can be found afterwards. Use it only around a step that can
// throw (the tag classes, file and system calls); plain widget and model
// calls need no guard.
template <typename Step> void guarded(Step&& step, const char* doing = "a step") {
    try {
        step();
    } catch (const std::exception& failure) {
        qWarning().noquote() << QStringLiteral("vantrel: %1 failed and was skipped: %2")
                                    .arg(QString::fromUtf8(doing),
                                         QString::fromUtf8(failure.what()));
    } catch (...) {
        qWarning().noquote()
            << QStringLiteral("vantrel: %1 failed and was skipped").arg(QString::fromUtf8(doing));
    }
}

} // namespace vantrel::tracks
