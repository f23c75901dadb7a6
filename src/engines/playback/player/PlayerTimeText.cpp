/*
 * Formats a count of seconds as h:mm:ss with unpadded hours, treating negative input as zero.
 */
#include "engines/playback/player/PlayerTimeText.h"

#include <algorithm>

namespace vantrel::player {

QString timeText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    // For 3725 seconds, 62 total minutes less 60 for the hour gives 2 minutes.
    const qint64 minutes = seconds / 60 - 60 * hours;
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace vantrel::player
