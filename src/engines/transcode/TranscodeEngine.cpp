/*
 * Hands out transcode engines through a replaceable factory held in a function-local static and
 * guarded by a mutex. When no factory is installed, it falls back to the FFmpeg engine.
 */
#include "engines/transcode/TranscodeEngine.h"

#include "engines/transcode/FfmpegTranscodeEngine.h"

#include <mutex>

namespace vantrel::engines {

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

TranscodeEngineFactory& installedFactory() {
    static TranscodeEngineFactory factory;
    return factory;
}

} // namespace

TranscodeEngine::TranscodeEngine(QObject* parent) : QObject(parent) {}

TranscodeEngine::~TranscodeEngine() = default;

std::unique_ptr<TranscodeEngine> createTranscodeEngine() {
    TranscodeEngineFactory factory;
    {
        const std::lock_guard lock(factoryMutex());
        // The factory is copied under the lock and called after the lock is released, so a factory
        // that itself installs another cannot deadlock on the non-recursive mutex.
        factory = installedFactory();
    }
    if (factory) {
        return factory();
    }
    return std::make_unique<FfmpegTranscodeEngine>();
}

TranscodeEngineFactory setTranscodeEngineFactory(TranscodeEngineFactory factory) {
    const std::lock_guard lock(factoryMutex());
    return std::exchange(installedFactory(), std::move(factory));
}

} // namespace vantrel::engines
