#pragma once

#include <QString>

#include <functional>

namespace vantrel::burn {
class frmBurner;
}
namespace vantrel::tools {
class g_frmConverter;
}

namespace vantrel::app {

// How a long job ended, for a desktop notification.
struct JobEnd {
    QString summary; // "Road Trip written and verified: 14 tracks"
    QString body;    // the error, or "" when the summary says it all
    bool failed = false;
};

// Tells the desktop that a burn, a conversion or a verification ended, as a
// notification of the freedesktop service (org.freedesktop.Notifications on
// the session bus) with the program's icon, but only while no window of the
// program is active: a user looking at the window sees the end there. With
// no session bus or no notification service nothing happens; the call never
// waits for the service. Returns true when a notification was sent off.
bool NotifyJobEnd(const JobEnd& end);

// Notifies when the burn window's job ends: written (and verified when the
// window's "Verify written data" was ticked), or failed with the error it
// shows. A cancel is the user's own doing and says nothing.
void NotifyWhenBurnEnds(burn::frmBurner& burner, std::function<QString()> volumeId,
                        std::function<int()> trackCount);
// Notifies when a conversion of the converter ends, done or failed.
void NotifyWhenConversionEnds(tools::g_frmConverter& converter);

// The texts of the burn window's endings.
JobEnd BurnEnded(const QString& volumeId, int tracks, bool verified);
JobEnd BurnFailed(const QString& volumeId, const QString& error);
// The converter's endings.
JobEnd ConversionEnded(const QString& target);
JobEnd ConversionFailed(const QString& target, const QString& error);

} // namespace vantrel::app
