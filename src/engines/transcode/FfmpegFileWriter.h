#pragma once

#include "engines/common/AudioOutputWriter.h"

#include <QList>

#include <memory>

namespace vantrel::engines {

// How one output format is made with FFmpeg's own encoders and muxers.
struct FfmpegOutputSettings {
    const char* container = "wav"; // muxer name
    const char* codec = "pcm_s16le";
    int sampleRate = 0; // 0: the source's
    int channels = 0;   // 0: the source's, at most 2
    qint64 bitRate = 0; // bit/s; 0 for codecs without one
    // Quality-driven encoding (Vorbis) instead of a bitrate: FFmpeg's
    // global_quality in units of FF_QP2LAMBDA, as its -q:a.
    bool useQuality = false;
    double quality = 0.0;
    // Rates to fall back on, in this order, when the encoder refuses the
    // bitrate at the source's rate (Vorbis has a floor per rate).
    QList<int> fallbackRates;
};

// Writes WAV, OGG Vorbis and WMA files through libavformat/libavcodec.
class FfmpegFileWriter final : public AudioOutputWriter {
public:
    explicit FfmpegFileWriter(const FfmpegOutputSettings& settings);
    ~FfmpegFileWriter() override;

    PcmFormat inputFormat(const PcmFormat& source) const override;
    bool open(const QString& path, const PcmFormat& format, const AudioTags& tags) override;
    bool write(const char* data, qint64 bytes) override;
    bool finish() override;
    void abort() override;

    // True when the codec opens with these parameters: what the WMA format
    // list offers is checked this way.
    static bool encoderAccepts(const char* codec, int sampleRate, int channels, qint64 bitRate);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrel::engines
