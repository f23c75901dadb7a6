#include "engines/transcode/Mp3SizeEstimate.h"

#include "engines/loudness/LevelGain.h"
#include "engines/transcode/Mp3TagBytes.h"

#include <lame/lame.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <mutex>

namespace vantrel::engines {

namespace {

// What LAME's -V0 to -V9 give on average over music, in kbit/s; a file's
// own figure depends on what it holds.
constexpr std::array<int, 10> kVbrAverageKbps = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};

struct FrameLayout {
    int outRate = 44100;
    int samplesPerFrame = 1152;
    int bitrateKbps = 128;
    bool valid = false;
};

// LAME's own choice of output rate, frame length and (for a bitrate of 0)
// bitrate for a setting, asked once per setting and kept: the estimate of a
// long list asks the same few settings again and again.
FrameLayout frameLayout(int inRate, int channels, int bitrateKbps) {
    static std::mutex mutex;
    static QHash<QString, FrameLayout> known;
    const QString key = QStringLiteral("%1 %2 %3").arg(inRate).arg(channels).arg(bitrateKbps);
    const std::lock_guard lock(mutex);
    if (const auto found = known.constFind(key); found != known.constEnd()) {
        return *found;
    }
    FrameLayout layout;
    lame_global_flags* lame = lame_init();
    if (lame) {
        lame_set_in_samplerate(lame, inRate);
        lame_set_num_channels(lame, channels);
        lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
        lame_set_VBR(lame, vbr_off);
        if (bitrateKbps != 0) {
            lame_set_brate(lame, bitrateKbps);
        }
        if (lame_init_params(lame) >= 0) {
            layout.outRate = lame_get_out_samplerate(lame);
            layout.samplesPerFrame = lame_get_framesize(lame);
            layout.bitrateKbps = lame_get_brate(lame);
            layout.valid = layout.outRate > 0 && layout.samplesPerFrame > 0;
        }
        lame_close(lame);
    }
    known.insert(key, layout);
    return layout;
}

// The frames LAME writes for `samples` input samples: the encoder delay in
// front, the end padded to a whole frame with at least the decoder's delay,
// as lame_get_totalframes counts them.
qint64 audioFrames(qint64 samples, int inRate, const FrameLayout& layout) {
    const qint64 perFrame = layout.samplesPerFrame;
    qint64 toEncode =
        inRate > 0 && inRate != layout.outRate ? samples * layout.outRate / inRate : samples;
    toEncode += 576;
    qint64 endPadding = perFrame - toEncode % perFrame;
    if (endPadding < 576) {
        endPadding += perFrame;
    }
    return (toEncode + endPadding) / perFrame;
}

} // namespace

Mp3SizeEstimate estimateMp3Size(const Mp3SizeRequest& request) {
    // A rate asked for is made before LAME, which then picks its own output
    // rate from what it is fed, as the converter's writer does.
    const int inRate = request.sampleRate > 0   ? request.sampleRate
                       : request.sourceRate > 0 ? request.sourceRate
                                                : 44100;
    const int channels = std::clamp(request.channels, 1, 2);
    const qint64 samples = std::max<qint64>(request.durationMs, 0) * inRate / 1000;

    Mp3SizeEstimate estimate;
    const FrameLayout layout =
        frameLayout(inRate, channels, request.vbr ? 128 : request.bitrateKbps);
    qint64 frames = audioFrames(samples, inRate, layout);
    // The info frame in front carries the length and the seek table.
    ++frames;
    double kbps = layout.bitrateKbps;
    if (request.vbr) {
        estimate.exact = false;
        kbps = kVbrAverageKbps[std::size_t(std::clamp(request.quality, 0, 9))];
        if (request.maxVbrBitrateKbps > 0) {
            kbps = std::min<double>(kbps, request.maxVbrBitrateKbps);
        }
    }
    // A frame of n samples at r Hz and b kbit/s holds n/8 * b*1000/r bytes;
    // the padding slot in some frames makes the average exact.
    const double frameBytes =
        double(layout.samplesPerFrame) / 8.0 * kbps * 1000.0 / double(layout.outRate);
    estimate.bytes = qint64(double(frames) * frameBytes + 0.5);

    std::vector<std::pair<QString, QString>> texts;
    if (request.levelled) {
        // The numbers are not known before measuring; their texts' length is.
        LevelGain typical;
        typical.trackLufs = -16.0;
        typical.trackPeak = 0.5;
        texts = replayGainTexts(typical);
    }
    estimate.bytes += buildId3v2Tag(request.tags, texts, request.cover).size();
    if (request.id3v1 && !request.tags.isEmpty()) {
        estimate.bytes += buildId3v1Tag(request.tags).size();
    }
    return estimate;
}

} // namespace vantrel::engines
