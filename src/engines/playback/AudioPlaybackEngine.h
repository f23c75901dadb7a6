#pragma once

#include "engines/playback/PlaybackEngine.h"

#include <QThread>

#include <memory>

namespace vantrel::engines {

class AudioDecoder;
class PlaybackWorker;

// The real engine: decodes with the shared FFmpeg decoder and plays through
// Qt Multimedia's audio output, both on a worker thread of its own. Loading a
// file opens it here, so `Length` is known when `LoadFile` returns.
class AudioPlaybackEngine final : public PlaybackEngine {
    Q_OBJECT
public:
    explicit AudioPlaybackEngine(QObject* parent = nullptr);
    ~AudioPlaybackEngine() override;

    bool LoadFile(const QString& sFileName) override;
    long Volume() const override { return m_volume; }
    void setVolume(long volume) override;
    long Length() const override { return m_length; }
    void Play() override;
    void StopPlayback() override;
    bool PositionUpdates() const override { return m_positionUpdates; }
    void setPositionUpdates(bool enabled) override { m_positionUpdates = enabled; }
    void SetPosition(long position) override;
    bool isPlaying() const override { return m_playing; }
    QString fileName() const override { return m_fileName; }

private:
    void onPositionReport(quint64 generation, qint64 positionMs);
    void onFailed(quint64 generation, int errorNumber, const QString& description, bool ended);
    void onFinished(quint64 generation);
    std::shared_ptr<AudioDecoder> openDecoder(const QString& fileName);
    float outputVolume() const;

    QThread m_thread;
    // Lives on m_thread and is deleted there when the thread ends.
    PlaybackWorker* m_worker = nullptr;
    std::shared_ptr<AudioDecoder> m_decoder; // loaded, not yet handed to the worker
    QString m_fileName;
    long m_length = 0;
    long m_volume = 100;
    long m_startPosition = 0;
    bool m_positionUpdates = true;
    bool m_playing = false;
    quint64 m_generation = 0;
    int m_lastSecond = -1;
};

} // namespace vantrel::engines
