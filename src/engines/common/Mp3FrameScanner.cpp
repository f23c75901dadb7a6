#include "engines/common/Mp3FrameScanner.h"

#include <QFile>

#include <cstring>

namespace vantrel::engines {

namespace {

constexpr int kBitrates[2][3][16] = {
    // MPEG-1: layers I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    // MPEG-2 and 2.5: layers I, II, III
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kSampleRates[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Bytes of an ID3v2 tag at the start of data, 0 when there is none.
std::size_t id3v2Size(const std::uint8_t* data, std::size_t size) {
    if (size < 10 || std::memcmp(data, "ID3", 3) != 0) {
        return 0;
    }
    for (int i = 6; i < 10; ++i) {
        if (data[i] & 0x80) {
            return 0;
        }
    }
    const std::size_t body = (std::size_t(data[6]) << 21) | (std::size_t(data[7]) << 14) |
                             (std::size_t(data[8]) << 7) | std::size_t(data[9]);
    const bool footer = (data[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

bool sameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// A frame is trusted when the one after it (or the end of data) confirms it.
bool confirmed(const std::uint8_t* data, std::size_t size, std::size_t offset,
               const MpegFrameHeader& header) {
    const std::size_t next = offset + std::size_t(header.frameBytes);
    if (next + 4 > size) {
        return next <= size;
    }
    const auto following = parseMpegFrameHeader(data + next);
    return following && sameStream(header, *following);
}

bool tagAt(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    const std::size_t left = size - offset;
    return (left >= 3 && std::memcmp(data + offset, "TAG", 3) == 0) ||
           (left >= 8 && std::memcmp(data + offset, "APETAGEX", 8) == 0) ||
           (left >= 6 && std::memcmp(data + offset, "LYRICS", 6) == 0);
}

} // namespace

std::optional<MpegFrameHeader> parseMpegFrameHeader(const std::uint8_t* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    MpegFrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int table = h.version == 1 ? 0 : 1;
    h.bitrateKbps = kBitrates[table][h.layer - 1][bitrateIndex];
    h.sampleRate = kSampleRates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][rateIndex];
    h.channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
    const int padding = (b[2] >> 1) & 1;
    const int bitrate = h.bitrateKbps * 1000;
    if (h.layer == 1) {
        h.samplesPerFrame = 384;
        h.frameBytes = (12 * bitrate / h.sampleRate + padding) * 4;
    } else if (h.layer == 2 || h.version == 1) {
        h.samplesPerFrame = 1152;
        h.frameBytes = 144 * bitrate / h.sampleRate + padding;
    } else {
        h.samplesPerFrame = 576;
        h.frameBytes = 72 * bitrate / h.sampleRate + padding;
    }
    return h;
}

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
        const bool fits = header && (!stream || sameStream(*stream, *header));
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
                if (candidate && (!stream || sameStream(*stream, *candidate)) &&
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
