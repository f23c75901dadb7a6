#include "engines/playback/PlaybackWorker.h"

#include "engines/playback/PlaybackEngine.h"

#include <QAudioFormat>
#include <QAudioSink>

#include <algorithm>

namespace vantrel::engines {

namespace {

constexpr int kFeedIntervalMs = 10;
// The server's target buffer, and how far ahead of the played position the
// stream is kept: enough to ride out a busy machine.
constexpr int kSinkBufferMs = 250;
constexpr int kLeadMs = 500;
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
        fail(PlaybackError::kDecode,
             QStringLiteral("The audio cannot be converted for the audio output."));
        return;
    }
    if (startMs > 0 && !m_decoder->seek(startMs)) {
        fail(PlaybackError::kSeek, m_decoder->errorString());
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
        // Playback ended before the request came; the owner, which could
        // not know, still waits to hear it.
        emit finished(m_generation);
        return;
    }
    if (!m_decoder->seek(positionMs)) {
        // The decoder stays where it was; playback goes on from there.
        emit failed(m_generation, PlaybackError::kSeek, m_decoder->errorString(), false);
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
    m_audioBytes = 0;
    m_streamBytes = 0;
    m_pending.clear();
    m_decodeEnded = false;
    m_drainClock.invalidate();
    m_lastReportMs = -1;

    m_sink.reset(new QAudioSink(m_device, format));
    m_sink->setBufferSize(qsizetype(format.bytesForDuration(qint64(kSinkBufferMs) * 1000)));
    m_sink->setVolume(m_volume);
    m_output = m_sink->start();
    if (!m_output || m_sink->error() != QAudio::NoError) {
        fail(PlaybackError::kAudioOutput,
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
    m_pending.clear();
    // Stopping ends the stream on the sound server at once; the object goes
    // when this scope ends, through the event loop.
    if (const std::unique_ptr<QAudioSink, DeleteLater> sink = std::move(m_sink)) {
        sink->stop();
    }
}

qint64 PlaybackWorker::bytesToMs(qint64 bytes) const {
    return bytes / m_bytesPerFrame * 1000 / m_sampleRate;
}

qint64 PlaybackWorker::playedMs() const {
    if (!m_sink || m_sampleRate <= 0) {
        return m_baseMs;
    }
    // The silence written after the end does not count.
    return m_baseMs +
           std::clamp<qint64>(m_sink->processedUSecs() / 1000, 0, bytesToMs(m_audioBytes));
}

qint64 PlaybackWorker::writeBudget() const {
    // The sink asks for data only as its server requests it, and some
    // servers request late and then run dry; writing ahead of the played
    // position by a fixed lead keeps the stream going. The server buffers
    // what goes beyond its target, and a stop or seek drops the stream with
    // everything in it, so the lead is never heard late.
    const qint64 aheadMs = bytesToMs(m_streamBytes) - m_sink->processedUSecs() / 1000;
    const qint64 leadBytes =
        qint64(kLeadMs - aheadMs) * m_sampleRate / 1000 * qint64(m_bytesPerFrame);
    qint64 budget = std::max<qint64>(m_sink->bytesFree(), leadBytes);
    return budget - budget % m_bytesPerFrame;
}

void PlaybackWorker::feed() {
    if (!m_sink) {
        return;
    }
    const QAudio::Error sinkError = m_sink->error();
    if (sinkError == QAudio::OpenError || sinkError == QAudio::FatalError ||
        sinkError == QAudio::IOError) {
        fail(
            PlaybackError::kAudioOutput,
            QStringLiteral("The audio output \"%1\" stopped working.").arg(m_device.description()));
        return;
    }
    if (!writeDecoded(writeBudget())) {
        return;
    }
    const qint64 played = playedMs();
    if (m_lastReportMs < 0 || played - m_lastReportMs >= kReportStepMs) {
        m_lastReportMs = played;
        emit positionReport(m_generation, played);
    }
    if (!m_decodeEnded || !m_pending.isEmpty()) {
        return;
    }
    if (!m_drainClock.isValid()) {
        m_drainClock.start();
    }
    // A stream starts only once the server's buffer is full, and a stream
    // that runs dry stops its clock: silence after the end keeps it going
    // until the last of the audio is heard.
    writeSilence(writeBudget());
    if (m_sink->processedUSecs() / 1000 >= bytesToMs(m_audioBytes) ||
        m_drainClock.elapsed() > kLeadMs + kDrainGraceMs) {
        finish();
    }
}

bool PlaybackWorker::writeDecoded(qint64 budget) {
    while (budget >= m_bytesPerFrame) {
        if (m_pending.isEmpty()) {
            if (m_decodeEnded) {
                break;
            }
            const qint64 chunk = std::min<qint64>(budget, kMaxChunkBytes);
            m_pending.resize(qsizetype(chunk));
            const qint64 got = m_decoder->read(m_pending.data(), chunk);
            if (got < 0) {
                m_pending.clear();
                fail(PlaybackError::kDecode, m_decoder->errorString());
                return false;
            }
            m_pending.resize(qsizetype(got));
            if (got == 0) {
                m_decodeEnded = true;
                break;
            }
        }
        const qint64 wanted = std::min<qint64>(budget, m_pending.size());
        const qint64 taken =
            m_output->write(m_pending.constData(), wanted - wanted % m_bytesPerFrame);
        if (taken <= 0) {
            break;
        }
        m_pending.remove(0, qsizetype(taken));
        m_audioBytes += taken;
        m_streamBytes += taken;
        budget -= taken;
    }
    return true;
}

void PlaybackWorker::writeSilence(qint64 budget) {
    if (budget < m_bytesPerFrame) {
        return;
    }
    const QByteArray silence(qsizetype(std::min<qint64>(budget, kMaxChunkBytes)), '\0');
    const qint64 taken = m_output->write(silence.constData(), silence.size());
    m_streamBytes += std::max<qint64>(taken, 0);
}

void PlaybackWorker::fail(int errorNumber, const QString& description) {
    const quint64 generation = m_generation;
    stop();
    emit failed(generation, errorNumber, description, true);
}

void PlaybackWorker::finish() {
    const quint64 generation = m_generation;
    const qint64 endMs = m_baseMs + bytesToMs(m_audioBytes);
    stop();
    emit positionReport(generation, endMs);
    emit finished(generation);
}

} // namespace vantrel::engines
