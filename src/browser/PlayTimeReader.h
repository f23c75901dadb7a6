#pragma once

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace vantrel::engines {
class TranscodeEngine;
}

namespace vantrel::browser {

// Reads the play times of a folder's audio files on worker threads, one
// TranscodeEngine per thread (as many threads as cores, at most four), so a
// folder of VBR files whose frames must be counted lists in a fraction of
// the time. Lives on the GUI thread; its signals arrive there, one per file in
// the order the reads end. A new start() or cancel() drops the results of
// the run before it: none of them is reported afterwards.
class PlayTimeReader : public QObject {
    Q_OBJECT
public:
    explicit PlayTimeReader(QObject* parent = nullptr);
    ~PlayTimeReader() override;

    // Starts reading `paths`; an empty list finishes at once (queued).
    void start(const QStringList& paths);
    // Stops the current run; waits at most for the reads in progress.
    void cancel();
    // Stops for good and shuts the engines down.
    void Shutdown();

    // Seconds from milliseconds, to the nearest second with halves to even.
    static qint64 RoundedSeconds(qint64 milliseconds);

signals:
    // The play time of paths[index] in whole seconds (0 when unreadable).
    void timeRead(int index, qint64 seconds);
    void finished();

private:
    struct Run;
    void work(const std::shared_ptr<Run>& run, engines::TranscodeEngine* engine);

    QThreadPool m_pool;
    std::vector<std::unique_ptr<engines::TranscodeEngine>> m_engines;
    std::shared_ptr<Run> m_run;
    bool m_down = false;
};

} // namespace vantrel::browser
