#include "engines/common/Mp3FrameScanner.h"

#include "id3/Id3v2Reader.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace vantrel::engines {

namespace {

// Bytes of an ID3v2 tag at the start of data, 0 when there is none.
std::size_t id3v2Size(const std::uint8_t* data, std::size_t size) {
    const auto head =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                static_cast<qsizetype>(std::min<std::size_t>(size, 10)));
    const std::optional<id3::TagLocation> tag = id3::tagHeaderAt(head);
    return tag ? static_cast<std::size_t>(tag->totalSize()) : 0;
}

// A frame is trusted when the one after it (or the end of data) confirms it.
bool confirmed(const std::uint8_t* data, std::size_t size, std::size_t offset,
               const MpegFrameHeader& header) {
    const std::size_t next = offset + std::size_t(header.frameBytes);
    if (next + 4 > size) {
        return next <= size;
    }
    const auto following = parseMpegFrameHeader(data + next);
    return following && id3::sameMpegStream(header, *following);
}

bool tagAt(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    const std::size_t left = size - offset;
    return (left >= 3 && std::memcmp(data + offset, "TAG", 3) == 0) ||
           (left >= 8 && std::memcmp(data + offset, "APETAGEX", 8) == 0) ||
           (left >= 6 && std::memcmp(data + offset, "LYRICS", 6) == 0);
}

} // namespace

Mp3ScanResult scanMp3Frames(const std::uint8_t* data, std::size_t size) {
    Mp3ScanResult result;
    std::size_t offset = 0;
    // Some files carry more than one ID3v2 tag in a row.
    for (std::size_t tag = id3v2Size(data, size); tag > 0 && offset + tag <= size;
         tag = id3v2Size(data + offset, size - offset)) {
        offset += tag;
    }
    std::optional<MpegFrameHeader> stream;
    while (offset + 4 <= size) {
        const auto header = parseMpegFrameHeader(data + offset);
        const bool fits = header && (!stream || id3::sameMpegStream(*stream, *header));
        if (fits && (stream || confirmed(data, size, offset, *header))) {
            if (offset + std::size_t(header->frameBytes) > size) {
                break; // a cut-off last frame does not play
            }
            stream = header;
            result.frames += 1;
            result.samples += header->samplesPerFrame;
            offset += std::size_t(header->frameBytes);
            continue;
        }
        if (stream && tagAt(data, size, offset)) {
            break;
        }
        // Lost sync (junk between frames or before the first one): look for
        // the next header the frame after it confirms.
        ++offset;
        while (offset + 4 <= size) {
            if (data[offset] == 0xFF && (data[offset + 1] & 0xE0) == 0xE0) {
                const auto candidate = parseMpegFrameHeader(data + offset);
                if (candidate && (!stream || id3::sameMpegStream(*stream, *candidate)) &&
                    confirmed(data, size, offset, *candidate)) {
                    break;
                }
            }
            ++offset;
        }
    }
    if (stream) {
        result.found = true;
        result.sampleRate = stream->sampleRate;
    }
    return result;
}

bool startsFreeFormat(const std::uint8_t* data, std::size_t size) {
    std::size_t at = id3v2Size(data, size);
    // The largest free-format frame: 640 kbit/s at 8 kHz, MPEG-2.5 layer III.
    constexpr std::size_t kLongestFrame = 72 * 640'000 / 8000 + 1;
    for (; at + 4 <= size; ++at) {
        if (parseMpegFrameHeader(data + at)) {
            return false;
        }
        if (!id3::isFreeFormatHeader(data + at)) {
            continue;
        }
        // Layer III, and the next frame's header the same in all but padding.
        if (((data[at + 1] >> 1) & 3) != 1) {
            return false;
        }
        const std::size_t last = std::min(size - 4, at + kLongestFrame);
        for (std::size_t next = at + 4; next <= last; ++next) {
            if (data[next] == data[at] && data[next + 1] == data[at + 1] &&
                (data[next + 2] & 0xFC) == (data[at + 2] & 0xFC)) {
                return true;
            }
        }
        return false;
    }
    return false;
}

bool isFreeFormatMp3File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The tag first: the audio after a tag of any size is what counts.
    const std::optional<id3::TagLocation> tag = id3::tagHeaderAt(file.read(10));
    if (!file.seek(tag ? tag->totalSize() : 0)) {
        return false;
    }
    const QByteArray window = file.read(64 * 1024);
    return startsFreeFormat(reinterpret_cast<const std::uint8_t*>(window.constData()),
                            std::size_t(window.size()));
}

Mp3ScanResult scanMp3File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) {
        return {};
    }
    const qint64 size = file.size();
    if (const uchar* mapped = file.map(0, size)) {
        return scanMp3Frames(mapped, std::size_t(size));
    }
    const QByteArray bytes = file.readAll();
    return scanMp3Frames(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         std::size_t(bytes.size()));
}

} // namespace vantrel::engines
