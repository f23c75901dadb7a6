#include "engines/playback/AudioPlaybackEngine.h"

#include "engines/common/AudioDecoder.h"
#include "engines/playback/PlaybackWorker.h"

#include <QAudio>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMediaDevices>

#include <algorithm>
#include <limits>

namespace vantrel::engines {

namespace {
// Long enough for a loaded machine to run the last call; a thread that has
// not ended by then is told to quit directly.
constexpr int kLastCallWaitMs = 10000;
} // namespace

AudioPlaybackEngine::AudioPlaybackEngine(QObject* parent)
    : PlaybackEngine(parent), m_worker(new PlaybackWorker) {
    m_thread.setObjectName(QStringLiteral("vantrel-playback"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &PlaybackWorker::positionReport, this,
            &AudioPlaybackEngine::onPositionReport);
    connect(m_worker, &PlaybackWorker::failed, this, &AudioPlaybackEngine::onFailed);
    connect(m_worker, &PlaybackWorker::finished, this, &AudioPlaybackEngine::onFinished);
    m_thread.start();
}

AudioPlaybackEngine::~AudioPlaybackEngine() {
    ++m_generation;
    // The last call to the worker: every call queued before it runs first,
    // so the thread ends with nothing left for the worker, which is then
    // deleted on its own thread. Once the application object is gone (an
    // engine that is one of its children), a posted call is never delivered:
    // the thread is then told to quit directly, and the worker, deleted as
    // the thread finishes, closes its stream itself.
    if (!QCoreApplication::closingDown()) {
        QMetaObject::invokeMethod(
            m_worker,
            [worker = m_worker] {
                worker->stop();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        if (m_thread.wait(QDeadlineTimer(kLastCallWaitMs))) {
            return;
        }
    }
    m_thread.quit();
    m_thread.wait();
}

std::shared_ptr<AudioDecoder> AudioPlaybackEngine::openDecoder(const QString& fileName) {
    auto decoder = std::make_shared<AudioDecoder>();
    if (!decoder->open(fileName)) {
        QString reason = decoder->errorString();
        if (reason.isEmpty()) {
            reason = QStringLiteral("The file \"%1\" cannot be played.").arg(fileName);
        }
        emit Error(PlaybackError::kCannotLoad, reason);
        return nullptr;
    }
    return decoder;
}

bool AudioPlaybackEngine::LoadFile(const QString& sFileName) {
    StopPlayback();
    m_decoder.reset();
    m_fileName.clear();
    m_length = 0;
    m_startPosition = 0;
    m_decoder = openDecoder(sFileName);
    if (!m_decoder) {
        return false;
    }
    m_fileName = sFileName;
    m_length =
        long(std::min<qint64>(m_decoder->info().durationMs, std::numeric_limits<int>::max()));
    return true;
}

float AudioPlaybackEngine::outputVolume() const {
    // The user's 0 to 100 is a loudness scale; the sink takes linear gain.
    return float(QAudio::convertVolume(double(m_volume) / 100.0, QAudio::LogarithmicVolumeScale,
                                       QAudio::LinearVolumeScale));
}

void AudioPlaybackEngine::setVolume(long volume) {
    m_volume = std::clamp<long>(volume, 0, 100);
    const float gain = outputVolume();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, gain] { worker->setVolume(gain); }, Qt::QueuedConnection);
}

void AudioPlaybackEngine::Play() {
    if (m_fileName.isEmpty()) {
        emit Error(PlaybackError::kNothingLoaded, QStringLiteral("No file is loaded for playing."));
        return;
    }
    const long startPosition = m_startPosition;
    StopPlayback();
    if (!m_decoder) {
        // The previous playback used the opened file up; open it again.
        m_decoder = openDecoder(m_fileName);
        if (!m_decoder) {
            return;
        }
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        emit Error(PlaybackError::kAudioOutput,
                   QStringLiteral("No audio output is available; is a sound server running?"));
        return;
    }
    ++m_generation;
    m_playing = true;
    m_positionUpdates = true;
    m_lastSecond = -1;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, generation = m_generation, decoder = std::move(m_decoder), device,
         startPosition, gain = outputVolume()] {
            worker->start(generation, decoder, device, startPosition, gain);
        },
        Qt::QueuedConnection);
    m_decoder.reset();
}

void AudioPlaybackEngine::StopPlayback() {
    m_startPosition = 0;
    if (!m_playing) {
        return;
    }
    m_playing = false;
    // Reports already on their way belong to the old generation and are
    // dropped, so nothing moves after this returns.
    ++m_generation;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->stop(); }, Qt::QueuedConnection);
}

void AudioPlaybackEngine::SetPosition(long position) {
    position = std::max<long>(position, 0);
    if (m_length > 0) {
        position = std::min(position, m_length);
    }
    m_positionUpdates = true;
    if (!m_playing) {
        m_startPosition = position;
        return;
    }
    ++m_generation;
    m_lastSecond = -1;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, generation = m_generation, position] {
            worker->seek(generation, position);
        },
        Qt::QueuedConnection);
}

void AudioPlaybackEngine::onPositionReport(quint64 generation, qint64 positionMs) {
    if (generation != m_generation || !m_playing) {
        return;
    }
    if (m_positionUpdates) {
        emit position(long(positionMs));
    }
    const int second = int(positionMs / 1000);
    if (second != m_lastSecond) {
        m_lastSecond = second;
        emit Time(second);
    }
}

void AudioPlaybackEngine::onFailed(quint64 generation, int errorNumber, const QString& description,
                                   bool ended) {
    if (generation != m_generation) {
        return;
    }
    if (ended) {
        m_playing = false;
    }
    emit Error(errorNumber, description);
}

void AudioPlaybackEngine::onFinished(quint64 generation) {
    if (generation != m_generation || !m_playing) {
        return;
    }
    m_playing = false;
    emit playbackFinished();
}

} // namespace vantrel::engines
