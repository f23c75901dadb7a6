/*
 * Runs one conversion at a time on a worker thread and posts its progress and result back to this
 * object's thread as queued calls. The worker reads only a snapshot of the engine's properties
 * taken when it starts. A generation counter, raised by Shutdown, makes every posted event of an
 * earlier job be dropped. A job counter lets finishJob tell whether the worker it reports on is
 * still the current one. Stop and Shutdown set the job's stop flag and join the worker; Convert
 * joins a worker that has already ended before it starts the next.
 */
#include "engines/transcode/FfmpegTranscodeEngine.h"

#include "engines/common/AudioDecoder.h"
#include "engines/transcode/WmaCatalog.h"

#include <QMetaObject>

namespace vantrel::engines {

FfmpegTranscodeEngine::FfmpegTranscodeEngine(QObject* parent) : TranscodeEngine(parent) {}

FfmpegTranscodeEngine::~FfmpegTranscodeEngine() {
    Shutdown();
}

// When probing fails the duration becomes 0 and the source codec empty, but the tags are still
// copied from the probe result.
void FfmpegTranscodeEngine::LoadFileInfo(const QString& path) {
    const AudioFileInfo info = AudioDecoder::probe(path);
    setDuration(info.valid ? info.durationMs : 0);
    TagTitle = info.tags.title;
    TagArtist = info.tags.artist;
    TagAlbum = info.tags.album;
    TagTrack = info.tags.track;
    TagYear = info.tags.year;
    TagGenre = info.tags.genre;
    TagComment = info.tags.comment;
    SourceCodec = info.valid ? info.codecName : QString();
}

// The worker gets its own copy of every setting, so properties changed on this thread during a
// conversion do not reach a job already running.
ConversionSettings FfmpegTranscodeEngine::snapshot() const {
    ConversionSettings s;
    s.inputFile = InputFile;
    s.outputFile = OutputFile;
    s.outputFormat = OutputFormat;
    s.mp3Bitrate = Mp3Bitrate;
    s.mp3MaxVbrBitrate = Mp3MaxVbrBitrate;
    s.mp3Vbr = Mp3Vbr;
    s.mp3Quality = Mp3Quality;
    s.mp3SampleRate = Mp3SampleRate;
    s.mp3Id3v1 = Mp3Id3v1;
    s.coverMaxBytes = CoverMaxBytes;
    s.coverMaxPixels = CoverMaxPixels;
    s.wavSampleRate = WavSampleRate;
    s.wavBitsPerSample = WavBitsPerSample;
    s.wavChannels = WavChannels;
    s.wmaCodecIndex = WmaCodecIndex;
    s.wmaFormatIndex = WmaFormatIndex;
    s.oggMode = OggMode;
    s.oggNominalBitrate = OggNominalBitrate;
    s.oggQuality = OggQuality;
    s.apeLevel = ApeLevel;
    s.copySourceTags = CopySourceTags;
    s.tags = AudioTags{TagTitle, TagArtist, TagAlbum, TagTrack, TagYear, TagGenre, TagComment};
    s.levelLoudness = LevelLoudness;
    s.levelTargetLufs = LoudnessTarget;
    s.presetLevel = LevelPreset;
    return s;
}

void FfmpegTranscodeEngine::Convert() {
    // Taken before the busy check so that the queued kBusy error is also dropped if Shutdown runs
    // before it is delivered.
    const quint64 generation = m_generation;
    // The busy error goes through the event loop, so it arrives after Convert returns, as a real
    // job's events do.
    if (m_running) {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == m_generation) {
                    emit ConvertError(TranscodeError::kBusy,
                                      QStringLiteral("A conversion is already running."));
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // A worker that ended but whose finishJob has not run yet is still joinable, and assigning a
    // new std::thread over a joinable one calls std::terminate.
    joinWorker();
    m_running = true;
    // Cleared so the previous job's level is not reported while this one runs.
    setAppliedLevel(std::nullopt);
    const quint64 job = ++m_job;
    // Each job gets a new flag; the worker holds its own shared_ptr copy, so a later job's flag
    // never touches an older worker.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    // Every event is posted to this object's thread. The worker never outlives
    // the object: the destructor joins it, and Qt drops calls posted to an
    // object that is gone.
    m_worker = std::thread([stop = m_stop, settings = snapshot(), generation, job, this] {
        const auto progress = [this, generation](int percent) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, percent] {
                    if (generation == m_generation) {
                        emit Progress(percent);
                    }
                },
                Qt::QueuedConnection);
        };
        const ConversionResult result = runConversion(settings, *stop, progress);
        QMetaObject::invokeMethod(
            this, [this, generation, job, result] { finishJob(generation, job, result); },
            Qt::QueuedConnection);
    });
}

void FfmpegTranscodeEngine::joinWorker() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void FfmpegTranscodeEngine::finishJob(quint64 generation, quint64 job,
                                      const ConversionResult& result) {
    // Events posted before the last Shutdown are ignored, including the job's outcome.
    if (generation != m_generation) {
        return;
    }
    // The worker has posted its last event, so joining is immediate. A job
    // ended by Stop was joined there, and a newer one may be running now.
    if (job == m_job && m_running) {
        joinWorker();
        m_running = false;
    }
    switch (result.outcome) {
    case ConversionResult::Outcome::Done:
        setAppliedLevel(result.level);
        emit ConvertDone();
        break;
    case ConversionResult::Outcome::Stopped:
        emit ConvertStopped();
        break;
    case ConversionResult::Outcome::Failed:
        emit ConvertError(result.errorNumber, result.description);
        break;
    }
}

void FfmpegTranscodeEngine::Stop() {
    // m_stop is null until the first Convert.
    if (!m_running || !m_stop) {
        return;
    }
    m_stop->store(true);
    // The worker checks the flag between blocks of a few milliseconds of
    // audio; ConvertStopped follows as an event. From here on a new
    // conversion may start at once.
    joinWorker();
    m_running = false;
}

void FfmpegTranscodeEngine::Shutdown() {
    if (m_stop) {
        m_stop->store(true);
    }
    // Joins even when no job runs, so a worker that ended on its own is released; raising the
    // generation then discards its still-queued events.
    joinWorker();
    m_running = false;
    ++m_generation;
}

QStringList FfmpegTranscodeEngine::GetWmaCodecs() {
    QStringList names;
    for (const WmaCodec& codec : wmaCodecs()) {
        names << codec.displayName;
    }
    return names;
}

QStringList FfmpegTranscodeEngine::GetWmaFormats(short codecIndex) {
    QStringList names;
    const auto& codecs = wmaCodecs();
    // An index out of range gives an empty list.
    if (codecIndex >= 0 && std::size_t(codecIndex) < codecs.size()) {
        for (const WmaFormat& format : codecs[std::size_t(codecIndex)].formats) {
            names << format.displayName();
        }
    }
    return names;
}

} // namespace vantrel::engines
