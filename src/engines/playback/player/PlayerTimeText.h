#pragma once

#include <QString>

namespace vantrel::player {

// Seconds as "h:mm:ss" with the hours unpadded (187 → "0:03:07",
// 450000 → "125:00:00"); negative values count as 0. The player's own copy
// until the shared text routines are available to this target.
QString timeText(qint64 seconds);

} // namespace vantrel::player
