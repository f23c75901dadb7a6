#include "engines/playback/PlaybackWorker.h"

#include "engines/playback/PlaybackEngine.h"

#include <QAudioFormat>
#include <QAudioSink>

#include <algorithm>

namespace vantrel::engines {

namespace {

constexpr int kFeedIntervalMs = 10;
// Enough to ride out a busy machine, short enough that a seek or a stop is
// heard at once.
constexpr int kSinkBufferMs = 250;
constexpr qint64 kMaxChunkBytes = 64 * 1024;
// A slider moves smoothly at 20 reports a second; more would only load the
// user interface's thread.
constexpr qint64 kReportStepMs = 50;
// Once all audio is written, the sink gets this long beyond the audio it
// still holds to say it has played it; a sink that never does cannot keep
// playback hanging.
constexpr qint64 kDrainGraceMs = 3000;

} // namespace

PlaybackWorker::PlaybackWorker() {
    m_timer.setInterval(kFeedIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackWorker::feed);
}

PlaybackWorker::~PlaybackWorker() {
    stop();
}

void PlaybackWorker::start(quint64 generation, std::shared_ptr<AudioDecoder> decoder,
                           const QAudioDevice& device, qint64 startMs, float volume) {
    stop();
    m_generation = generation;
    m_decoder = std::move(decoder);
    m_device = device;
    m_volume = volume;
    // Two channels at most: every output takes stereo, and down-mixing here
    // keeps surround files from failing on a stereo device.
    const PcmFormat source = m_decoder->sourceFormat();
    if (!m_decoder->setOutputFormat(
            PcmFormat{0, std::min(source.channels, 2), SampleFormat::S16})) {
        fail(PlaybackEngine::kErrorDecode,
             QStringLiteral("The audio cannot be converted for the audio output."));
        return;
    }
    if (startMs > 0 && !m_decoder->seek(startMs)) {
        fail(PlaybackEngine::kErrorSeek, m_decoder->errorString());
        return;
    }
    m_baseMs = std::max<qint64>(startMs, 0);
    if (!openSink()) {
        return;
    }
    feed();
}

void PlaybackWorker::seek(quint64 generation, qint64 positionMs) {
    m_generation = generation;
    if (!m_decoder) {
        return;
    }
    if (!m_decoder->seek(positionMs)) {
        // The decoder stays where it was; playback goes on from there.
        emit failed(m_generation, PlaybackEngine::kErrorSeek, m_decoder->errorString());
        m_decoder->clearError();
        return;
    }
    // A fresh stream drops what the old one still held, so the new position
    // is heard at once.
    closeSink();
    m_baseMs = std::max<qint64>(positionMs, 0);
    if (!openSink()) {
        return;
    }
    feed();
}

void PlaybackWorker::setVolume(float volume) {
    m_volume = volume;
    if (m_sink) {
        m_sink->setVolume(volume);
    }
}

void PlaybackWorker::stop() {
    closeSink();
    m_decoder.reset();
}

bool PlaybackWorker::openSink() {
    const PcmFormat pcm = m_decoder->outputFormat();
    QAudioFormat format;
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelConfig(QAudioFormat::defaultChannelConfigForChannelCount(pcm.channels));
    m_bytesPerFrame = pcm.bytesPerFrame();
    m_sampleRate = pcm.sampleRate;
    m_writtenBytes = 0;
    m_pending.clear();
    m_decodeEnded = false;
    m_drainClock.invalidate();
    m_lastReportMs = -1;

    m_sink = new QAudioSink(m_device, format, this);
    m_sink->setBufferSize(qsizetype(format.bytesForDuration(qint64(kSinkBufferMs) * 1000)));
    m_sink->setVolume(m_volume);
    m_output = m_sink->start();
    if (!m_output || m_sink->error() != QAudio::NoError) {
        fail(PlaybackEngine::kErrorAudioOutput,
             QStringLiteral("The audio output \"%1\" cannot be opened; is a sound server running?")
                 .arg(m_device.description()));
        return false;
    }
    m_timer.start();
    return true;
}

void PlaybackWorker::closeSink() {
    m_timer.stop();
    m_output = nullptr;
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    m_pending.clear();
}

qint64 PlaybackWorker::playedMs() const {
    if (!m_sink || m_sampleRate <= 0) {
        return m_baseMs;
    }
    // The sink's clock can run ahead of what it was given by its own latency
    // estimate; what was written is the upper bound.
    const qint64 writtenMs = m_writtenBytes / m_bytesPerFrame * 1000 / m_sampleRate;
    const qint64 processedMs = m_sink->processedUSecs() / 1000;
    return m_baseMs + std::clamp<qint64>(processedMs, 0, writtenMs);
}

void PlaybackWorker::feed() {
    if (!m_sink) {
        return;
    }
    const QAudio::Error sinkError = m_sink->error();
    if (sinkError == QAudio::OpenError || sinkError == QAudio::FatalError ||
        sinkError == QAudio::IOError) {
        fail(
            PlaybackEngine::kErrorAudioOutput,
            QStringLiteral("The audio output \"%1\" stopped working.").arg(m_device.description()));
        return;
    }
    if (!writeDecoded(m_sink->bytesFree())) {
        return;
    }
    const qint64 played = playedMs();
    if (m_lastReportMs < 0 || played - m_lastReportMs >= kReportStepMs || played < m_lastReportMs) {
        m_lastReportMs = played;
        emit positionReport(m_generation, played);
    }
    if (!m_decodeEnded || !m_pending.isEmpty()) {
        return;
    }
    if (!m_drainClock.isValid()) {
        m_drainClock.start();
    }
    const qint64 writtenMs = m_writtenBytes / m_bytesPerFrame * 1000 / m_sampleRate;
    const bool allPlayed =
        m_sink->state() == QAudio::IdleState || m_sink->processedUSecs() / 1000 >= writtenMs;
    if (allPlayed || m_drainClock.elapsed() > kSinkBufferMs + kDrainGraceMs) {
        finish();
    }
}

bool PlaybackWorker::writeDecoded(qint64 bytesFree) {
    while (bytesFree >= m_bytesPerFrame) {
        if (m_pending.isEmpty()) {
            if (m_decodeEnded) {
                break;
            }
            const qint64 chunk = std::clamp<qint64>(bytesFree, m_bytesPerFrame, kMaxChunkBytes);
            m_pending.resize(qsizetype(chunk));
            const qint64 got = m_decoder->read(m_pending.data(), chunk);
            if (got < 0) {
                m_pending.clear();
                fail(PlaybackEngine::kErrorDecode, m_decoder->errorString());
                return false;
            }
            m_pending.resize(qsizetype(got));
            if (got == 0) {
                m_decodeEnded = true;
                break;
            }
        }
        const qint64 wanted = std::min<qint64>(bytesFree, m_pending.size());
        const qint64 taken =
            m_output->write(m_pending.constData(), wanted - wanted % m_bytesPerFrame);
        if (taken <= 0) {
            break;
        }
        m_pending.remove(0, qsizetype(taken));
        m_writtenBytes += taken;
        bytesFree -= taken;
    }
    return true;
}

void PlaybackWorker::fail(int errorNumber, const QString& description) {
    const quint64 generation = m_generation;
    stop();
    emit failed(generation, errorNumber, description);
}

void PlaybackWorker::finish() {
    const quint64 generation = m_generation;
    const qint64 endMs = m_baseMs + m_writtenBytes / m_bytesPerFrame * 1000 / m_sampleRate;
    stop();
    emit positionReport(generation, endMs);
    emit finished(generation);
}

} // namespace vantrel::engines
