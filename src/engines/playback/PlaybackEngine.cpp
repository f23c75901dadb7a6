/*
 * Hands out playback engines from one process-wide factory slot, falling back to
 * AudioPlaybackEngine while no factory is installed.
 */
#include "engines/playback/PlaybackEngine.h"

#include "engines/playback/AudioPlaybackEngine.h"

#include <utility>

namespace vantrel::engines {

namespace {

PlaybackEngineFactory& factorySlot() {
    static PlaybackEngineFactory factory;
    return factory;
}

} // namespace

PlaybackEngineFactory setPlaybackEngineFactory(PlaybackEngineFactory factory) {
    return std::exchange(factorySlot(), std::move(factory));
}

std::unique_ptr<PlaybackEngine> createPlaybackEngine() {
    // An empty std::function tests false, so installing an empty factory restores the real engine.
    if (const PlaybackEngineFactory& factory = factorySlot()) {
        return factory();
    }
    return std::make_unique<AudioPlaybackEngine>();
}

} // namespace vantrel::engines
