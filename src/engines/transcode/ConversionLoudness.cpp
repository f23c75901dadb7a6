/*
 * Measures the loudness of a conversion's input as the writer would receive it, decoded to float
 * at the writer's rate and channel count. Results go into a process-wide, mutex-guarded cache
 * keyed by path, size, modification time, rate and channels, so measuring an unchanged file again
 * returns at once. Only complete measurements are stored; a stop or a failure returns before the
 * cache is touched.
 */
#include "engines/common/AudioDecoder.h"
#include "engines/loudness/LoudnessMeter.h"
#include "engines/transcode/ConversionJob.h"
#include "engines/transcode/TranscodeEngine.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace vantrel::engines {

namespace {

using Outcome = ConversionResult::Outcome;

// Stereo blocks hold 16384 floats, 64 KiB.
constexpr qint64 kFramesPerBlock = 8192;
// A program measuring thousands of tracks keeps the most recent ones.
constexpr std::size_t kMaxCachedMeasurements = 4096;

// The same file (by path, size and time) decoded to the same PCM measures
// the same.
QString cacheKey(const QString& path, const PcmFormat& format) {
    // Newlines separate the fields; the sample format is left out because measuring always decodes
    // to float.
    const QFileInfo file(path);
    return QStringLiteral("%1\n%2\n%3\n%4\n%5")
        .arg(file.absoluteFilePath())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch())
        .arg(format.sampleRate)
        .arg(format.channels);
}

class MeasurementCache {
public:
    // On a miss, *out is left as it was.
    bool find(const QString& key, LoudnessMeasurement* out) {
        const std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            return false;
        }
        *out = found->second;
        return true;
    }
    void store(const QString& key, const LoudnessMeasurement& measurement) {
        const std::lock_guard lock(m_mutex);
        // When the cache is full the whole map is emptied, so the 4097th distinct key starts a
        // cache of one entry.
        if (m_entries.size() >= kMaxCachedMeasurements) {
            m_entries.clear();
        }
        // A key already present is overwritten.
        m_entries[key] = measurement;
    }

private:
    std::mutex m_mutex;
    std::map<QString, LoudnessMeasurement> m_entries;
};

MeasurementCache& cache() {
    // Built on first use; C++ makes this initialisation thread-safe.
    static MeasurementCache instance;
    return instance;
}

ConversionResult failed(int number, const QString& text) {
    return ConversionResult{Outcome::Failed, number, text, std::nullopt};
}

} // namespace

ConversionResult measureConversionInput(const ConversionSettings& settings,
                                        const std::atomic<bool>& stop,
                                        const std::function<void(int)>& progress,
                                        LoudnessMeasurement* measurement) {
    AudioDecoder decoder;
    if (!decoder.open(settings.inputFile)) {
        return failed(TranscodeError::kInput, decoder.errorString());
    }
    ConversionResult result;
    // The writer is made only to ask for its inputFormat; it is never opened.
    const std::unique_ptr<AudioOutputWriter> writer = makeOutputWriter(settings, &result);
    if (!writer) {
        return result;
    }
    // What the writer will be fed, as floats: a 5.1 source is measured as
    // the stereo mix that is written, not as its six channels.
    PcmFormat format = writer->inputFormat(decoder.sourceFormat());
    // Float whatever the writer takes, so the meter always gets float samples.
    format.sampleFormat = SampleFormat::Float;
    if (!decoder.setOutputFormat(format)) {
        return failed(TranscodeError::kSettings,
                      QStringLiteral("Cannot convert the audio to %1 Hz, %2 channels.")
                          .arg(format.sampleRate)
                          .arg(format.channels));
    }
    // The key and the meter use the format the decoder actually settled on.
    format = decoder.outputFormat();
    const QString key = cacheKey(settings.inputFile, format);
    // A hit reports 100 percent and Done without decoding anything.
    if (cache().find(key, measurement)) {
        progress(100);
        return ConversionResult{};
    }
    LoudnessMeter meter(format.sampleRate, format.channels);
    if (!meter.isValid()) {
        return failed(TranscodeError::kSettings,
                      QStringLiteral("Cannot measure the loudness of %1 Hz, %2 channels.")
                          .arg(format.sampleRate)
                          .arg(format.channels));
    }
    const qint64 duration = decoder.info().durationMs;
    std::vector<float> block(std::size_t(kFramesPerBlock * format.channels));
    int lastPercent = -1;
    while (true) {
        if (stop.load(std::memory_order_relaxed)) {
            return ConversionResult{Outcome::Stopped, 0, {}, std::nullopt};
        }
        const qint64 got = decoder.read(reinterpret_cast<char*>(block.data()),
                                        qint64(block.size() * sizeof(float)));
        if (got < 0) {
            return failed(TranscodeError::kDecode, decoder.errorString());
        }
        if (got == 0) {
            break;
        }
        // Bytes to frames: 65536 bytes of stereo float, at 8 bytes a frame, are 8192 frames.
        if (!meter.add(block.data(), std::size_t(got / format.bytesPerFrame()))) {
            return failed(TranscodeError::kDecode,
                          QStringLiteral("The loudness of \"%1\" cannot be measured.")
                              .arg(settings.inputFile));
        }
        const double done = duration > 0 ? double(decoder.positionMs()) / double(duration)
                                         : decoder.inputProgress();
        // Capped at 99 so that 100 is sent only once the result is stored.
        const int percent = std::clamp(int(done * 100.0), 0, 99);
        if (percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    }
    *measurement = meter.result();
    cache().store(key, *measurement);
    progress(100);
    return ConversionResult{};
}

} // namespace vantrel::engines
