#pragma once

#include <QString>

#include <functional>

namespace vantrel::burn {

// Starts the end-of-job sound and returns at once. Any audio file the
// program reads can play; a file that is missing or cannot be played gives
// the desktop's beep instead.
void PlayEndSound(const QString& path);

// What PlayEndSound does; tests put in a recorder. An empty player brings
// back the real one. Returns the previous player.
using EndSoundPlayer = std::function<void(const QString& path)>;
EndSoundPlayer setEndSoundPlayer(EndSoundPlayer player);

} // namespace vantrel::burn
