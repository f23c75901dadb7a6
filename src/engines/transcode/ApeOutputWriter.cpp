/*
 * Adapts the project's APE encoder to the generic output-writer interface. inputFormat picks the
 * PCM the caller must deliver. open checks the level, truncates the file and starts an encoder on
 * it. write hands each block over, narrowing 32-bit samples to 24 bits first, and finish writes
 * the tags and flushes before closing. open must succeed before write or finish, which both use
 * the encoder it creates, and every failure goes through fail with a category from failureOf.
 */
#include "engines/transcode/ApeOutputWriter.h"

#include "engines/ape/ApeEncoder.h"

#include <algorithm>
#include <cstring>

namespace vantrel::engines {

namespace {

// Encoder errors fall into the writer's categories; any kind not listed here counts as an encoder
// failure.
WriterFailure failureOf(ape::ApeError error) {
    switch (error) {
    case ape::ApeError::UnsupportedFormat:
    case ape::ApeError::TooLarge:
        return WriterFailure::Settings;
    case ape::ApeError::NotWritable:
        return WriterFailure::Create;
    case ape::ApeError::WriteFailed:
        return WriterFailure::Write;
    default:
        return WriterFailure::Encoder;
    }
}

} // namespace

ApeOutputWriter::ApeOutputWriter(int level) : m_level(level) {}

ApeOutputWriter::~ApeOutputWriter() = default;

PcmFormat ApeOutputWriter::inputFormat(const PcmFormat& source) const {
    PcmFormat format;
    format.sampleRate = source.sampleRate;
    // A six-channel source is requested as 2 channels; mono stays mono.
    format.channels = std::min(source.channels, 2);
    // The source's own width: APE is lossless only when nothing is cut off.
    format.sampleFormat =
        source.sampleFormat == SampleFormat::Float ? SampleFormat::S16 : source.sampleFormat;
    return format;
}

bool ApeOutputWriter::open(const QString& path, const PcmFormat& format, const AudioTags& tags) {
    // The level is cast straight to the encoder's compression enum below, so anything outside 0 to
    // 4 is rejected before the file is touched.
    if (m_level < 0 || m_level > 4) {
        return fail(WriterFailure::Settings,
                    QStringLiteral("APE compression level %1 does not exist (0 fast to 4 "
                                   "insane).")
                        .arg(m_level));
    }
    m_file.setFileName(path);
    // The encoder goes back to the head at the end, so the file is opened for
    // reading as well as writing.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        return fail(WriterFailure::Create, m_file.errorString());
    }
    ape::AudioFormat apeFormat;
    apeFormat.sampleRate = format.sampleRate;
    apeFormat.channels = format.channels;
    m_channels = format.channels;
    m_sampleFormat = format.sampleFormat;
    // S32 maps to 24 bits, U8 to 8 and anything else to 16; Float never arrives here when the
    // format came from inputFormat.
    apeFormat.bitsPerSample = format.sampleFormat == SampleFormat::U8    ? 8
                              : format.sampleFormat == SampleFormat::S32 ? 24
                                                                         : 16;
    m_tags = tags;
    m_encoder = std::make_unique<ape::ApeEncoder>(m_file, apeFormat,
                                                  static_cast<ape::CompressionLevel>(m_level));
    const ape::ApeResult started = m_encoder->start();
    return started ? true : fail(failureOf(started.error), started.message);
}

bool ApeOutputWriter::write(const char* data, qint64 bytes) {
    if (m_sampleFormat == SampleFormat::S32) {
        return writeWide(data, bytes);
    }
    const ape::ApeResult written = m_encoder->writePcm(data, bytes);
    return written ? true : fail(failureOf(written.error), written.message);
}

// 32-bit words whose upper 24 bits hold the sample (24-bit sources leave the
// low byte 0); the widest the format holds is 24 bits.
bool ApeOutputWriter::writeWide(const char* data, qint64 bytes) {
    // A trailing partial word is dropped: 8194 bytes give 2048 samples, which stereo turns into
    // 1024 frames below.
    const qint64 count = bytes / qint64(sizeof(std::int32_t));
    m_wide.resize(std::size_t(count));
    std::memcpy(m_wide.data(), data, std::size_t(count) * sizeof(std::int32_t));
    for (std::int32_t& sample : m_wide) {
        // Drops the low byte, leaving the 24-bit value: 0x12345600 becomes 0x123456.
        sample >>= 8;
    }
    const int channels = m_channels;
    // The encoder counts frames, not samples.
    const ape::ApeResult written = m_encoder->write(m_wide.data(), count / channels);
    return written ? true : fail(failureOf(written.error), written.message);
}

bool ApeOutputWriter::finish() {
    ape::ApeTags tags;
    tags.title = m_tags.title;
    tags.artist = m_tags.artist;
    tags.album = m_tags.album;
    tags.track = m_tags.track;
    tags.year = m_tags.year;
    tags.genre = m_tags.genre;
    tags.comment = m_tags.comment;
    // Only these seven fields of the stored tags reach the file.
    const ape::ApeResult finished = m_encoder->finish(tags);
    if (!finished) {
        return fail(failureOf(finished.error), finished.message);
    }
    // Flushing before close makes a late write error count as a failure.
    if (!m_file.flush()) {
        return fail(WriterFailure::Write, m_file.errorString());
    }
    m_file.close();
    return true;
}

void ApeOutputWriter::abort() {
    // open can fail before the encoder exists, so it is checked; the file is closed either way.
    if (m_encoder) {
        m_encoder->abort();
    }
    m_file.close();
}

} // namespace vantrel::engines
