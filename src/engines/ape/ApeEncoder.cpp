/*
 * Encodes PCM into a Monkey's Audio file in one pass plus a fix-up at the end. start() checks the
 * format and device and writes zeros where the head will go; write() and writePcm() fill a
 * one-frame buffer and hand each full frame to FrameEncoder. Coded bytes wait in m_coded until
 * they make whole 32-bit words, which are byte-swapped, hashed and written. finish() flushes the
 * last frame, pads the stream, moves the frames if the seek table differs from its reservation,
 * then writes the real head and the tag. Calls go start(), writes, finish(); a failed check or
 * write leaves the encoder Failed.
 */
#include "engines/ape/ApeEncoder.h"

#include "engines/ape/ApeFormat.h"
#include "engines/ape/ApeTag.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <utility>

namespace vantrel::ape {

namespace {

// Relocation copies frames in pieces of 1 MiB.
constexpr std::int64_t kMoveChunk = 1 << 20;
// Seek table entries are written as 32-bit offsets, so the whole file must stay within this many
// bytes.
constexpr std::uint64_t kMaxFileBytes = std::numeric_limits<std::uint32_t>::max();

void putLE16(QByteArray& out, std::uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putLE32(QByteArray& out, std::uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

// m_blocksPerFrame is left at 0 for a level outside the format's table, which start() then reports
// as UnsupportedFormat.
ApeEncoder::ApeEncoder(QIODevice& device, const AudioFormat& format, CompressionLevel level,
                       std::int64_t expectedBlocks)
    : m_device(device), m_format(format), m_level(static_cast<int>(level)),
      m_expectedBlocks(expectedBlocks),
      m_blocksPerFrame(
          m_level >= 0 && m_level < format::kLevelCount ? format::blocksPerFrame(m_level) : 0) {}

ApeEncoder::~ApeEncoder() = default;

bool ApeEncoder::aborted() const {
    // Either stop flag counts; both are atomic loads, so a request from another thread is seen at
    // the next check.
    return m_abort.load() || (m_sharedAbort && m_sharedAbort->load());
}

void ApeEncoder::setSharedAbort(const std::atomic<bool>* flag) {
    m_sharedAbort = flag;
}

void ApeEncoder::setFrameObserver(std::function<void(std::uint32_t)> observer) {
    m_frameObserver = std::move(observer);
}

// Errors routed here leave the encoder Failed, so later write(), writePcm() and finish() calls
// return NotOpen or Aborted.
ApeResult ApeEncoder::fail(const ApeResult& result) {
    m_state = State::Failed;
    return result;
}

// For example, 100 frames add 400 bytes of seek table to the fixed descriptor and header.
std::uint32_t ApeEncoder::headSize(std::uint32_t frames) const {
    return format::kDescriptorBytes + format::kHeaderBytes + 4 * frames;
}

ApeResult ApeEncoder::start() {
    if (m_state != State::Idle) {
        // Returns without fail(), so a second start() leaves a running encoder untouched.
        return apeFailure(ApeError::NotOpen, QStringLiteral("already started"));
    }
    const bool widthOk =
        m_format.bitsPerSample == 8 || m_format.bitsPerSample == 16 || m_format.bitsPerSample == 24;
    if (!widthOk || (m_format.channels != 1 && m_format.channels != 2) ||
        m_format.sampleRate <= 0 || m_blocksPerFrame == 0) {
        return fail(apeFailure(ApeError::UnsupportedFormat,
                               QStringLiteral("%1 bits, %2 channels, %3 Hz, level %4")
                                   .arg(m_format.bitsPerSample)
                                   .arg(m_format.channels)
                                   .arg(m_format.sampleRate)
                                   .arg(m_level)));
    }
    // Reading and seeking are needed because finish() rewrites the head in place and may read
    // frames back to move them.
    if (!m_device.isOpen() || !m_device.isWritable() || !m_device.isReadable() ||
        m_device.isSequential()) {
        return fail(apeFailure(ApeError::NotWritable,
                               QStringLiteral("the output must be a file open for reading and "
                                              "writing")));
    }
    if (aborted()) {
        return fail(apeFailure(ApeError::Aborted));
    }

    m_frameEncoder =
        std::make_unique<FrameEncoder>(m_level, m_format.bitsPerSample, m_format.channels);
    m_frame.resize(static_cast<std::size_t>(m_blocksPerFrame) *
                   static_cast<std::size_t>(m_format.channels));
    if (m_expectedBlocks > 0) {
        // Rounds up: 10,001 expected blocks at 1,000 per frame reserve 11 entries, and the cap
        // keeps a large estimate from reserving a huge head. With no estimate nothing is reserved,
        // and finish() moves the frames to make room.
        const std::int64_t frames = (m_expectedBlocks + m_blocksPerFrame - 1) / m_blocksPerFrame;
        m_reservedFrames = static_cast<std::uint32_t>(std::min<std::int64_t>(frames, 1 << 20));
    }
    // Positions are kept relative to where the device stood at start(), so the file need not begin
    // at offset 0.
    m_origin = m_device.pos();
    m_state = State::Open;
    // The head is written for real at the end; zeros keep its place.
    const QByteArray placeholder(static_cast<qsizetype>(headSize(m_reservedFrames)), '\0');
    return writeBytes(placeholder.constData(), placeholder.size());
}

ApeResult ApeEncoder::writeBytes(const char* data, std::int64_t size) {
    while (size > 0) {
        // QIODevice::write may store only part of the data, so the loop continues from where it
        // stopped; 0 or -1 is a failure.
        const qint64 written = m_device.write(data, size);
        if (written <= 0) {
            return fail(apeFailure(ApeError::WriteFailed, m_device.errorString()));
        }
        data += written;
        size -= written;
    }
    return ApeResult::success();
}

ApeResult ApeEncoder::flushFrame() {
    if (aborted()) {
        return fail(apeFailure(ApeError::Aborted));
    }
    // m_coded holds the stream bytes not yet stored: fewer than four left
    // over from the last frame, then this frame.
    const std::size_t carried = m_coded.size();
    // The frame's bytes are appended after the carried ones; a false return means the prediction
    // left the 32-bit range.
    if (!m_frameEncoder->encode(m_frame.data(), static_cast<int>(m_frameBlocks), m_coded)) {
        return fail(apeFailure(ApeError::BadSamples,
                               QStringLiteral("the signal cannot be predicted within 32 bits")));
    }
    // The frame begins after what is already stored and the carried bytes that precede it: 4000
    // stored and 2 carried put it at 4002.
    const std::uint64_t frameStart = m_dataBytes + carried;
    const std::uint64_t streamEnd = m_dataBytes + m_coded.size() + 3;
    // The check counts the head with this frame's seek entry, so a frame that would push the file
    // past kMaxFileBytes is refused before it is recorded.
    if (streamEnd + headSize(static_cast<std::uint32_t>(m_frameOffsets.size()) + 1) >
        kMaxFileBytes) {
        return fail(apeFailure(ApeError::TooLarge));
    }
    m_frameOffsets.push_back(static_cast<std::uint32_t>(frameStart));
    // Overwritten at each flush, so after finish() it holds the block count of the final, possibly
    // shorter, frame.
    m_lastFrameBlocks = static_cast<std::uint32_t>(m_frameBlocks);
    m_frameBlocks = 0;
    // Stores only whole words, keeping up to three bytes in m_coded for the next frame.
    ApeResult stored = storeWords(false);
    if (stored && m_frameObserver) {
        m_frameObserver(static_cast<std::uint32_t>(m_frameOffsets.size()));
    }
    return stored;
}

ApeResult ApeEncoder::storeWords(bool padLastWord) {
    if (padLastWord) {
        // Decoders read whole words and one byte past the last frame at
        // least; a full word of zeros when the stream ends on a word.
        const std::size_t pad = 4 - m_coded.size() % 4;
        m_coded.insert(m_coded.end(), pad, 0);
    }
    // Rounds down to a whole word: 11 bytes store 8 and leave 3.
    const std::size_t whole = m_coded.size() / 4 * 4;
    // Stored as little-endian words of the big-endian stream.
    for (std::size_t i = 0; i < whole; i += 4) {
        // Reverses each word in place, so stream bytes A B C D are stored as D C B A.
        std::swap(m_coded[i], m_coded[i + 3]);
        std::swap(m_coded[i + 1], m_coded[i + 2]);
    }
    const auto* bytes = reinterpret_cast<const char*>(m_coded.data());
    // The checksum takes the bytes as stored, in file order.
    m_md5.addData(QByteArrayView(bytes, static_cast<qsizetype>(whole)));
    m_dataBytes += whole;
    ApeResult result = writeBytes(bytes, static_cast<std::int64_t>(whole));
    m_coded.erase(m_coded.begin(), m_coded.begin() + static_cast<std::ptrdiff_t>(whole));
    return result;
}

ApeResult ApeEncoder::write(const std::int32_t* interleaved, std::int64_t blocks) {
    if (m_state != State::Open) {
        // A call outside Open does not touch the state, so it reports Aborted if a stop was asked
        // and NotOpen otherwise.
        return apeFailure(aborted() ? ApeError::Aborted : ApeError::NotOpen);
    }
    if (aborted()) {
        return fail(apeFailure(ApeError::Aborted));
    }
    if (blocks < 0) {
        return fail(apeFailure(ApeError::BadSamples, QStringLiteral("negative length")));
    }
    const int channels = m_format.channels;
    // Valid range of the sample width: 16 bits allow -32768 to 32767, and 8 bits allow -128 to
    // 127.
    const std::int32_t high = (1 << (m_format.bitsPerSample - 1)) - 1;
    const std::int32_t low = -high - 1;
    // The total block count must fit in 32 bits; this is checked before anything is copied.
    if (static_cast<std::uint64_t>(m_totalBlocks) + static_cast<std::uint64_t>(blocks) >
        std::numeric_limits<std::uint32_t>::max()) {
        return fail(apeFailure(ApeError::TooLarge));
    }
    while (blocks > 0) {
        // take stops at the end of the current frame: with 1000 blocks per frame, 900 held and 250
        // given, 100 fill the frame, it is flushed, then 150 start the next.
        const std::int64_t take = std::min<std::int64_t>(blocks, m_blocksPerFrame - m_frameBlocks);
        const std::size_t count = static_cast<std::size_t>(take * channels);
        std::int32_t* dest = m_frame.data() + m_frameBlocks * channels;
        bool inRange = true;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t v = interleaved[i];
            // Every sample is copied and checked; one out of range fails the call.
            inRange &= v >= low && v <= high;
            dest[i] = v;
        }
        if (!inRange) {
            return fail(apeFailure(
                ApeError::BadSamples,
                QStringLiteral("a sample does not fit in %1 bits").arg(m_format.bitsPerSample)));
        }
        interleaved += count;
        blocks -= take;
        m_frameBlocks += take;
        m_totalBlocks += take;
        // A part-filled frame waits for more input or for finish().
        if (m_frameBlocks == m_blocksPerFrame) {
            if (ApeResult r = flushFrame(); !r) {
                return r;
            }
        }
    }
    return ApeResult::success();
}

ApeResult ApeEncoder::writePcm(const char* data, std::int64_t bytes) {
    if (m_state != State::Open) {
        return apeFailure(aborted() ? ApeError::Aborted : ApeError::NotOpen);
    }
    if (bytes < 0) {
        return fail(apeFailure(ApeError::BadSamples, QStringLiteral("negative length")));
    }
    const int width = m_format.bitsPerSample / 8;
    // Bytes per block: 16-bit stereo gives 4.
    const int blockBytes = width * m_format.channels;
    constexpr std::int64_t kChunkBlocks = 4096;
    // Room for 4096 blocks of at most two channels, the limit start() enforces before the state
    // can become Open.
    std::int32_t samples[kChunkBlocks * 2];

    // Decodes blocks from p into samples and passes them to write().
    auto convert = [&](const auto* p, std::int64_t blocks) {
        const std::int64_t count = blocks * m_format.channels;
        for (std::int64_t i = 0; i < count; ++i, p += width) {
            if (width == 1) {
                // Unsigned 8-bit is centred on 0: 0 becomes -128, 128 becomes 0 and 255 becomes
                // 127.
                samples[i] = static_cast<std::int32_t>(p[0]) - 128;
            } else if (width == 2) {
                // Little-endian: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give -1 through the
                // 16-bit cast.
                samples[i] = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            } else {
                const std::uint32_t u = static_cast<std::uint32_t>(p[0]) |
                                        static_cast<std::uint32_t>(p[1]) << 8 |
                                        static_cast<std::uint32_t>(p[2]) << 16;
                // Shifting up and then back sign-extends the 24 bits: 0xFFFFFF gives -1 and
                // 0x7FFFFF gives 8388607.
                samples[i] = static_cast<std::int32_t>(u << 8) >> 8;
            }
        }
        return write(samples, blocks);
    };

    // A block split over calls is completed first: for 4-byte blocks with 3 bytes held, one byte
    // is taken.
    if (!m_partial.isEmpty()) {
        const std::int64_t need = std::min<std::int64_t>(blockBytes - m_partial.size(), bytes);
        m_partial.append(data, static_cast<qsizetype>(need));
        data += need;
        bytes -= need;
        if (m_partial.size() < blockBytes) {
            return ApeResult::success();
        }
        // m_partial is emptied before converting, so it is clear even if the conversion fails.
        const QByteArray block = std::exchange(m_partial, QByteArray());
        if (ApeResult r = convert(reinterpret_cast<const std::uint8_t*>(block.constData()), 1);
            !r) {
            return r;
        }
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(data);
    std::int64_t blocks = bytes / blockBytes;
    while (blocks > 0) {
        const std::int64_t take = std::min(blocks, kChunkBlocks);
        if (ApeResult r = convert(p, take); !r) {
            return r;
        }
        p += take * blockBytes;
        blocks -= take;
    }
    // Leftover bytes wait for the next call: 10 bytes of 4-byte blocks convert 2 blocks and keep 2
    // bytes.
    const std::int64_t rest = bytes % blockBytes;
    m_partial.append(reinterpret_cast<const char*>(p), static_cast<qsizetype>(rest));
    return ApeResult::success();
}

ApeResult ApeEncoder::relocateFrames(std::int64_t from, std::int64_t to, std::int64_t size) {
    QByteArray chunk;
    std::int64_t done = 0;
    while (done < size) {
        if (aborted()) {
            return fail(apeFailure(ApeError::Aborted));
        }
        const std::int64_t n = std::min(kMoveChunk, size - done);
        // Moving up, copy from the end so nothing is overwritten before it is read.
        const std::int64_t offset = to > from ? size - done - n : done;
        chunk.resize(static_cast<qsizetype>(n));
        // A short read counts as a failure.
        if (!m_device.seek(from + offset) || m_device.read(chunk.data(), n) != n) {
            return fail(apeFailure(ApeError::WriteFailed, m_device.errorString()));
        }
        if (!m_device.seek(to + offset)) {
            return fail(apeFailure(ApeError::WriteFailed, m_device.errorString()));
        }
        if (ApeResult r = writeBytes(chunk.constData(), n); !r) {
            return r;
        }
        done += n;
    }
    return ApeResult::success();
}

QByteArray ApeEncoder::headBytes(const QByteArray& md5) const {
    const auto frames = static_cast<std::uint32_t>(m_frameOffsets.size());
    QByteArray head;
    head.append("MAC ", 4);
    putLE16(head, format::kFileVersion);
    putLE16(head, 0);
    putLE32(head, format::kDescriptorBytes);
    putLE32(head, format::kHeaderBytes);
    putLE32(head, 4 * frames);
    putLE32(head, 0); // WAV header bytes
    // The stream length is split into low and high 32-bit halves; it includes the padding finish()
    // stores before the head is built.
    putLE32(head, static_cast<std::uint32_t>(m_dataBytes));
    putLE32(head, static_cast<std::uint32_t>(m_dataBytes >> 32));
    putLE32(head, 0); // WAV tail bytes
    head.append(md5);
    return head;
}

ApeResult ApeEncoder::finish(const ApeTags& tags) {
    if (m_state != State::Open) {
        return apeFailure(aborted() ? ApeError::Aborted : ApeError::NotOpen);
    }
    if (aborted()) {
        return fail(apeFailure(ApeError::Aborted));
    }
    if (m_frameBlocks > 0) {
        if (ApeResult r = flushFrame(); !r) {
            return r;
        }
    }
    if (m_frameOffsets.empty()) {
        return fail(apeFailure(ApeError::NoAudio));
    }
    // Stores the padded final word, leaving m_coded empty and m_dataBytes at the full stream
    // length.
    if (ApeResult r = storeWords(true); !r) {
        return r;
    }
    const auto frames = static_cast<std::uint32_t>(m_frameOffsets.size());
    const std::uint32_t head = headSize(frames);
    const std::uint32_t reservedHead = headSize(m_reservedFrames);
    const auto dataBytes = static_cast<std::int64_t>(m_dataBytes);
    if (head != reservedHead) {
        // Frames sit after the reserved head and must end up after the real one: reserving 10
        // entries but producing 12 moves them 8 bytes up.
        if (ApeResult r = relocateFrames(m_origin + reservedHead, m_origin + head, dataBytes); !r) {
            return r;
        }
    }

    QByteArray header;
    putLE16(header, format::compressionType(m_level));
    putLE16(header, format::kFlagCreateWavHeader);
    putLE32(header, m_blocksPerFrame);
    putLE32(header, m_lastFrameBlocks);
    putLE32(header, frames);
    putLE16(header, static_cast<std::uint16_t>(m_format.bitsPerSample));
    putLE16(header, static_cast<std::uint16_t>(m_format.channels));
    putLE32(header, static_cast<std::uint32_t>(m_format.sampleRate));
    QByteArray seekTable;
    for (const std::uint32_t offset : m_frameOffsets) {
        // Seek entries are offsets from the file's start: with a 200-byte head, the first frame is
        // at 200.
        putLE32(seekTable, head + offset);
    }
    // The checksum covers the frames, then the header and the seek table.
    m_md5.addData(header);
    m_md5.addData(seekTable);
    // The final head is the descriptor with the checksum, then the header and the seek table,
    // written together at the origin.
    const QByteArray all = headBytes(m_md5.result()) + header + seekTable;

    const QByteArray tag = buildApeTag(tags);
    // The tag goes directly after the last frame.
    const std::int64_t end = m_origin + head + dataBytes;
    if (!m_device.seek(m_origin)) {
        return fail(apeFailure(ApeError::WriteFailed, m_device.errorString()));
    }
    if (ApeResult r = writeBytes(all.constData(), all.size()); !r) {
        return r;
    }
    if (!m_device.seek(end)) {
        return fail(apeFailure(ApeError::WriteFailed, m_device.errorString()));
    }
    if (ApeResult r = writeBytes(tag.constData(), tag.size()); !r) {
        return r;
    }
    // Frames moved down leave their old tail behind the new end.
    const std::int64_t fileEnd = end + tag.size();
    // Only a shrunken head leaves old bytes to cut. A file is flushed before resizing so its
    // buffered data is written first, a QBuffer is cut in memory, and other devices are not
    // truncated.
    if (head < reservedHead) {
        if (auto* file = qobject_cast<QFileDevice*>(&m_device)) {
            if (!file->flush() || !file->resize(fileEnd)) {
                return fail(apeFailure(ApeError::WriteFailed, file->errorString()));
            }
        } else if (auto* buffer = qobject_cast<QBuffer*>(&m_device)) {
            buffer->buffer().truncate(static_cast<qsizetype>(fileEnd));
        }
        // Leaves the device positioned at the file's end, as the interface promises.
        m_device.seek(fileEnd);
    }
    // From here on, write(), writePcm() and finish() are refused.
    m_state = State::Done;
    return ApeResult::success();
}

void ApeEncoder::abort() {
    // Only sets the flag; the state changes when a running or later call sees it and fails.
    m_abort.store(true);
}

} // namespace vantrel::ape
