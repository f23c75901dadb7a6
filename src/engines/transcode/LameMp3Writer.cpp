/*
 * Encodes float PCM to MP3 with LAME into a PosixFile. open checks the settings, configures the
 * encoder, creates the file and writes the ID3v2 tag, so cover art and user texts must be set
 * before it. write encodes each block into a reusable buffer and appends the result. finish
 * flushes the encoder, overwrites the reserved info frame at the start of the audio and appends
 * the ID3v1 block. abort, also run by the destructor, closes the file and releases the encoder on
 * any path.
 */
#include "engines/transcode/LameMp3Writer.h"

#include "engines/transcode/Mp3TagBytes.h"

#include <lame/lame.h>

#include <algorithm>
#include <utility>

namespace vantrel::engines {

namespace {

// The union of the MPEG-1, MPEG-2 and MPEG-2.5 layer III bitrates; whether one fits the output
// rate is left to lame_init_params.
constexpr int kValidBitrates[] = {8,  16,  24,  32,  40,  48,  56,  64,  80,
                                  96, 112, 128, 144, 160, 192, 224, 256, 320};

bool isValidBitrate(int kbps) {
    return std::find(std::begin(kValidBitrates), std::end(kValidBitrates), kbps) !=
           std::end(kValidBitrates);
}

} // namespace

LameMp3Writer::LameMp3Writer(const Mp3Settings& settings) : m_settings(settings) {}

LameMp3Writer::~LameMp3Writer() {
    abort();
}

PcmFormat LameMp3Writer::inputFormat(const PcmFormat& source) const {
    // A rate asked for is made by the decoder's resampler; otherwise LAME
    // resamples to a rate MP3 allows by itself, as the lame tool does.
    const int rate = m_settings.sampleRate > 0 ? m_settings.sampleRate : source.sampleRate;
    // Example: a 48000 Hz six-channel source with no rate set is asked for as 48000 Hz, two
    // channels, float.
    return PcmFormat{rate, std::min(source.channels, 2), SampleFormat::Float};
}

void LameMp3Writer::setUserTexts(std::vector<std::pair<QString, QString>> texts) {
    m_userTexts = std::move(texts);
}

bool LameMp3Writer::open(const QString& path, const PcmFormat& format, const AudioTags& tags) {
    // A bitrate of 0 is "none chosen" (a fresh machine's default format has
    // no bitrate): LAME's own default then decides, as it does for 0.
    if (!m_settings.vbr && m_settings.bitrateKbps != 0 && !isValidBitrate(m_settings.bitrateKbps)) {
        return fail(WriterFailure::Settings,
                    QStringLiteral("%1 kbit/s is not an MP3 bitrate.").arg(m_settings.bitrateKbps));
    }
    if (m_settings.vbr && (m_settings.quality < 0 || m_settings.quality > 9)) {
        return fail(
            WriterFailure::Settings,
            QStringLiteral("The MP3 VBR quality must be 0 to 9, not %1.").arg(m_settings.quality));
    }
    if (m_settings.vbr && m_settings.maxVbrBitrateKbps != 0 &&
        !isValidBitrate(m_settings.maxVbrBitrateKbps)) {
        return fail(
            WriterFailure::Settings,
            QStringLiteral("%1 kbit/s is not an MP3 bitrate.").arg(m_settings.maxVbrBitrateKbps));
    }
    // Every failure after this leaves m_lame set; abort releases it.
    m_lame = lame_init();
    if (!m_lame) {
        return fail(WriterFailure::Encoder, QStringLiteral("The MP3 encoder could not start."));
    }
    m_format = format;
    m_tags = tags;
    m_path = path;
    lame_set_in_samplerate(m_lame, format.sampleRate);
    lame_set_num_channels(m_lame, format.channels);
    lame_set_mode(m_lame, format.channels == 1 ? MONO : JOINT_STEREO);
    // The writer builds both tags itself, so LAME must not add its own.
    lame_set_write_id3tag_automatic(m_lame, 0);
    // Reserves the first audio frame for the info frame that finish fills in.
    lame_set_bWriteVbrTag(m_lame, 1);
    if (m_settings.vbr) {
        lame_set_VBR(m_lame, vbr_default);
        lame_set_VBR_q(m_lame, m_settings.quality);
        if (m_settings.maxVbrBitrateKbps != 0) {
            lame_set_VBR_max_bitrate_kbps(m_lame, m_settings.maxVbrBitrateKbps);
        }
    } else {
        lame_set_VBR(m_lame, vbr_off);
        if (m_settings.bitrateKbps != 0) {
            lame_set_brate(m_lame, m_settings.bitrateKbps);
        }
    }
    // Settings LAME refuses fail here, before the output file is created.
    if (lame_init_params(m_lame) < 0) {
        return fail(WriterFailure::Settings,
                    QStringLiteral("The MP3 encoder does not accept these settings "
                                   "(%1 Hz, %2 channels).")
                        .arg(format.sampleRate)
                        .arg(format.channels));
    }
    if (!m_file.open(path, platform::PosixFile::Mode::Truncate)) {
        return fail(WriterFailure::Create,
                    QStringLiteral("Cannot create \"%1\": %2.")
                        .arg(path, platform::describeWriteErrno(m_file.lastErrno())));
    }
    // Written before any audio, so the file size after it is where the info frame starts.
    const QByteArray id3v2 = buildId3v2Tag(tags, m_userTexts, m_cover);
    if (!m_file.write(id3v2.constData(), std::size_t(id3v2.size()))) {
        return writeFailed();
    }
    m_audioStart = m_file.size();
    return true;
}

bool LameMp3Writer::writeFailed() {
    return fail(WriterFailure::Write,
                QStringLiteral("Writing \"%1\" failed: %2.")
                    .arg(m_path, platform::describeWriteErrno(m_file.lastErrno())));
}

bool LameMp3Writer::writeEncoded(int bytes) {
    if (bytes < 0) {
        return fail(WriterFailure::Encoder,
                    QStringLiteral("The MP3 encoder failed (code %1).").arg(bytes));
    }
    // Zero bytes happens while LAME is still collecting samples. writeFailed returns false, so the
    // whole expression is false only on an encoder or write failure.
    return bytes == 0 || m_file.write(m_buffer.data(), std::size_t(bytes)) || writeFailed();
}

bool LameMp3Writer::write(const char* data, qint64 bytes) {
    // A trailing part of a frame is not encoded. Example: at 8 bytes per frame, 1001 bytes give
    // 125 frames.
    const int frames = int(bytes / m_format.bytesPerFrame());
    if (frames <= 0) {
        return true;
    }
    // Worst case given by LAME: 1.25 * samples + 7200.
    m_buffer.resize(std::size_t(frames) * 5 / 4 + 7200);
    const auto* pcm = reinterpret_cast<const float*>(data);
    const int size = int(m_buffer.size());
    const int encoded =
        m_format.channels == 1
            ? lame_encode_buffer_ieee_float(m_lame, pcm, nullptr, frames, m_buffer.data(), size)
            : lame_encode_buffer_interleaved_ieee_float(m_lame, pcm, frames, m_buffer.data(), size);
    return writeEncoded(encoded);
}

bool LameMp3Writer::finish() {
    // If write never ran the buffer is empty; the flush still gets 7200 bytes.
    m_buffer.resize(std::max<std::size_t>(m_buffer.size(), 7200));
    if (!writeEncoded(lame_encode_flush(m_lame, m_buffer.data(), int(m_buffer.size())))) {
        return false;
    }
    // The info frame LAME left room for at the start now gets the real frame
    // count, sizes and seek table.
    unsigned char frame[2880];
    // A size of 0 or one over the buffer is not written; the audio is then kept without an updated
    // info frame.
    const std::size_t frameSize = lame_get_lametag_frame(m_lame, frame, sizeof frame);
    if (frameSize > 0 && frameSize <= sizeof frame &&
        !m_file.writeAt(m_audioStart, frame, frameSize)) {
        return writeFailed();
    }
    // With no tags, or ID3v1 turned off, an empty array is written, which writes nothing.
    const QByteArray id3v1 =
        m_tags.isEmpty() || !m_settings.id3v1 ? QByteArray() : buildId3v1Tag(m_tags);
    if (!m_file.write(id3v1.constData(), std::size_t(id3v1.size())) || !m_file.sync() ||
        !m_file.close()) {
        return writeFailed();
    }
    // Reached only when every write succeeded; on the failure paths the encoder stays for abort to
    // release.
    lame_close(m_lame);
    m_lame = nullptr;
    return true;
}

void LameMp3Writer::abort() {
    // After a successful finish the encoder is already null, so the destructor only closes the
    // file again.
    m_file.close();
    if (m_lame) {
        lame_close(m_lame);
        m_lame = nullptr;
    }
}

} // namespace vantrel::engines
