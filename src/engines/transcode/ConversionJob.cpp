/*
 * Runs one conversion. It checks the settings, opens the decoder and lets the writer choose the
 * PCM format. It can measure loudness to pick a gain, then copies the audio block by block into a
 * writer aimed at a temporary file. Each failure path aborts the writer and returns Failed with a
 * number from errorNumberOf, and a stop returns Stopped. Only after the writer's finish succeeds
 * does TemporaryOutput commit the file under its real name, and only then is 100 percent reported.
 */
#include "engines/transcode/ConversionJob.h"

#include "engines/common/AudioDecoder.h"
#include "engines/common/PictureSize.h"
#include "engines/loudness/GainStage.h"
#include "engines/transcode/TranscodeEngine.h"
#include "platform/SafeFile.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

namespace vantrel::engines {

namespace {

using Outcome = ConversionResult::Outcome;

// At 16-bit stereo, 4 bytes a frame, a block is 16384 bytes.
constexpr qint64 kFramesPerBlock = 4096;
// Of the progress bar, the part a measuring first pass takes.
constexpr int kMeasuringPercent = 20;

ConversionResult failed(int number, const QString& text) {
    return ConversionResult{Outcome::Failed, number, text, std::nullopt};
}

// None means the writer gave no category, so it falls through with Encoder to the encoder error
// number.
int errorNumberOf(WriterFailure failure) {
    switch (failure) {
    case WriterFailure::Settings:
        return TranscodeError::kSettings;
    case WriterFailure::Create:
        return TranscodeError::kOutputCreate;
    case WriterFailure::Write:
        return TranscodeError::kOutputWrite;
    case WriterFailure::Encoder:
    case WriterFailure::None:
        break;
    }
    return TranscodeError::kEncoder;
}

// The output is written under a hidden name in its own folder and renamed
// over the real name only when complete, so a failure or a stop never leaves
// a half-written file and never harms a file that was there.
class TemporaryOutput {
public:
    // Checks in order that the folder exists, that it is a folder, and that the target is not
    // itself a folder; *error is set only when false is returned.
    bool create(const QString& target, ConversionResult* error) {
        const QFileInfo info(target);
        const QString folder = info.absolutePath();
        const QFileInfo folderInfo(folder);
        if (!folderInfo.exists()) {
            *error = failed(TranscodeError::kOutputCreate,
                            QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
            return false;
        }
        if (!folderInfo.isDir()) {
            *error = failed(TranscodeError::kOutputCreate,
                            QStringLiteral("\"%1\" is not a folder.").arg(folder));
            return false;
        }
        if (info.isDir()) {
            *error = failed(TranscodeError::kOutputCreate,
                            QStringLiteral("\"%1\" is a folder.").arg(info.absoluteFilePath()));
            return false;
        }
        m_file.emplace(info.absoluteFilePath());
        if (!m_file->create()) {
            *error = failed(TranscodeError::kOutputCreate,
                            QStringLiteral("Cannot write in the folder \"%1\": %2.")
                                .arg(folder, platform::describeWriteErrno(m_file->lastErrno())));
            return false;
        }
        // The writers open the file by its name.
        m_file->file().close();
        return true;
    }

    // Valid only after create succeeded; before that m_file is empty.
    QString path() const { return m_file->temporaryPath(); }

    // Called only after the writer finished, so the complete file replaces the target.
    bool commit(ConversionResult* error) {
        if (!m_file->commit()) {
            *error = failed(
                TranscodeError::kOutputCreate,
                QStringLiteral("Cannot save \"%1\": %2.")
                    .arg(m_file->target(), platform::describeWriteErrno(m_file->lastErrno())));
            return false;
        }
        return true;
    }

private:
    std::optional<platform::ReplacementFile> m_file;
};

} // namespace

ConversionResult runConversion(const ConversionSettings& settings, const std::atomic<bool>& stop,
                               const std::function<void(int)>& progress) {
    if (settings.inputFile.isEmpty()) {
        return failed(TranscodeError::kInput, QStringLiteral("No input file was given."));
    }
    if (settings.outputFile.isEmpty()) {
        return failed(TranscodeError::kOutputCreate, QStringLiteral("No output file was given."));
    }
    AudioDecoder decoder;
    if (!decoder.open(settings.inputFile)) {
        return failed(TranscodeError::kInput, decoder.errorString());
    }
    ConversionResult result;
    // The writer comes first because its inputFormat decides what the decoder must produce.
    std::unique_ptr<AudioOutputWriter> writer = makeOutputWriter(settings, &result);
    if (!writer) {
        return result;
    }
    const PcmFormat format = writer->inputFormat(decoder.sourceFormat());
    if (!decoder.setOutputFormat(format)) {
        return failed(TranscodeError::kSettings,
                      QStringLiteral("Cannot convert the audio to %1 Hz, %2 channels.")
                          .arg(format.sampleRate)
                          .arg(format.channels));
    }
    // A preset gain is used as given; measuring happens only when there is none and levelling is
    // on.
    std::optional<LevelGain> level = settings.presetLevel;
    int percentBase = 0;
    if (!level && settings.levelLoudness) {
        // Written as a negated range test, so a NaN target, for which both comparisons are false,
        // is rejected too.
        if (!(settings.levelTargetLufs >= kMinLoudnessTargetLufs &&
              settings.levelTargetLufs <= kMaxLoudnessTargetLufs)) {
            return failed(TranscodeError::kSettings,
                          QStringLiteral("The loudness target must be %1 to %2 LUFS, not %3.")
                              .arg(kMinLoudnessTargetLufs)
                              .arg(kMaxLoudnessTargetLufs)
                              .arg(settings.levelTargetLufs));
        }
        LoudnessMeasurement measurement;
        // The measuring pass's 0 to 100 maps to 0 to 20 here, so its 50 percent shows as 10.
        const ConversionResult measured = measureConversionInput(
            settings, stop,
            [&progress](int percent) { progress(percent * kMeasuringPercent / 100); },
            &measurement);
        if (measured.outcome != Outcome::Done) {
            return measured;
        }
        // One input in track mode; the first entry of the result is this file's gain.
        level = decideLevels({LevelInput{&measurement, {}, {}}}, LoudnessMode::Track,
                             settings.levelTargetLufs)
                    .front();
        // The copying loop below then spreads its progress over 20 to 99.
        percentBase = kMeasuringPercent;
    }
    if (level) {
        writer->setUserTexts(replayGainTexts(*level));
    }
    const double gain = level ? level->linearGain() : 1.0;

    // Created only after every settings check passed, so an early failure leaves nothing on disk.
    TemporaryOutput output;
    if (!output.create(settings.outputFile, &result)) {
        return result;
    }
    const AudioTags tags = settings.copySourceTags ? decoder.info().tags : settings.tags;
    // The picture is no tag a user types: it goes along either way, unless
    // it is larger than the players the output is made for can take.
    if (coverFits(decoder.info().cover, settings.coverMaxBytes, settings.coverMaxPixels)) {
        writer->setCoverArt(decoder.info().cover);
    }
    // The writer opens the temporary path, never the final name.
    if (!writer->open(output.path(), format, tags)) {
        writer->abort();
        return failed(errorNumberOf(writer->failure()), writer->errorString());
    }

    const qint64 duration = decoder.info().durationMs;
    std::vector<char> block(std::size_t(kFramesPerBlock * format.bytesPerFrame()));
    int lastPercent = -1;
    while (true) {
        // Polled before every block; the flag is the only data read, so a relaxed load is enough.
        if (stop.load(std::memory_order_relaxed)) {
            writer->abort();
            return ConversionResult{Outcome::Stopped, 0, {}, std::nullopt};
        }
        // read gives the number of bytes decoded, 0 at the end, or a negative value on error.
        const qint64 got = decoder.read(block.data(), qint64(block.size()));
        if (got < 0) {
            writer->abort();
            return failed(TranscodeError::kDecode, decoder.errorString());
        }
        if (got == 0) {
            break;
        }
        // Gain is applied in place, in the writer's sample format, before the block is written.
        if (level) {
            applyGain(block.data(), got, format.sampleFormat, gain);
        }
        if (!writer->write(block.data(), got)) {
            writer->abort();
            return failed(errorNumberOf(writer->failure()), writer->errorString());
        }
        // When the duration is unknown, the decoder's input progress stands in for position over
        // duration.
        const double done = duration > 0 ? double(decoder.positionMs()) / double(duration)
                                         : decoder.inputProgress();
        // With 20 percent taken by measuring, half done gives 20 + 0.5 × 80 = 60; the cap at 99
        // keeps 100 for after the commit.
        const int percent =
            std::clamp(percentBase + int(done * (100 - percentBase)), percentBase, 99);
        if (percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    }
    // A stop raised during the last block still discards the output.
    if (stop.load(std::memory_order_relaxed)) {
        writer->abort();
        return ConversionResult{Outcome::Stopped, 0, {}, std::nullopt};
    }
    if (!writer->finish()) {
        writer->abort();
        return failed(errorNumberOf(writer->failure()), writer->errorString());
    }
    // The writer has already finished here, so there is nothing left to abort.
    if (!output.commit(&result)) {
        return result;
    }
    progress(100);
    return ConversionResult{Outcome::Done, 0, {}, level};
}

} // namespace vantrel::engines
