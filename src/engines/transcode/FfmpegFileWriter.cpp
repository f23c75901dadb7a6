/*
 * Writes float PCM through whichever FFmpeg container and encoder the settings name. inputFormat
 * picks the channels and a sample rate, probing the encoder through encoderAccepts and stepping
 * down through fallback rates. open builds the container, encoder, stream, tags, output file and
 * header, plus a resampler that only changes the sample format and a FIFO. write converts each
 * block, queues it and sends the encoder whole frames. finish sends the rest, drains the encoder,
 * writes the trailer, then closes and fsyncs the file. abort, also run by the destructor, frees
 * container and encoder whatever stage was reached.
 */
#include "engines/transcode/FfmpegFileWriter.h"

#include "engines/common/FfmpegSupport.h"
#include "platform/PosixFile.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel::engines {

using namespace ffmpeg;

namespace {

struct OutputCloser {
    // The AVIO handle is closed only when it was opened and the format writes to a file; the
    // context is freed either way.
    void operator()(AVFormatContext* context) const {
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

struct FifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFreer>;

// FFmpeg reports system errors as negated errno values.
QString describeAvWriteError(int averror) {
    // Small negative codes are taken as negated errno values: AVERROR(ENOSPC) is -ENOSPC, so
    // ENOSPC gets the platform's write-error wording.
    if (averror < 0 && averror > -4096) {
        return platform::describeWriteErrno(-averror);
    }
    // Anything else is one of FFmpeg's own codes.
    return errorText(averror);
}

// Shared by the probe in encoderAccepts and by open, which adds the quality mode and global
// header.
int configureAndOpen(AVCodecContext* context, const AVCodec* codec, int sampleRate, int channels,
                     qint64 bitRate, bool useQuality, double quality, bool globalHeader) {
    quietenLogging();
    context->sample_rate = sampleRate;
    av_channel_layout_default(&context->ch_layout, channels);
    // The encoder's first listed sample format, or S16 when it lists none; the resampler converts
    // float to it.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // A 1/sampleRate time base makes pts a sample count.
    context->time_base = AVRational{1, sampleRate};
    if (useQuality) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        // In quality mode, quality 5 becomes global_quality 5 × FF_QP2LAMBDA (118) = 590.
        context->global_quality = int(quality * FF_QP2LAMBDA);
    } else if (bitRate > 0) {
        context->bit_rate = bitRate;
    }
    if (globalHeader) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    return avcodec_open2(context, codec, nullptr);
}

bool syncFile(const QString& path, int* error) {
    const QByteArray name = QFile::encodeName(path);
    // Reopened by name after FFmpeg closed its handle, so the written data reaches the disk before
    // runConversion renames the file.
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) {
        *error = errno;
    }
    ::close(fd);
    return ok;
}

} // namespace

struct FfmpegFileWriter::Private {
    FfmpegOutputSettings settings;
    OutputPtr output;
    CodecPtr codec;
    AVStream* stream = nullptr;
    SwrPtr swr;
    FifoPtr fifo;
    // One frame and one packet are allocated per writer and reused for every encode step.
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    std::vector<std::uint8_t*> planes;
    std::vector<std::uint8_t> converted;
    // Counts the samples sent to the encoder, which is the pts of the next frame.
    std::int64_t nextPts = 0;
    PcmFormat format;
    QString path;
};

FfmpegFileWriter::FfmpegFileWriter(const FfmpegOutputSettings& settings)
    : d(std::make_unique<Private>()) {
    d->settings = settings;
}

FfmpegFileWriter::~FfmpegFileWriter() {
    // Frees whatever a failed or unfinished run left; after finish, the output is already gone.
    abort();
}

bool FfmpegFileWriter::encoderAccepts(const char* codecName, int sampleRate, int channels,
                                      qint64 bitRate) {
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (!codec) {
        return false;
    }
    // A throwaway context, freed when the CodecPtr leaves scope.
    CodecPtr context(avcodec_alloc_context3(codec));
    return context && configureAndOpen(context.get(), codec, sampleRate, channels, bitRate, false,
                                       0.0, false) >= 0;
}

PcmFormat FfmpegFileWriter::inputFormat(const PcmFormat& source) const {
    const FfmpegOutputSettings& s = d->settings;
    // Channels come from the settings if fixed there, otherwise from the source, at most 2.
    const int channels = s.channels > 0 ? s.channels : std::min(source.channels, 2);
    int rate = s.sampleRate > 0 ? s.sampleRate : source.sampleRate;
    // Fallbacks are tried only when the first rate is refused, in list order, and only rates below
    // it. With 96000 refused and fallbacks 48000 then 44100, the first one accepted wins. If none
    // is accepted, the rate stays and open reports the settings failure.
    if (!s.fallbackRates.isEmpty() && !encoderAccepts(s.codec, rate, channels, s.bitRate)) {
        for (const int fallback : s.fallbackRates) {
            if (fallback < rate && encoderAccepts(s.codec, fallback, channels, s.bitRate)) {
                rate = fallback;
                break;
            }
        }
    }
    // Always interleaved float; open's resampler turns it into the encoder's format.
    return PcmFormat{rate, channels, SampleFormat::Float};
}

bool FfmpegFileWriter::open(const QString& path, const PcmFormat& format, const AudioTags& tags) {
    const FfmpegOutputSettings& s = d->settings;
    d->format = format;
    d->path = path;
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* raw = nullptr;
    // The container is chosen by its short name from the settings, not guessed from the file name.
    int ret = avformat_alloc_output_context2(&raw, nullptr, s.container, name.constData());
    if (ret < 0 || !raw) {
        return fail(WriterFailure::Encoder,
                    QStringLiteral("The %1 writer is missing from FFmpeg.").arg(s.container));
    }
    // Owned from here, so later failures leave it for abort or the destructor to free.
    d->output.reset(raw);
    const AVCodec* codec = avcodec_find_encoder_by_name(s.codec);
    if (!codec) {
        return fail(WriterFailure::Encoder,
                    QStringLiteral("The %1 encoder is missing from FFmpeg.").arg(s.codec));
    }
    d->stream = avformat_new_stream(raw, nullptr);
    d->codec.reset(avcodec_alloc_context3(codec));
    if (!d->stream || !d->codec) {
        return fail(WriterFailure::Encoder, QStringLiteral("Out of memory."));
    }
    // Containers that want codec headers up front get the global-header flag.
    ret =
        configureAndOpen(d->codec.get(), codec, format.sampleRate, format.channels, s.bitRate,
                         s.useQuality, s.quality, (raw->oformat->flags & AVFMT_GLOBALHEADER) != 0);
    if (ret < 0) {
        // For example "44100 Hz, stereo, 128 kbit/s" for a bit rate of 128000; any channel count
        // but 1 reads as stereo.
        QString what =
            QStringLiteral("%1 Hz, %2")
                .arg(format.sampleRate)
                .arg(format.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
        if (s.bitRate > 0 && !s.useQuality) {
            what += QStringLiteral(", %1 kbit/s").arg(s.bitRate / 1000);
        }
        return fail(WriterFailure::Settings,
                    QStringLiteral("The %1 encoder cannot write %2.").arg(codec->long_name, what));
    }
    // The stream takes the opened encoder's parameters before the header is written.
    avcodec_parameters_from_context(d->stream->codecpar, d->codec.get());
    d->stream->time_base = d->codec->time_base;

    // Ogg keeps tags in the stream's Vorbis comments; WAV (LIST/INFO) and ASF
    // in the container. ASF knows the year only under its own name.
    AVDictionary** target =
        std::strcmp(s.container, "ogg") == 0 ? &d->stream->metadata : &raw->metadata;
    // ASF gets the Windows Media attribute names themselves: FFmpeg's
    // generic names would store the year under a name of its own and write
    // title and author twice under different spellings.
    const bool asf = std::strcmp(s.container, "asf") == 0;
    const std::pair<const char*, const QString*> entries[] = {
        {asf ? "Title" : "title", &tags.title},
        {asf ? "Author" : "artist", &tags.artist},
        {asf ? "WM/AlbumTitle" : "album", &tags.album},
        {asf ? "WM/TrackNumber" : "track", &tags.track},
        {asf ? "WM/Year" : "date", &tags.year},
        {asf ? "WM/Genre" : "genre", &tags.genre},
        {asf ? "Description" : "comment", &tags.comment}};
    // Empty tags are left out; values go in as UTF-8.
    for (const auto& [key, value] : entries) {
        if (!value->isEmpty()) {
            av_dict_set(target, key, value->toUtf8().constData(), 0);
        }
    }

    // The file itself is created only after the encoder accepted the settings.
    ret = avio_open(&raw->pb, name.constData(), AVIO_FLAG_WRITE);
    if (ret < 0) {
        return fail(
            WriterFailure::Create,
            QStringLiteral("Cannot create \"%1\": %2.").arg(path, describeAvWriteError(ret)));
    }
    ret = avformat_write_header(raw, nullptr);
    if (ret < 0) {
        return fail(
            WriterFailure::Write,
            QStringLiteral("Writing \"%1\" failed: %2.").arg(path, describeAvWriteError(ret)));
    }

    // The layout and rate are the same on both sides, so the resampler only turns interleaved
    // float into the encoder's sample format.
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, format.channels);
    SwrContext* swr = nullptr;
    ret = swr_alloc_set_opts2(&swr, &layout, d->codec->sample_fmt, format.sampleRate, &layout,
                              AV_SAMPLE_FMT_FLT, format.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    // swr_init runs only when allocation worked; the context is kept either way so that it is
    // freed.
    if (ret >= 0) {
        ret = swr_init(swr);
    }
    d->swr.reset(swr);
    // Starts at 4096 samples; av_audio_fifo_write grows it as needed.
    d->fifo.reset(av_audio_fifo_alloc(d->codec->sample_fmt, format.channels, 4096));
    if (ret < 0 || !d->fifo) {
        return fail(WriterFailure::Encoder, QStringLiteral("Cannot set up the sample conversion."));
    }
    // Timestamps start at 0 for each opened file.
    d->nextPts = 0;
    return true;
}

namespace {

// Takes packets until the encoder wants input (EAGAIN) or is drained (EOF), rescaling each from
// the codec to the stream time base. An error recorded on pb counts as a failure too.
bool drainPackets(AVCodecContext* codec, AVFormatContext* output, AVStream* stream,
                  AVPacket* packet, int* error) {
    while (true) {
        const int ret = avcodec_receive_packet(codec, packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
            return true;
        }
        if (ret < 0) {
            *error = ret;
            return false;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_write_frame(output, packet);
        av_packet_unref(packet);
        if (written < 0 || (output->pb && output->pb->error < 0)) {
            *error = written < 0 ? written : output->pb->error;
            return false;
        }
    }
}

} // namespace

bool FfmpegFileWriter::write(const char* data, qint64 bytes) {
    // 32768 bytes of stereo float, at 8 bytes a frame, are 4096 frames; the flush call from finish
    // passes 0 bytes and skips conversion.
    const int frames = int(bytes / d->format.bytesPerFrame());
    if (frames > 0) {
        // An upper bound on output samples; it sizes one buffer that av_samples_fill_arrays splits
        // into per-channel planes.
        const int capacity = swr_get_out_samples(d->swr.get(), frames);
        const int bufferSize = av_samples_get_buffer_size(nullptr, d->format.channels, capacity,
                                                          d->codec->sample_fmt, 1);
        // A negative size signals an error and becomes an empty buffer.
        d->converted.resize(std::size_t(std::max(bufferSize, 0)));
        d->planes.assign(std::size_t(d->format.channels), nullptr);
        av_samples_fill_arrays(d->planes.data(), nullptr, d->converted.data(), d->format.channels,
                               capacity, d->codec->sample_fmt, 1);
        const auto* input = reinterpret_cast<const std::uint8_t*>(data);
        const int got = swr_convert(d->swr.get(), d->planes.data(), capacity, &input, frames);
        if (got < 0 || av_audio_fifo_write(d->fifo.get(),
                                           reinterpret_cast<void**>(d->planes.data()), got) < got) {
            return fail(WriterFailure::Encoder, QStringLiteral("Cannot convert the samples."));
        }
    }
    // PCM encoders take any frame size; the others want theirs exactly.
    const int frameSize = d->codec->frame_size > 0 ? d->codec->frame_size : 4096;
    // A null data pointer marks the flush from finish, which also sends the last partial frame.
    const bool flushing = data == nullptr;
    while (av_audio_fifo_size(d->fifo.get()) >= frameSize ||
           (flushing && av_audio_fifo_size(d->fifo.get()) > 0)) {
        const int take = std::min(av_audio_fifo_size(d->fifo.get()), frameSize);
        // With a frame size of 1024 and 300 samples left, an encoder that refuses a short last
        // frame gets 1024 samples: 300 real and 724 of silence.
        const bool padLast = take < frameSize && d->codec->frame_size > 0 &&
                             !(d->codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
        AVFrame* frame = d->frame.get();
        av_frame_unref(frame);
        frame->nb_samples = padLast ? frameSize : take;
        frame->format = d->codec->sample_fmt;
        frame->sample_rate = d->format.sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &d->codec->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            return fail(WriterFailure::Encoder, QStringLiteral("Out of memory."));
        }
        // The whole buffer is silenced first, and the FIFO read then fills its start.
        if (padLast) {
            av_samples_set_silence(frame->extended_data, 0, frameSize, d->format.channels,
                                   d->codec->sample_fmt);
        }
        av_audio_fifo_read(d->fifo.get(), reinterpret_cast<void**>(frame->extended_data), take);
        // pts advances by the frame's full size, padding included.
        frame->pts = d->nextPts;
        d->nextPts += frame->nb_samples;
        int error = avcodec_send_frame(d->codec.get(), frame);
        if (error < 0 ||
            !drainPackets(d->codec.get(), d->output.get(), d->stream, d->packet.get(), &error)) {
            // An error recorded on the AVIO handle takes precedence over the returned code.
            if (d->output->pb && d->output->pb->error < 0) {
                error = d->output->pb->error;
            }
            return fail(WriterFailure::Write, QStringLiteral("Writing \"%1\" failed: %2.")
                                                  .arg(d->path, describeAvWriteError(error)));
        }
    }
    return true;
}

bool FfmpegFileWriter::finish() {
    // Sends what is left in the FIFO before the encoder is told the input has ended.
    if (!write(nullptr, 0)) {
        return false;
    }
    // A null frame puts the encoder into draining mode; drainPackets then stops at EOF.
    int error = avcodec_send_frame(d->codec.get(), nullptr);
    if (error < 0 ||
        !drainPackets(d->codec.get(), d->output.get(), d->stream, d->packet.get(), &error)) {
        return fail(
            WriterFailure::Write,
            QStringLiteral("Writing \"%1\" failed: %2.").arg(d->path, describeAvWriteError(error)));
    }
    // Trailer, flush, close: each step runs only if the one before succeeded, and the first error
    // is reported.
    error = av_write_trailer(d->output.get());
    if (error >= 0) {
        avio_flush(d->output->pb);
        if (d->output->pb->error < 0) {
            error = d->output->pb->error;
        }
    }
    if (error >= 0) {
        error = avio_closep(&d->output->pb);
    }
    if (error < 0) {
        return fail(
            WriterFailure::Write,
            QStringLiteral("Writing \"%1\" failed: %2.").arg(d->path, describeAvWriteError(error)));
    }
    // Forcing the data to disk after close makes a failing disk show up as a write failure before
    // success is returned.
    int syncError = 0;
    if (!syncFile(d->path, &syncError)) {
        return fail(WriterFailure::Write,
                    QStringLiteral("Writing \"%1\" failed: %2.")
                        .arg(d->path, platform::describeWriteErrno(syncError)));
    }
    // avio_closep left pb null, so the deleter only frees the context.
    d->output.reset();
    return true;
}

void FfmpegFileWriter::abort() {
    // Frees the container, closing its file if still open, and the encoder; the partial file stays
    // on disk.
    d->output.reset();
    d->codec.reset();
}

} // namespace vantrel::engines
