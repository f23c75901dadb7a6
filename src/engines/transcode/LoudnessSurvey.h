#pragma once

#include "engines/loudness/LoudnessMeter.h"
#include "engines/transcode/ConversionJob.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace vantrel::engines {

// Measures the loudness of many conversions' inputs at once, before any of
// them is converted, so that a burn job knows each track's (and each
// album's) gain when it starts encoding. The work is spread over worker
// threads; Progress and Finished arrive on the thread the survey lives in.
// Stop() or the destructor ends it early (the destructor waits for the
// workers, which poll the stop flag between blocks of audio).
class LoudnessSurvey : public QObject {
    Q_OBJECT
public:
    struct Entry {
        ConversionResult outcome; // Done, or why the input was not measured
        LoudnessMeasurement measurement;
    };

    explicit LoudnessSurvey(QObject* parent = nullptr);
    ~LoudnessSurvey() override;

    // Starts measuring every conversion's input on up to `threads` threads
    // and returns at once; does nothing while a survey runs.
    void Start(std::vector<ConversionSettings> conversions, int threads);
    void Stop();
    bool Running() const { return m_running; }
    // After Finished: one entry per conversion, in the order given.
    const std::vector<Entry>& Entries() const { return m_entries; }
    // After Finished: whether Stop() ended it before every input was measured.
    bool Stopped() const { return m_stopped; }

signals:
    void Progress(int percent);
    void Finished();

private:
    void joinWorkers();

    std::vector<std::thread> m_workers;
    std::vector<Entry> m_entries;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_running = false;
    bool m_stopped = false;
};

} // namespace vantrel::engines
