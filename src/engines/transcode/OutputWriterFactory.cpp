/*
 * Picks and configures the output writer for a conversion from its settings. WAV, WMA and OGG go
 * to an FFmpeg file writer with container, codec and rates filled in, MP3 goes to the LAME writer
 * and APE to its own writer. Settings that cannot be written are checked first. A refusal fills
 * the caller's result and yields no writer, so the caller must pass a result object and test the
 * return for null.
 */
#include "engines/transcode/ConversionJob.h"

#include "engines/transcode/ApeOutputWriter.h"
#include "engines/transcode/FfmpegFileWriter.h"
#include "engines/transcode/LameMp3Writer.h"
#include "engines/transcode/TranscodeEngine.h"
#include "engines/transcode/WmaCatalog.h"

#include <algorithm>

namespace vantrel::engines {

namespace {

// Fills the failure record and returns null, so each check can end in a single return; `failure`
// must not be null when a check fails.
std::unique_ptr<AudioOutputWriter> refuse(ConversionResult* failure, int number,
                                          const QString& text) {
    failure->outcome = ConversionResult::Outcome::Failed;
    failure->errorNumber = number;
    failure->description = text;
    return nullptr;
}

} // namespace

std::unique_ptr<AudioOutputWriter> makeOutputWriter(const ConversionSettings& s,
                                                    ConversionResult* failure) {
    switch (s.outputFormat) {
    case TranscodeEngine::FormatWav: {
        // WAV settings are checked before any writer exists. 8 bits becomes unsigned PCM and 16
        // bits little-endian signed PCM, and only mono or stereo at 1 to 192 kHz passes.
        if (s.wavBitsPerSample != 8 && s.wavBitsPerSample != 16) {
            return refuse(failure, TranscodeError::kSettings,
                          QStringLiteral("WAV files can have 8 or 16 bits per sample, not %1.")
                              .arg(s.wavBitsPerSample));
        }
        if (s.wavChannels != 1 && s.wavChannels != 2) {
            return refuse(failure, TranscodeError::kSettings,
                          QStringLiteral("WAV files can be mono (1) or stereo (2), not %1 "
                                         "channels.")
                              .arg(s.wavChannels));
        }
        if (s.wavSampleRate < 1000 || s.wavSampleRate > 192000) {
            return refuse(
                failure, TranscodeError::kSettings,
                QStringLiteral("%1 Hz is not a usable sample rate.").arg(s.wavSampleRate));
        }
        FfmpegOutputSettings wav;
        wav.container = "wav";
        wav.codec = s.wavBitsPerSample == 8 ? "pcm_u8" : "pcm_s16le";
        wav.sampleRate = s.wavSampleRate;
        wav.channels = s.wavChannels;
        return std::make_unique<FfmpegFileWriter>(wav);
    }
    case TranscodeEngine::FormatMp3: {
        // The MP3 settings go to the LAME writer as they are, copied one for one with no check in
        // this function.
        Mp3Settings mp3;
        mp3.vbr = s.mp3Vbr;
        mp3.bitrateKbps = s.mp3Bitrate;
        mp3.quality = s.mp3Quality;
        mp3.maxVbrBitrateKbps = s.mp3MaxVbrBitrate;
        mp3.sampleRate = s.mp3SampleRate;
        mp3.id3v1 = s.mp3Id3v1;
        return std::make_unique<LameMp3Writer>(mp3);
    }
    case TranscodeEngine::FormatWma: {
        const auto& codecs = wmaCodecs();
        // Both indexes are positions in the catalog of codecs and formats the encoder was found to
        // accept, so an index past its end means a choice this build cannot write. The format
        // index is checked only once the codec is known.
        if (s.wmaCodecIndex < 0 || std::size_t(s.wmaCodecIndex) >= codecs.size()) {
            return refuse(failure, TranscodeError::kSettings,
                          QStringLiteral("There is no WMA codec number %1.").arg(s.wmaCodecIndex));
        }
        const WmaCodec& codec = codecs[std::size_t(s.wmaCodecIndex)];
        if (s.wmaFormatIndex < 0 || std::size_t(s.wmaFormatIndex) >= codec.formats.size()) {
            return refuse(failure, TranscodeError::kSettings,
                          QStringLiteral("%1 has no format number %2.")
                              .arg(codec.displayName)
                              .arg(s.wmaFormatIndex));
        }
        const WmaFormat& format = codec.formats[std::size_t(s.wmaFormatIndex)];
        FfmpegOutputSettings wma;
        wma.container = "asf";
        wma.codec = codec.encoder;
        wma.sampleRate = format.sampleRate;
        wma.channels = format.channels;
        // The catalog holds kbit/s while the FFmpeg settings take bit/s, so 128 becomes 128000.
        wma.bitRate = qint64(format.bitrateKbps) * 1000;
        return std::make_unique<FfmpegFileWriter>(wma);
    }
    case TranscodeEngine::FormatOgg: {
        FfmpegOutputSettings ogg;
        ogg.container = "ogg";
        ogg.codec = "libvorbis";
        if (s.oggMode == TranscodeEngine::OggModeNominalBitrate) {
            if (s.oggNominalBitrate < 8 || s.oggNominalBitrate > 500) {
                return refuse(failure, TranscodeError::kSettings,
                              QStringLiteral("%1 kbit/s is not a usable OGG bitrate.")
                                  .arg(s.oggNominalBitrate));
            }
            ogg.bitRate = qint64(s.oggNominalBitrate) * 1000;
            // Vorbis has a lowest bitrate per sample rate: 32 kbit/s stereo
            // needs a lower rate than CD quality.
            ogg.fallbackRates = {44100, 32000, 22050, 16000, 11025, 8000};
        } else {
            ogg.useQuality = true;
            // The 0 to 100 setting is clamped, then divided by ten onto Vorbis' 0 to 10 scale: 50
            // gives 5.0, and 150 gives 10.0.
            ogg.quality = std::clamp(s.oggQuality, 0, 100) / 10.0;
        }
        return std::make_unique<FfmpegFileWriter>(ogg);
    }
    case TranscodeEngine::FormatApe:
        return std::make_unique<ApeOutputWriter>(s.apeLevel);
    // Any number outside the Format enum ends here with a settings error that lists the valid
    // values.
    default:
        return refuse(failure, TranscodeError::kSettings,
                      QStringLiteral("Unknown output format %1 (1 WAV, 2 MP3, 3 WMA, 4 OGG, "
                                     "5 APE).")
                          .arg(s.outputFormat));
    }
}

} // namespace vantrel::engines
