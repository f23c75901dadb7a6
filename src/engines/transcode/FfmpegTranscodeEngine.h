#pragma once

#include "engines/transcode/ConversionJob.h"
#include "engines/transcode/TranscodeEngine.h"

#include <atomic>
#include <memory>
#include <thread>

namespace vantrel::engines {

// The real engine: FFmpeg decodes every input and writes WAV, OGG Vorbis and
// WMA; LAME writes MP3. Each conversion runs on a worker thread of its own.
class FfmpegTranscodeEngine final : public TranscodeEngine {
    Q_OBJECT
public:
    explicit FfmpegTranscodeEngine(QObject* parent = nullptr);
    ~FfmpegTranscodeEngine() override;

    void LoadFileInfo(const QString& path) override;
    void Convert() override;
    void Stop() override;
    void Shutdown() override;
    QStringList GetWmaCodecs() override;
    QStringList GetWmaFormats(short codecIndex) override;

private:
    ConversionSettings snapshot() const;
    void joinWorker();
    void finishJob(quint64 generation, const ConversionResult& result);

    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_running = false;
    // Events of a job started before the last Shutdown are dropped.
    quint64 m_generation = 0;
};

} // namespace vantrel::engines
