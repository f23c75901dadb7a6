#pragma once

#include "engines/common/AudioDecoder.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSink;
class QIODevice;

namespace vantrel::engines {

// The half of the playback engine that runs on its own thread: it decodes and
// keeps the audio sink fed. Every report carries the generation of the request
// that started it, so the owner can drop reports of a playback it already
// stopped or moved.
class PlaybackWorker : public QObject {
    Q_OBJECT
public:
    PlaybackWorker();
    ~PlaybackWorker() override;

    // These run on the worker's thread (the owner calls them queued).
    void start(quint64 generation, std::shared_ptr<AudioDecoder> decoder,
               const QAudioDevice& device, qint64 startMs, float volume);
    void seek(quint64 generation, qint64 positionMs);
    void setVolume(float volume);
    void stop();

signals:
    void positionReport(quint64 generation, qint64 positionMs);
    // ended: playback stopped because of it (a failed seek goes on playing).
    void failed(quint64 generation, int errorNumber, const QString& description, bool ended);
    void finished(quint64 generation);

private:
    bool openSink();
    void closeSink();
    void feed();
    qint64 bytesToMs(qint64 bytes) const;
    qint64 writeBudget() const;
    bool writeDecoded(qint64 budget);
    void writeSilence(qint64 budget);
    qint64 playedMs() const;
    void fail(int errorNumber, const QString& description);
    void finish();

    QTimer m_timer{this}; // a child, so it moves to the worker's thread with it
    std::shared_ptr<AudioDecoder> m_decoder;
    QAudioDevice m_device;
    // Qt's PulseAudio sink runs the thread's event loop while it is destroyed,
    // so calls queued to this worker would run inside whatever method deleted
    // it. A sink is therefore taken out of m_sink first and deleted from the
    // event loop later, when none of this worker's methods is under way. It
    // has no parent: a worker deleted meanwhile must not delete it twice.
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    std::unique_ptr<QAudioSink, DeleteLater> m_sink;
    QIODevice* m_output = nullptr; // owned by m_sink
    QByteArray m_pending;          // decoded, not yet taken by the sink
    quint64 m_generation = 0;
    float m_volume = 1.0f;
    int m_bytesPerFrame = 0;
    int m_sampleRate = 0;
    qint64 m_baseMs = 0;      // where the current stretch of output began
    qint64 m_audioBytes = 0;  // audio given to the sink since then
    qint64 m_streamBytes = 0; // the same and the silence after the end
    bool m_decodeEnded = false;
    QElapsedTimer m_drainClock; // runs once everything is written
    qint64 m_lastReportMs = -1;
};

} // namespace vantrel::engines
