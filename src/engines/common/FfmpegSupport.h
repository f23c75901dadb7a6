#pragma once

// Small helpers shared by the FFmpeg-based readers and writers.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "engines/common/AudioTags.h"
#include "engines/common/PcmFormat.h"

#include <QString>

#include <memory>

namespace vantrel::engines::ffmpeg {

// Keeps FFmpeg from printing to the terminal (damaged input, encoder probes);
// callers report reasons themselves. VANTREL_FFMPEG_LOG=1 keeps the messages.
void quietenLogging();

// FFmpeg's own description of an error code (av_err2str cannot be used in C++).
QString errorText(int averror);

// Reads the seven tags from a container and its stream; Ogg keeps them on the
// stream, most other formats on the container.
AudioTags readTags(const AVDictionary* container, const AVDictionary* stream);

AVSampleFormat toAvSampleFormat(SampleFormat format);

struct FormatInputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct SwrFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

using InputPtr = std::unique_ptr<AVFormatContext, FormatInputCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

} // namespace vantrel::engines::ffmpeg
