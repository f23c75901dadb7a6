/*
 * Turns one audio file into a pull stream of interleaved PCM through FFmpeg's demuxer, decoder and
 * resampler. open() finds the audio stream and fills AudioFileInfo from the headers. It then opens
 * the decoder and decodes one frame to learn the real rate, channel count and sample width,
 * keeping that frame for the first read. read() copies out of the Private::pending byte buffer,
 * which decodeMore() refills by chaining receiveFrame() (packets in, frames out) with
 * convertFrame() (resampling into pending and trimming after a seek). seek() resets the decode
 * state and leaves a target that convertFrame() cuts to, while probe() reads the headers without
 * opening a decoder.
 */
#include "engines/common/AudioDecoder.h"

#include "engines/common/FfmpegSupport.h"
#include "engines/common/Mp3FrameScanner.h"

#include <QFile>

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace vantrel::engines {

using namespace ffmpeg;

namespace {

// A damaged stretch of a file is skipped like players do; this many bad
// packets in a row means the file is not audio we can read at all.
constexpr int kMaxConsecutiveErrors = 64;

// Words an avformat_open_input error for the user: a missing file, a permission error, and an I/O
// or memory error each get their own sentence, and every other code is reported as content that
// cannot be read.
QString openErrorText(const QString& path, int averror) {
    if (averror == AVERROR(ENOENT)) {
        return QStringLiteral("The file \"%1\" does not exist.").arg(path);
    }
    if (averror == AVERROR(EACCES) || averror == AVERROR(EPERM)) {
        return QStringLiteral("The file \"%1\" cannot be read: permission denied.").arg(path);
    }
    if (averror == AVERROR(EIO) || averror == AVERROR(ENOMEM)) {
        return QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, errorText(averror));
    }
    // Anything else means the content made no sense to any reader.
    return QStringLiteral("The file \"%1\" is not an audio file this program can read.").arg(path);
}

// Checks the path with stat() before FFmpeg opens anything, so folders and special files are
// refused with their own message. When stat() itself fails, the path still goes to
// avformat_open_input, and openErrorText() words its error code. error must point to a string.
InputPtr openInput(const QString& path, QString* error) {
    quietenLogging();
    const QByteArray name = QFile::encodeName(path);
    struct stat file {};
    if (::stat(name.constData(), &file) == 0) {
        if (S_ISDIR(file.st_mode)) {
            *error = QStringLiteral("\"%1\" is a folder, not an audio file.").arg(path);
            return nullptr;
        }
        // Opening a pipe waits for a writer for ever, and a device is
        // nothing to read audio from.
        if (!S_ISREG(file.st_mode)) {
            *error = QStringLiteral("\"%1\" is not a regular file (a pipe, device or socket).")
                         .arg(path);
            return nullptr;
        }
    }
    AVFormatContext* raw = nullptr;
    const int ret = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (ret < 0) {
        *error = openErrorText(path, ret);
        return nullptr;
    }
    return InputPtr(raw);
}

// Returns the index of the audio stream to decode, or a negative value when there is none.
// streamInfoRead is set once avformat_find_stream_info has run, so fillInfo() knows whether it may
// still run it later.
int findAudioStream(AVFormatContext* input, bool* streamInfoRead) {
    int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        // av_find_best_stream passes over audio streams whose rate the header
        // did not give (MP3); reading stream info to learn it costs a lot of
        // time per file and replaces a missing MP3 length with a guess.
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                input->streams[i]->codecpar->codec_id != AV_CODEC_ID_NONE) {
                return int(i);
            }
        }
    }
    // The full stream probe runs only when neither search found a usable audio stream; the
    // best-stream search is then tried again.
    if (index < 0 && !*streamInfoRead) {
        *streamInfoRead = true;
        if (avformat_find_stream_info(input, nullptr) >= 0) {
            index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        }
    }
    return index;
}

// Stream duration in milliseconds, or -1 when the stream gives none. Example: 441000 ticks in a
// 1/44100 time base rescale to 10000 ms.
qint64 streamDurationMs(const AVStream* stream) {
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) {
        return -1;
    }
    return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
}

// The picture a file carries (FLAC and OGG picture blocks, WMA's WM/Picture,
// APE's cover item, an MP3's APIC all come as an attached picture): the one
// marked as the front cover, else the first.
CoverArt readCoverArt(const AVFormatContext* input) {
    CoverArt cover;
    // Every attached image is considered. The first one becomes the cover, a later one replaces it
    // only when it is marked as front, and the loop stops at the first front cover. Example: a
    // back JPEG followed by a front PNG gives the PNG, and two unmarked JPEGs give the first.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) ||
            stream->attached_pic.size <= 0) {
            continue;
        }
        QByteArray mime;
        switch (stream->codecpar->codec_id) {
        case AV_CODEC_ID_MJPEG:
            mime = "image/jpeg";
            break;
        case AV_CODEC_ID_PNG:
            mime = "image/png";
            break;
        case AV_CODEC_ID_GIF:
            mime = "image/gif";
            break;
        case AV_CODEC_ID_BMP:
            mime = "image/bmp";
            break;
        default:
            // Attached pictures in any other codec are passed over, so they never become the
            // cover.
            continue;
        }
        const AVDictionaryEntry* kind = av_dict_get(stream->metadata, "comment", nullptr, 0);
        const bool front = kind && QByteArray(kind->value) == "Cover (front)";
        if (cover.isEmpty() || front) {
            cover.mimeType = mime;
            cover.data = QByteArray(reinterpret_cast<const char*>(stream->attached_pic.data),
                                    stream->attached_pic.size);
        }
        if (front) {
            break;
        }
    }
    return cover;
}

// Duration, rate and channels from the headers; the frame count for MP3 files
// whose header does not give the length.
void fillInfo(const QString& path, AVFormatContext* input, int index, bool streamInfoRead,
              AudioFileInfo& info) {
    const AVStream* stream = input->streams[index];
    const bool isMp3 = std::strcmp(input->iformat->name, "mp3") == 0;
    // Duration is tried from several sources in order, stopping at the first one that is not
    // negative: the stream's own value, then a frame scan for MP3, then the container duration.
    // The container value is in AV_TIME_BASE microseconds, hence the division by 1000. Last come
    // those same two values after a full stream probe, if none had run yet. An unknown duration
    // ends as 0.
    qint64 duration = streamDurationMs(stream);
    if (isMp3 && streamInfoRead &&
        input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
        duration = -1; // a guess that can be off by half for VBR
    }
    // Runs when the stream gave no duration, or when the bitrate estimate was thrown out just
    // above.
    if (duration < 0 && isMp3) {
        const Mp3ScanResult scan = scanMp3File(path);
        if (scan.found) {
            duration = scan.durationMs();
        }
    }
    if (duration < 0 && input->duration != AV_NOPTS_VALUE && input->duration > 0) {
        duration = input->duration / 1000;
    }
    // Reached only when every cheaper source failed, because probing stream info reads packets
    // from the file.
    if (duration < 0 && !streamInfoRead) {
        if (avformat_find_stream_info(input, nullptr) >= 0) {
            duration = streamDurationMs(stream);
            if (duration < 0 && input->duration != AV_NOPTS_VALUE && input->duration > 0) {
                duration = input->duration / 1000;
            }
        }
    }
    info.durationMs = std::max<qint64>(duration, 0);
    const AVCodecParameters* parameters = stream->codecpar;
    // These are header values; for an opened decoder, open() later overwrites the rate and channel
    // count with those of the first decoded frame.
    info.sampleRate = parameters->sample_rate;
    info.channels = parameters->ch_layout.nb_channels;
    // Falls back to the container's overall bit rate when the stream header leaves it at 0.
    info.bitRate = parameters->bit_rate > 0 ? parameters->bit_rate : input->bit_rate;
    info.codecName = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
    info.tags = readTags(input->metadata, stream->metadata);
    info.cover = readCoverArt(input);
    info.valid = true;
}

// The source's own integer width when it is wider than 16 bits (24-bit and
// 32-bit PCM, FLAC, APE), so that a lossless output can keep every bit;
// S16 for everything else.
SampleFormat sourceSampleFormat(const AVCodecContext* codec, int frameFormat) {
    const auto format = AVSampleFormat(frameFormat);
    const bool wideInteger = format == AV_SAMPLE_FMT_S32 || format == AV_SAMPLE_FMT_S32P ||
                             format == AV_SAMPLE_FMT_S64 || format == AV_SAMPLE_FMT_S64P;
    // A decoder that does not report its raw bit depth is taken as a full 32 bits. Example: S32P
    // frames with bits_per_raw_sample 24 give S32; with 16 they give S16, as does any float or
    // 16-bit frame format.
    const int bits = codec->bits_per_raw_sample > 0 ? codec->bits_per_raw_sample : 32;
    return wideInteger && bits > 16 ? SampleFormat::S32 : SampleFormat::S16;
}

} // namespace

// Per-open decoding state, created fresh by each open() and destroyed by close(). packet and frame
// are allocated once here and reused for every packet read and frame received.
struct AudioDecoder::Private {
    InputPtr input;
    CodecPtr codec;
    SwrPtr swr;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    int streamIndex = -1;
    AudioFileInfo info;
    PcmFormat source;
    PcmFormat requested;
    PcmFormat output;
    // swr is configured for this input; rebuilt when a frame differs
    int swrRate = 0;
    int swrFormat = -1;
    // The layout the current resampler was built for, copied from the frame. It is released in the
    // destructor and before each replacement, because a copied layout can own allocated memory.
    AVChannelLayout swrLayout{};

    std::vector<std::uint8_t> pending; // converted, not yet delivered
    std::size_t pendingOffset = 0;
    bool firstFramePending = false; // frame holds an undelivered first frame
    bool demuxEnded = false;
    bool decoderEnded = false;
    // finished is set once both the decoder and the resampler are drained, although pending may
    // still hold bytes, which atEnd() accounts for. failed blocks read() until clearError().
    bool finished = false;
    bool failed = false;
    int consecutiveErrors = 0;
    QString error;

    // basePositionMs and framesDelivered together give positionMs(): the position of the last seek
    // plus the frames handed out since then.
    qint64 basePositionMs = 0;
    qint64 framesDelivered = 0;
    qint64 seekTargetMs = -1; // drop output before this position
    // Where the next unstamped frame begins, in microseconds, derived from the previous frame's
    // start and length; it is -1 after a seek until a frame has been seen.
    qint64 nextFrameStartUs = -1;
    // Byte offset of the latest packet that carried one, and the size from avio_size (negative
    // when unknown); inputProgress() uses both.
    qint64 lastInputPosition = 0;
    qint64 fileSize = 0;

    ~Private() { av_channel_layout_uninit(&swrLayout); }

    void fail(const QString& text) {
        failed = true;
        error = text;
    }

    std::size_t pendingBytes() const { return pending.size() - pendingOffset; }

    // Receives the next decoded frame into `frame`; false at the end or on a
    // fatal error.
    bool receiveFrame();
    bool convertFrame();
    bool configureSwr(const AVFrame* input);
    bool decodeMore();
    void drainResampler();
};

// Asks the decoder for a frame. Whenever the decoder answers EAGAIN, it reads one packet and sends
// it on if the packet belongs to the chosen stream. When the demuxer ends, a null packet is sent
// so that the decoder gives up its buffered frames and then reports AVERROR_EOF. Invalid-data
// errors from either side are tolerated until more than kMaxConsecutiveErrors come in a row, and
// any decoded frame resets the count.
bool AudioDecoder::Private::receiveFrame() {
    while (true) {
        int ret = avcodec_receive_frame(codec.get(), frame.get());
        if (ret == 0) {
            consecutiveErrors = 0;
            return true;
        }
        if (ret == AVERROR_EOF) {
            decoderEnded = true;
            return false;
        }
        if (ret != AVERROR(EAGAIN)) {
            if (ret == AVERROR_INVALIDDATA && ++consecutiveErrors <= kMaxConsecutiveErrors) {
                continue;
            }
            fail(QStringLiteral("The audio data of \"%1\" is damaged: %2.")
                     .arg(QString::fromUtf8(input->url), errorText(ret)));
            return false;
        }
        // Demuxing has already ended and the flush was sent, so EAGAIN here means nothing more can
        // come.
        if (demuxEnded) {
            decoderEnded = true;
            return false;
        }
        ret = av_read_frame(input.get(), packet.get());
        if (ret < 0) {
            // A read that ends because the I/O layer failed is reported as an error. A plain end
            // of file, or a demuxer error with no I/O error behind it, ends demuxing normally.
            if (ret != AVERROR_EOF && input->pb && input->pb->error < 0 &&
                input->pb->error != AVERROR_EOF) {
                fail(QStringLiteral("Reading \"%1\" failed: %2.")
                         .arg(QString::fromUtf8(input->url), errorText(input->pb->error)));
                return false;
            }
            demuxEnded = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        // Packets without a byte position leave lastInputPosition unchanged.
        if (packet->pos >= 0) {
            lastInputPosition = packet->pos;
        }
        if (packet->stream_index == streamIndex) {
            ret = avcodec_send_packet(codec.get(), packet.get());
            // A rejected packet is dropped and counted, and decoding continues with the next
            // packet until the error limit is passed.
            if (ret < 0 && ret != AVERROR(EAGAIN)) {
                if (++consecutiveErrors > kMaxConsecutiveErrors) {
                    av_packet_unref(packet.get());
                    fail(QStringLiteral("The audio data of \"%1\" is damaged: %2.")
                             .arg(QString::fromUtf8(input->url), errorText(ret)));
                    return false;
                }
            }
        }
        // Every packet, sent or not, is released before the next av_read_frame reuses it.
        av_packet_unref(packet.get());
    }
}

// Makes sure swr converts frames like `in` into the output format. The resampler is kept while the
// frame's rate, format and layout match the ones it was built for. Otherwise a new one is built,
// and it replaces the old one only after it has been set up, so a failed build leaves the old one
// in place.
bool AudioDecoder::Private::configureSwr(const AVFrame* in) {
    if (swr && swrRate == in->sample_rate && swrFormat == in->format &&
        av_channel_layout_compare(&swrLayout, &in->ch_layout) == 0) {
        return true;
    }
    AVChannelLayout outLayout{};
    // The output side always gets FFmpeg's default layout for output.channels.
    av_channel_layout_default(&outLayout, output.channels);
    // Files without a channel layout (some WAV) get the usual one for their
    // channel count, so that down-mixing knows which channel is which.
    AVChannelLayout inLayout{};
    if (in->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&inLayout, in->ch_layout.nb_channels);
    } else {
        av_channel_layout_copy(&inLayout, &in->ch_layout);
    }
    SwrContext* raw = nullptr;
    int ret = swr_alloc_set_opts2(&raw, &outLayout, toAvSampleFormat(output.sampleFormat),
                                  output.sampleRate, &inLayout, AVSampleFormat(in->format),
                                  in->sample_rate, 0, nullptr);
    // Both local layouts are released once they have been passed to swr_alloc_set_opts2, whether
    // or not that call succeeded.
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    if (ret >= 0) {
        // Down-mixing adds channels together: with float output the resampler
        // leaves the sum unscaled (5.1 to stereo gains about 7.7 dB) and the
        // encoder clips it. A matrix whose rows sum to at most 1 never makes
        // a sample louder than the loudest source sample.
        ret = av_opt_set_double(raw, "rematrix_maxval", 1.0, 0);
    }
    if (ret >= 0) {
        ret = swr_init(raw);
    }
    if (ret < 0) {
        swr_free(&raw);
        fail(QStringLiteral("Cannot convert the audio of \"%1\": %2.")
                 .arg(QString::fromUtf8(input->url), errorText(ret)));
        return false;
    }
    // Keep what the previous resampler still held.
    if (swr) {
        // The old resampler may still hold delayed samples. They are flushed into pending before
        // it is replaced, so a change of input format mid-stream loses no audio.
        drainResampler();
    }
    swr.reset(raw);
    swrRate = in->sample_rate;
    swrFormat = in->format;
    av_channel_layout_uninit(&swrLayout);
    // The frame's own layout is stored, not the default substituted above, so the check at the top
    // matches the next frame of the same kind.
    av_channel_layout_copy(&swrLayout, &in->ch_layout);
    return true;
}

bool AudioDecoder::Private::convertFrame() {
    const AVFrame* in = frame.get();
    // Frames with no samples, rate or channels are skipped without being treated as errors.
    if (in->ch_layout.nb_channels <= 0 || in->sample_rate <= 0 || in->nb_samples <= 0) {
        return true;
    }
    if (!configureSwr(in)) {
        return false;
    }
    const int bytesPerFrame = output.bytesPerFrame();
    // Upper bound on output frames for this input plus whatever the resampler already buffered; 0
    // means nothing can come out yet.
    const int capacity = swr_get_out_samples(swr.get(), in->nb_samples);
    if (capacity <= 0) {
        return true;
    }
    // Moves the undelivered bytes to the front before growing pending, so consumed bytes are not
    // carried along.
    if (pendingOffset > 0) {
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(pendingOffset));
        pendingOffset = 0;
    }
    const std::size_t before = pending.size();
    // pending is grown to the worst-case size and given to swr_convert as its output. It is then
    // cut back to the frames actually produced, or to its old size on error.
    pending.resize(before + std::size_t(capacity) * std::size_t(bytesPerFrame));
    std::uint8_t* out = pending.data() + before;
    const int converted = swr_convert(
        swr.get(), &out, capacity, const_cast<const uint8_t**>(in->extended_data), in->nb_samples);
    if (converted < 0) {
        pending.resize(before);
        fail(QStringLiteral("Cannot convert the audio of \"%1\": %2.")
                 .arg(QString::fromUtf8(input->url), errorText(converted)));
        return false;
    }
    pending.resize(before + std::size_t(converted) * std::size_t(bytesPerFrame));

    if (seekTargetMs >= 0) {
        // Drop what lies before the position asked for: seeking lands on the
        // packet at or before it.
        // Some decoders (APE) cut one packet into several frames and stamp
        // only the first; the others follow on from it.
        const AVStream* stream = input->streams[streamIndex];
        // Start of this frame: its own timestamp minus the stream's start time when it has one,
        // else the end of the previous frame, else the seek position itself.
        const qint64 pts = in->best_effort_timestamp;
        qint64 startUs = nextFrameStartUs >= 0 ? nextFrameStartUs : basePositionMs * 1000;
        if (pts != AV_NOPTS_VALUE) {
            const qint64 start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
            startUs = av_rescale_q(pts - start, stream->time_base, AVRational{1, 1000000});
        }
        // Stored so that an unstamped following frame starts where this one ends. Example: 1152
        // samples at 44100 Hz add 26122 µs.
        nextFrameStartUs = startUs + qint64(in->nb_samples) * 1000000 / in->sample_rate;
        const qint64 startMs = startUs / 1000;
        // Output frames to drop: the gap from the frame start to the target, counted at the output
        // rate. Example: a target of 5000 ms, a frame start of 4974000 µs and 44100 Hz give 26000
        // × 44100 / 1000000 = 1146 frames, capped at what this frame produced.
        const qint64 dropFrames =
            std::max<qint64>(0, (seekTargetMs * 1000 - startUs) * output.sampleRate / 1000000);
        const std::size_t dropBytes = std::min<std::size_t>(
            std::size_t(dropFrames) * std::size_t(bytesPerFrame), pending.size() - before);
        pending.erase(pending.begin() + std::ptrdiff_t(before),
                      pending.begin() + std::ptrdiff_t(before + dropBytes));
        // Once any sample survives, trimming stops; if every sample was dropped, trimming stays
        // active for the next frame.
        if (pending.size() > before) {
            seekTargetMs = -1;
        } else {
            seekTargetMs = std::max(seekTargetMs, startMs);
        }
    }
    return true;
}

// Flushes the resampler by converting with no input until it reports no room or produces nothing.
// The output is appended to pending, sized by the current output format. Does nothing when no
// resampler exists.
void AudioDecoder::Private::drainResampler() {
    if (!swr) {
        return;
    }
    const int bytesPerFrame = output.bytesPerFrame();
    while (true) {
        const int capacity = swr_get_out_samples(swr.get(), 0);
        if (capacity <= 0) {
            return;
        }
        const std::size_t before = pending.size();
        pending.resize(before + std::size_t(capacity) * std::size_t(bytesPerFrame));
        std::uint8_t* out = pending.data() + before;
        const int converted = swr_convert(swr.get(), &out, capacity, nullptr, 0);
        pending.resize(before + std::size_t(std::max(converted, 0)) * std::size_t(bytesPerFrame));
        if (converted <= 0) {
            return;
        }
    }
}

// Refills pending with at least one converted chunk unless the stream ends or fails. The frame
// kept by open() is converted first, instead of a new one being received. At the end the resampler
// is flushed and finished is set. The return value says whether any bytes are waiting, so the last
// flushed samples are still delivered.
bool AudioDecoder::Private::decodeMore() {
    while (!finished && !failed && pendingBytes() == 0) {
        if (firstFramePending) {
            firstFramePending = false;
        } else if (!receiveFrame()) {
            if (failed) {
                return false;
            }
            drainResampler();
            finished = true;
            break;
        }
        if (!convertFrame()) {
            return false;
        }
    }
    return pendingBytes() > 0;
}

AudioDecoder::AudioDecoder() = default;
AudioDecoder::~AudioDecoder() = default;

// Opens the container and reads its headers only. Any error goes into info.error, and valid stays
// false.
AudioFileInfo AudioDecoder::probe(const QString& path) {
    AudioFileInfo info;
    InputPtr input = openInput(path, &info.error);
    if (!input) {
        return info;
    }
    bool streamInfoRead = false;
    const int index = findAudioStream(input.get(), &streamInfoRead);
    if (index < 0) {
        info.error = QStringLiteral("The file \"%1\" holds no audio.").arg(path);
        return info;
    }
    fillInfo(path, input.get(), index, streamInfoRead, info);
    return info;
}

// Any previous file is closed first. On every failure path d stays allocated with failed set, so
// errorString() can report the cause while isOpen() is false.
bool AudioDecoder::open(const QString& path) {
    close();
    d = std::make_unique<Private>();
    d->input = openInput(path, &d->error);
    if (!d->input) {
        d->failed = true;
        return false;
    }
    bool streamInfoRead = false;
    d->streamIndex = findAudioStream(d->input.get(), &streamInfoRead);
    if (d->streamIndex < 0) {
        d->fail(QStringLiteral("The file \"%1\" holds no audio.").arg(path));
        return false;
    }
    fillInfo(path, d->input.get(), d->streamIndex, streamInfoRead, d->info);
    AVStream* stream = d->input->streams[d->streamIndex];
    // Every other stream is set to be discarded, so the demuxer does not hand out packets that
    // receiveFrame() would only drop.
    for (unsigned i = 0; i < d->input->nb_streams; ++i) {
        if (int(i) != d->streamIndex) {
            d->input->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    // FFmpeg reads the headers of a free-format MP3 but not its frames: said
    // here in words instead of as "invalid data" part-way.
    if (stream->codecpar->codec_id == AV_CODEC_ID_MP3 && isFreeFormatMp3File(path)) {
        d->fail(QStringLiteral("\"%1\" is a free-format MP3, which cannot be decoded.").arg(path));
        return false;
    }
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        d->fail(QStringLiteral("The audio format of \"%1\" (%2) cannot be decoded.")
                    .arg(path, d->info.codecName));
        return false;
    }
    d->codec.reset(avcodec_alloc_context3(decoder));
    int ret = avcodec_parameters_to_context(d->codec.get(), stream->codecpar);
    if (ret >= 0) {
        // Gives the decoder the stream's time base, which convertFrame() assumes when it rescales
        // best_effort_timestamp.
        d->codec->pkt_timebase = stream->time_base;
        ret = avcodec_open2(d->codec.get(), decoder, nullptr);
    }
    if (ret < 0) {
        d->fail(
            QStringLiteral("The audio of \"%1\" cannot be decoded: %2.").arg(path, errorText(ret)));
        return false;
    }
    // Negative when the size cannot be known; inputProgress() then reports 0.
    d->fileSize = d->input->pb ? avio_size(d->input->pb) : -1;
    // The first frame tells the real rate and channel count, which headers
    // do not always give.
    if (!d->receiveFrame()) {
        if (!d->failed) {
            d->fail(QStringLiteral("The file \"%1\" holds no playable audio.").arg(path));
        }
        return false;
    }
    // The decoded frame stays in frame, and decodeMore() converts it before receiving another.
    d->firstFramePending = true;
    d->source = PcmFormat{d->frame->sample_rate, d->frame->ch_layout.nb_channels,
                          sourceSampleFormat(d->codec.get(), d->frame->format)};
    d->info.sampleRate = d->source.sampleRate;
    d->info.channels = d->source.channels;
    // The output starts at the source's rate and channel count in S16, whatever the source's
    // width; requested mirrors it until setOutputFormat().
    d->output = PcmFormat{d->source.sampleRate, d->source.channels, SampleFormat::S16};
    d->requested = d->output;
    return true;
}

void AudioDecoder::close() {
    d.reset();
}

bool AudioDecoder::isOpen() const {
    // True only once open() has got through to the first frame; a failed open() leaves d allocated
    // but with no valid source format.
    return d && d->codec && d->source.isValid();
}

const AudioFileInfo& AudioDecoder::info() const {
    // A static empty instance, so that a reference can be returned when no file is open.
    static const AudioFileInfo kEmpty;
    return d ? d->info : kEmpty;
}

PcmFormat AudioDecoder::sourceFormat() const {
    return d ? d->source : PcmFormat{};
}

bool AudioDecoder::setOutputFormat(const PcmFormat& format) {
    // A zero rate or channel count takes the source's value, and negative values or more than 8
    // channels are refused. Example: {0, 2, Float} on a 48000 Hz six-channel source becomes 48000
    // Hz stereo float.
    if (!isOpen() || format.sampleRate < 0 || format.channels < 0 || format.channels > 8) {
        return false;
    }
    PcmFormat resolved = format;
    if (resolved.sampleRate == 0) {
        resolved.sampleRate = d->source.sampleRate;
    }
    if (resolved.channels == 0) {
        resolved.channels = d->source.channels;
    }
    // When the format really changes, the old resampler is drained while output still describes
    // the old format. It is then dropped so that configureSwr() builds a new one for the next
    // frame. requested keeps the format as it was passed, zeros included.
    if (!(resolved == d->output)) {
        d->drainResampler();
        d->swr.reset();
        d->output = resolved;
    }
    d->requested = format;
    return true;
}

PcmFormat AudioDecoder::outputFormat() const {
    return d ? d->output : PcmFormat{};
}

qint64 AudioDecoder::read(char* data, qint64 maxBytes) {
    // Returns -1 when no file is open or after a fatal error. A buffer smaller than one frame sets
    // the error text but not failed.
    if (!d || d->failed) {
        return -1;
    }
    const int bytesPerFrame = d->output.bytesPerFrame();
    if (maxBytes < bytesPerFrame) {
        d->error = QStringLiteral("The buffer cannot hold one frame of audio.");
        return -1;
    }
    qint64 written = 0;
    // Rounded down to whole frames. Example: S16 stereo uses 4 bytes a frame, so 4099 becomes
    // 4096.
    maxBytes -= maxBytes % bytesPerFrame;
    while (written < maxBytes) {
        // Copies from pending and refills it through decodeMore() whenever it is empty; stops
        // early only at the end of the stream or on failure.
        if (d->pendingBytes() == 0 && !d->decodeMore()) {
            break;
        }
        const std::size_t chunk =
            std::min<std::size_t>(d->pendingBytes(), std::size_t(maxBytes - written));
        std::memcpy(data + written, d->pending.data() + d->pendingOffset, chunk);
        d->pendingOffset += chunk;
        written += qint64(chunk);
        // A fully consumed buffer is emptied, so that convertFrame() has nothing to erase.
        if (d->pendingOffset == d->pending.size()) {
            d->pending.clear();
            d->pendingOffset = 0;
        }
    }
    d->framesDelivered += written / bytesPerFrame;
    // Bytes decoded before a failure are still returned; the -1 comes from the next call, which
    // checks failed on entry.
    if (written == 0 && d->failed) {
        return -1;
    }
    return written;
}

bool AudioDecoder::atEnd() const {
    return !d || (d->finished && d->pendingBytes() == 0);
}

bool AudioDecoder::seek(qint64 positionMs) {
    if (!isOpen()) {
        return false;
    }
    positionMs = std::max<qint64>(0, positionMs);
    AVStream* stream = d->input->streams[d->streamIndex];
    const qint64 start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Target in stream ticks, counted from the stream's start time. Example: a 1/44100 time base
    // with no start time turns 1500 ms into 66150.
    const qint64 target = start + av_rescale_q(positionMs, AVRational{1, 1000}, stream->time_base);
    // BACKWARD asks for a seek point at or before the target, so convertFrame() can cut forward to
    // the exact spot; ANY is the fallback when that seek fails.
    int ret = av_seek_frame(d->input.get(), d->streamIndex, target, AVSEEK_FLAG_BACKWARD);
    if (ret < 0) {
        ret = av_seek_frame(d->input.get(), d->streamIndex, target, AVSEEK_FLAG_ANY);
    }
    // On failure nothing is reset and failed is not set, so decoding carries on from where it was.
    if (ret < 0) {
        d->error = QStringLiteral("Cannot seek in \"%1\": %2.")
                       .arg(QString::fromUtf8(d->input->url), errorText(ret));
        return false;
    }
    // Frames and resampler samples from before the seek are discarded, including the frame kept by
    // open(); the next resampler is built on the first new frame.
    avcodec_flush_buffers(d->codec.get());
    d->swr.reset();
    d->pending.clear();
    d->pendingOffset = 0;
    d->firstFramePending = false;
    d->demuxEnded = false;
    d->decoderEnded = false;
    d->finished = false;
    d->consecutiveErrors = 0;
    d->basePositionMs = positionMs;
    d->framesDelivered = 0;
    // convertFrame() trims output up to this position. nextFrameStartUs is cleared so that the
    // first new frame's timestamp decides its start.
    d->seekTargetMs = positionMs;
    d->nextFrameStartUs = -1;
    return true;
}

qint64 AudioDecoder::positionMs() const {
    if (!d || d->output.sampleRate <= 0) {
        return 0;
    }
    // Example: after seek(10000) and 22050 frames read at 44100 Hz, this gives 10000 + 500 = 10500
    // ms.
    return d->basePositionMs + d->framesDelivered * 1000 / d->output.sampleRate;
}

double AudioDecoder::inputProgress() const {
    // Bytes demuxed over the file size, clamped to 0..1: 0 when the size is unknown, and 1 once
    // decoding has finished.
    if (!d || d->fileSize <= 0) {
        return 0.0;
    }
    if (d->finished) {
        return 1.0;
    }
    return std::clamp(double(d->lastInputPosition) / double(d->fileSize), 0.0, 1.0);
}

QString AudioDecoder::errorString() const {
    return d ? d->error : QString();
}

void AudioDecoder::clearError() {
    // Clears failed so that read() tries again instead of returning -1, and starts a fresh count
    // of consecutive errors.
    if (d) {
        d->error.clear();
        d->failed = false;
        d->consecutiveErrors = 0;
    }
}

} // namespace vantrel::engines
