#include "burn/EndSound.h"

#include "player/SoundPlayer.h"

#include <utility>

namespace vantrel::burn {

namespace {

EndSoundPlayer& installedPlayer() {
    static EndSoundPlayer player;
    return player;
}

} // namespace

void PlayEndSound(const QString& path) {
    if (const EndSoundPlayer& player = installedPlayer()) {
        player(path);
        return;
    }
    // Through the same decoder and audio output as the player, so every
    // format the program lists can be the end sound.
    player::playSoundAsync(path);
}

EndSoundPlayer setEndSoundPlayer(EndSoundPlayer player) {
    return std::exchange(installedPlayer(), std::move(player));
}

} // namespace vantrel::burn
