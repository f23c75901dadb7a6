/*
 * Spreads play-time reads over a thread pool sized to the engines, each pool task holding one
 * engine and pulling the next path index from a shared Run. Results are queued back to this
 * object's thread, where comparing Run pointers drops those of a run that cancel() or a new
 * start() has replaced. cancel() waits for the pool, so no engine serves two runs at once;
 * Shutdown() does this once and then shuts every engine down.
 */
#include "browser/PlayTimeReader.h"

#include "engines/transcode/TranscodeEngine.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace vantrel::browser {

// Shared by the GUI thread and the workers of one run; the atomics carry the work index and the
// stop flag across threads.
struct PlayTimeReader::Run {
    QStringList paths;
    std::atomic<int> next{0};
    std::atomic<bool> cancelled{false};
    int received = 0; // GUI thread only
};

PlayTimeReader::PlayTimeReader(QObject* parent) : QObject(parent) {
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    m_pool.setMaxThreadCount(threads);
    for (int i = 0; i < threads; ++i) {
        m_engines.push_back(engines::createTranscodeEngine());
    }
}

PlayTimeReader::~PlayTimeReader() {
    Shutdown();
}

qint64 PlayTimeReader::RoundedSeconds(qint64 milliseconds) {
    qint64 seconds = milliseconds / 1000;
    const qint64 rest = milliseconds % 1000;
    // Halves round to even: 1500 ms gives 2 s, 2500 ms gives 2 s, 2501 ms gives 3 s.
    if (rest > 500 || (rest == 500 && seconds % 2 == 1)) {
        ++seconds;
    }
    return seconds;
}

void PlayTimeReader::cancel() {
    if (m_run) {
        m_run->cancelled = true;
        m_run.reset();
    }
    // Each engine is used by one thread at a time; the next run starts only
    // when the threads of this one have put theirs down.
    m_pool.waitForDone();
}

void PlayTimeReader::Shutdown() {
    if (m_down) {
        return;
    }
    cancel();
    m_down = true;
    for (auto& engine : m_engines) {
        engine->Shutdown();
    }
}

void PlayTimeReader::start(const QStringList& paths) {
    cancel();
    if (m_down) {
        return;
    }
    auto run = std::make_shared<Run>();
    run->paths = paths;
    m_run = run;
    if (paths.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == m_run) {
                    emit finished();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // No more tasks than paths: 2 paths with 4 engines start 2 tasks, each with its own engine.
    const int workers = std::min(int(m_engines.size()), int(paths.size()));
    for (int i = 0; i < workers; ++i) {
        engines::TranscodeEngine* engine = m_engines[std::size_t(i)].get();
        m_pool.start([this, run, engine] { work(run, engine); });
    }
}

void PlayTimeReader::work(const std::shared_ptr<Run>& run, engines::TranscodeEngine* engine) {
    for (;;) {
        if (run->cancelled) {
            return;
        }
        // The fetch-and-add hands each index to exactly one worker; a worker stops once the index
        // passes the last path.
        const int index = run->next++;
        if (index >= run->paths.size()) {
            return;
        }
        engine->LoadFileInfo(run->paths.at(index));
        const qint64 seconds = RoundedSeconds(engine->Duration());
        // Queued to this object's thread; the check there drops results of a
        // run that was cancelled or replaced meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, run, index, seconds] {
                if (run != m_run) {
                    return;
                }
                // Counted only for the current run, so finished fires once, after the last file's
                // result arrives.
                const bool last = ++run->received == run->paths.size();
                emit timeRead(index, seconds);
                if (last && run == m_run) {
                    emit finished();
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace vantrel::browser
