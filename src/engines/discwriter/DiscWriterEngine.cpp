/*
 * Creates engines through one replaceable process-wide factory, held in a function-local static
 * behind its own mutex; with none installed, the libburn writer is made.
 */
#include "engines/discwriter/DiscWriterEngine.h"

#include "engines/discwriter/LibburnDiscWriter.h"

#include <mutex>

namespace vantrel::engines {

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

DiscWriterEngineFactory& installedFactory() {
    static DiscWriterEngineFactory factory;
    return factory;
}

} // namespace

DiscWriterEngine::DiscWriterEngine(QObject* parent) : QObject(parent) {}

DiscWriterEngine::~DiscWriterEngine() = default;

std::unique_ptr<DiscWriterEngine> createDiscWriterEngine() {
    DiscWriterEngineFactory factory;
    {
        const std::lock_guard lock(factoryMutex());
        // Copied under the lock and called outside it, so a factory that installs another factory
        // cannot deadlock.
        factory = installedFactory();
    }
    if (factory) {
        return factory();
    }
    return std::make_unique<discwriter::LibburnDiscWriter>();
}

DiscWriterEngineFactory setDiscWriterEngineFactory(DiscWriterEngineFactory factory) {
    const std::lock_guard lock(factoryMutex());
    // The previous factory is handed back so a caller can restore it later.
    return std::exchange(installedFactory(), std::move(factory));
}

} // namespace vantrel::engines
