/*
 * Renames a track's file inside its own folder and reports any failure in an information box over
 * the given window.
 */
#include "ui/TrackFileRename.h"

#include "platform/SafeFile.h"
#include "tracks/Functions.h"
#include "ui/InfoMessage.h"

#include <cerrno>
#include <cstring>

namespace vantrel::tracks {

QString RenameTrackFile(const QString& oldPath, const QString& name, QWidget* owner) {
    const QString newPath = FolderPart(oldPath) + name;
    QString reason;
    bool renamed = false;
    // An empty old path and a name with "/" are both refused with the system's text for an invalid
    // argument, before the file system is touched.
    if (oldPath.isEmpty() || name.contains(QLatin1Char('/'))) {
        // A "/" would make the name a path into another folder.
        reason = QString::fromLocal8Bit(std::strerror(EINVAL));
    } else {
        // On failure the platform call fills `reason`, which the message shows under the path.
        renamed = platform::RenameWithoutReplacing(oldPath, newPath, &reason);
    }
    if (!renamed) {
        ShowInfoMessage(QStringLiteral("Can't rename the file ") + oldPath +
                            QStringLiteral("\n\n") + reason + QLatin1Char('.'),
                        false, owner);
        // The message has already been shown here, so an empty result only tells the caller that
        // nothing was renamed.
        return {};
    }
    return newPath;
}

} // namespace vantrel::tracks
