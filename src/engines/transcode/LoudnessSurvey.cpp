/*
 * Measures the loudness of many conversions' inputs on up to the given number of worker threads.
 * Workers take inputs by an atomic counter and share a Work block holding each input's percent and
 * result under a mutex. Progress is the mean of all percents, posted only when it changes. The
 * last worker to finish posts the results to the survey's thread, where they replace the entries
 * and Finished is emitted. Posted calls go through a QPointer, so they do nothing once the survey
 * is destroyed.
 */
#include "engines/transcode/LoudnessSurvey.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace vantrel::engines {

LoudnessSurvey::LoudnessSurvey(QObject* parent) : QObject(parent) {}

LoudnessSurvey::~LoudnessSurvey() {
    if (m_stop) {
        m_stop->store(true);
    }
    joinWorkers();
}

void LoudnessSurvey::joinWorkers() {
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    m_workers.clear();
}

void LoudnessSurvey::Start(std::vector<ConversionSettings> conversions, int threads) {
    if (m_running) {
        return;
    }
    joinWorkers();
    m_running = true;
    m_stopped = false;
    // Until Finished, readers see one default entry per conversion.
    m_entries.assign(conversions.size(), Entry{});
    m_stop = std::make_shared<std::atomic<bool>>(false);

    // Shared by the workers: the next input to take, and how far each is.
    struct Work {
        std::vector<ConversionSettings> conversions;
        std::atomic<std::size_t> next{0};
        std::atomic<int> workersLeft{0};
        std::mutex mutex;
        std::vector<int> percents;
        std::vector<Entry> entries;
        int lastReported = -1;
    };
    auto work = std::make_shared<Work>();
    work->percents.assign(conversions.size(), 0);
    work->entries.assign(conversions.size(), Entry{});
    work->conversions = std::move(conversions);
    // Example: 8 threads for 3 conversions start 3 workers; 0 threads or an empty list start 1,
    // which finds no input and only posts Finished.
    const int count =
        std::max(1, std::min(threads, int(std::max<std::size_t>(work->conversions.size(), 1))));
    work->workersLeft = count;

    const QPointer<LoudnessSurvey> self(this);
    const auto report = [self, work](std::size_t index, int percent) {
        int total = 0;
        {
            const std::lock_guard lock(work->mutex);
            // The mean rounds down: two inputs at 50 and 99 give 74. lastReported starts at -1, so
            // a first mean of 0 is still posted.
            work->percents[index] = percent;
            for (const int each : work->percents) {
                total += each;
            }
            total /= int(work->percents.size());
            if (total == work->lastReported) {
                return;
            }
            work->lastReported = total;
        }
        QMetaObject::invokeMethod(
            self,
            [self, total] {
                // Progress still queued when the survey has finished or stopped is dropped.
                if (self && self->m_running) {
                    emit self->Progress(total);
                }
            },
            Qt::QueuedConnection);
    };
    for (int t = 0; t < count; ++t) {
        m_workers.emplace_back([self, work, stop = m_stop, report] {
            while (true) {
                // Each index goes to exactly one worker. The flag is checked before taking another
                // input; the input being measured ends through its own polling of the flag.
                const std::size_t index = work->next.fetch_add(1);
                if (index >= work->conversions.size() || stop->load()) {
                    break;
                }
                Entry entry;
                entry.outcome = measureConversionInput(
                    work->conversions[index], *stop,
                    [&report, index](int percent) { report(index, percent); }, &entry.measurement);
                // Results go into Work, not m_entries, which belongs to the survey's thread until
                // the hand-over.
                const std::lock_guard lock(work->mutex);
                work->entries[index] = std::move(entry);
            }
            // fetch_sub returns the old count, so 1 means every other worker has already left its
            // loop.
            if (work->workersLeft.fetch_sub(1) == 1) {
                // The last worker out hands the results over.
                const bool stopped = stop->load();
                QMetaObject::invokeMethod(
                    self,
                    [self, work, stopped] {
                        if (!self || !self->m_running) {
                            return;
                        }
                        // Every worker has left its loop, so the joins wait at most for threads
                        // returning.
                        self->joinWorkers();
                        self->m_entries = std::move(work->entries);
                        self->m_stopped = stopped;
                        self->m_running = false;
                        emit self->Finished();
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

void LoudnessSurvey::Stop() {
    // Only sets the flag; Finished still follows, with Stopped true and default entries for inputs
    // never measured.
    if (m_running && m_stop) {
        m_stop->store(true);
    }
}

} // namespace vantrel::engines
