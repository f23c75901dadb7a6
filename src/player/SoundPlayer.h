#pragma once

#include <QString>

#include <functional>

namespace vantrel::player {

// Plays a sound file in the background and returns at once, like the
// end-of-job sound: a new sound replaces one still playing. A missing or
// unplayable file, or no audio output, gives the desktop's beep instead.
// Needs a running QApplication.
void playSoundAsync(const QString& path);

// What "the desktop's beep" does; QApplication::beep unless replaced (tests
// count beeps here, as the offscreen platform makes no sound). An empty
// function restores the default.
void setBeepHandler(std::function<void()> handler);

} // namespace vantrel::player
