/*
 * Turns the end of a burn or a conversion into a desktop notification over the session D-Bus.
 * NotifyWhenBurnEnds and NotifyWhenConversionEnds connect to their job's signals, build a JobEnd
 * from the BurnEnded, BurnFailed, ConversionEnded or ConversionFailed texts, and hand it to
 * NotifyJobEnd. NotifyJobEnd sends a Notify call only while no program window is active. The burn
 * watcher shares one flag between its two handlers, so a failure that comes from a cancel gives no
 * notice. Each connection has the window as its context object, so it ends when that window is
 * destroyed.
 */
#include "app/JobEndNotice.h"

#include "burn/frmBurner.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "platform/Identity.h"
#include "tools/g_frmConverter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

#include <memory>

namespace vantrel::app {

namespace {

// The freedesktop notification urgencies.
constexpr uchar kNormalUrgency = 1;
constexpr uchar kCriticalUrgency = 2;
// Let the notification server decide how long it shows.
constexpr int kServerTimeout = -1;

} // namespace

bool NotifyJobEnd(const JobEnd& end) {
    if (QApplication::activeWindow()) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop-entry hint lets the server tie the notice to the program's desktop file; urgency
    // must be a byte, hence fromValue<uchar>, and failures are sent as critical.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("vantrel")},
        {QStringLiteral("urgency"),
         QVariant::fromValue<uchar>(end.failed ? kCriticalUrgency : kNormalUrgency)},
    };
    // The arguments follow the Notify signature: application name, replaces-id 0 for a new
    // notification, icon name, summary, body, no actions, hints and the expiry timeout.
    notify << platform::kProductName << 0u << QStringLiteral("vantrel") << end.summary << end.body
           << QStringList() << hints << kServerTimeout;
    // Sent without waiting: a notification server that hangs must not hang
    // the program, and one that is missing only answers with an error.
    return bus.send(notify);
}

void NotifyWhenBurnEnds(burn::frmBurner& burner, std::function<QString()> volumeId,
                        std::function<int()> trackCount) {
    burn::BurnJob& job = burner.Job();
    // Set by writerFailed, read when the job falls back to Idle with its error flag, and cleared
    // when a new run starts decoding or preparing, so one cancel cannot silence a later real
    // failure.
    auto cancelled = std::make_shared<bool>(false);
    // Only a failure carrying the cancel number counts as a cancel; any other failure clears the
    // flag again.
    QObject::connect(&job, &burn::BurnJob::writerFailed, &burner,
                     [cancelled](int number, const QString&) {
                         *cancelled = number == engines::DiscWriterError::kCancelled;
                     });
    QObject::connect(
        &job, &burn::BurnJob::stateChanged, &burner,
        [&burner, &job, cancelled, volumeId = std::move(volumeId),
         trackCount = std::move(trackCount)](burn::BurnState state) {
            // Decoding and Preparing begin a run, while Done and an Idle with the error flag end
            // it; every other state is ignored.
            if (state == burn::BurnState::Decoding || state == burn::BurnState::Preparing) {
                *cancelled = false;
            } else if (state == burn::BurnState::Done) {
                // The verify box is looked up by object name; when it is missing the summary says
                // only "written".
                const auto* verify = burner.findChild<QCheckBox*>(QStringLiteral("chkVerify"));
                NotifyJobEnd(BurnEnded(volumeId(), trackCount(), verify && verify->isChecked()));
            } else if (state == burn::BurnState::Idle && job.ErrorFlag() && !*cancelled) {
                // The failure comes from the Idle state plus the job's error flag, and its body is
                // the status text the window shows.
                NotifyJobEnd(BurnFailed(volumeId(), job.StatusText()));
            }
        });
}

void NotifyWhenConversionEnds(tools::g_frmConverter& converter) {
    engines::TranscodeEngine& engine = converter.Engine();
    QObject::connect(&engine, &engines::TranscodeEngine::ConvertDone, &converter,
                     [&engine] { NotifyJobEnd(ConversionEnded(engine.OutputFile)); });
    QObject::connect(
        &engine, &engines::TranscodeEngine::ConvertError, &converter,
        [&engine](int number, const QString& description) {
            // The body joins the engine's description and error number, e.g. "disk full (28)".
            NotifyJobEnd(ConversionFailed(engine.OutputFile,
                                          QStringLiteral("%1 (%2)").arg(description).arg(number)));
        });
}

JobEnd BurnEnded(const QString& volumeId, int tracks, bool verified) {
    const QString written =
        verified ? QStringLiteral("written and verified") : QStringLiteral("written");
    // Only exactly 1 is singular; 0 gives "0 tracks".
    const QString count =
        tracks == 1 ? QStringLiteral("1 track") : QStringLiteral("%1 tracks").arg(tracks);
    // Example: "Road Trip", 14 tracks and verified give "Road Trip written and verified: 14
    // tracks", with an empty body.
    return {QStringLiteral("%1 %2: %3").arg(volumeId, written, count), QString(), false};
}

JobEnd BurnFailed(const QString& volumeId, const QString& error) {
    return {QStringLiteral("%1 was not written").arg(volumeId), error, true};
}

JobEnd ConversionEnded(const QString& target) {
    // The summary names only the file, while the body carries the full target path.
    return {QStringLiteral("%1 converted").arg(QFileInfo(target).fileName()), target, false};
}

JobEnd ConversionFailed(const QString& target, const QString& error) {
    return {QStringLiteral("%1 was not converted").arg(QFileInfo(target).fileName()), error, true};
}

} // namespace vantrel::app
