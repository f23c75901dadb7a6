#include "id3/MpegAudioCheck.h"

#include "id3/Id3Error.h"
#include "id3/Id3v2Reader.h"
#include "id3/TagFile.h"

#include <array>
#include <optional>

namespace vantrel::id3 {

namespace {

// How far past the tag the first frame may lie: encoders put no more than a
// few kilobytes of junk there, and a longer search only finds chance bytes.
constexpr qint64 kSearchLength = 256 * 1024;
constexpr qint64 kId3v1Size = 128;

struct FrameHeader {
    int version = 0; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5 (the header's own bits)
    int layer = 0;   // 1, 2 or 3
    int sampleRateIndex = 0;
    qint64 length = 0;
};

std::optional<FrameHeader> parseHeader(const unsigned char* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const int version = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    const int layer = 4 - layerBits;
    static constexpr std::array<std::array<int, 15>, 5> kBitrates = {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 II, III
    }};
    static constexpr std::array<int, 3> kRates = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const qint64 bitrate = qint64(kBitrates[table][bitrateIndex]) * 1000;
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    const int padding = (b[2] >> 1) & 1;
    qint64 length = 0;
    if (layer == 1) {
        length = (12 * bitrate / rate + padding) * 4;
    } else if (layer == 3 && !mpeg1) {
        length = 72 * bitrate / rate + padding;
    } else {
        length = 144 * bitrate / rate + padding;
    }
    return FrameHeader{version, layer, rateIndex, length};
}

struct Signature {
    QByteArray bytes;
    const char* what;
};

const Signature* containerAt(const QByteArray& data, qsizetype at) {
    // MP4 (and its QuickTime kin) names its first box at byte 4.
    static const Signature kMp4 = {QByteArrayLiteral("ftyp"), "it is an MP4 file"};
    if (data.mid(at + 4, kMp4.bytes.size()) == kMp4.bytes) {
        return &kMp4;
    }
    static const Signature kSignatures[] = {
        {QByteArray("\x1A\x45\xDF\xA3", 4), "it is a Matroska (MKV, WebM) file"},
        {QByteArrayLiteral("RIFF"), "it is a WAV (RIFF) file"},
        {QByteArrayLiteral("OggS"), "it is an OGG file"},
        {QByteArrayLiteral("fLaC"), "it is a FLAC file"},
        {QByteArrayLiteral("MAC "), "it is an APE file"},
        {QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8), "it is a WMA (ASF) file"},
    };
    for (const Signature& signature : kSignatures) {
        if (data.mid(at, signature.bytes.size()) == signature.bytes) {
            return &signature;
        }
    }
    return nullptr;
}

} // namespace

MpegAudioFinding findMpegAudio(const TagFile& file) {
    const qint64 fileSize = file.size();
    if (fileSize == 0) {
        return {QStringLiteral("it is empty")};
    }
    qint64 start = 0;
    qint64 tagStart = -1;
    qint64 tagEnd = -1;
    if (const std::optional<TagLocation> tag = findTag(file)) {
        tagStart = tag->offset;
        tagEnd = tag->offset + tag->roomIn(fileSize);
        if (tagStart == 0) {
            start = tagEnd;
        }
    }
    // Audio ends before an ID3v1 block.
    qint64 audioEnd = fileSize;
    if (fileSize - start > kId3v1Size && file.readAt(fileSize - kId3v1Size, 3) == "TAG") {
        audioEnd = fileSize - kId3v1Size;
    }
    // Other containers start at the first byte of the file, or right after
    // an ID3v2 tag that a tagger put in front of them. Junk bytes elsewhere
    // may hold anything.
    for (const qint64 at : {qint64(0), tagEnd}) {
        if (at >= 0) {
            if (const Signature* signature = containerAt(file.readAt(at, 8), 0)) {
                return {QString::fromLatin1(signature->what), 0, true};
            }
        }
    }
    const QByteArray data = file.readAt(start, qMin(kSearchLength, audioEnd - start));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    for (qsizetype at = 0; at < data.size(); ++at) {
        if (start + at == tagStart && tagEnd > tagStart) {
            // A tag behind junk: its frames are no audio.
            at = tagEnd - start - 1;
            continue;
        }
        if (at + 4 > data.size()) {
            continue;
        }
        const std::optional<FrameHeader> first = parseHeader(bytes + at);
        if (!first) {
            continue;
        }
        const qint64 next = at + first->length;
        if (start + next == audioEnd) {
            return {{}, first->layer};
        }
        if (next + 4 <= data.size()) {
            const std::optional<FrameHeader> second = parseHeader(bytes + next);
            if (second && second->version == first->version && second->layer == first->layer &&
                second->sampleRateIndex == first->sampleRateIndex) {
                return {{}, first->layer};
            }
        }
    }
    return {QStringLiteral("it holds no MPEG audio")};
}

QString notMpegAudio(const TagFile& file) {
    return findMpegAudio(file).notMpeg;
}

namespace {

std::optional<MpegAudioFinding> findMpegAudio(const QString& path, QString* whyNot) {
    try {
        const TagFile file(path, TagFile::Mode::ReadOnly, "MpegAudioCheck");
        return findMpegAudio(file);
    } catch (const Id3Error& error) {
        *whyNot = QStringLiteral("cannot be read: ") + error.description();
        return std::nullopt;
    }
}

} // namespace

bool holdsOtherAudioThanMp3(const QString& path) {
    QString unreadable;
    const std::optional<MpegAudioFinding> found = findMpegAudio(path, &unreadable);
    return found && (found->otherFormat || (found->notMpeg.isEmpty() && found->layer != 3));
}

QString notPlainMp3(const QString& path) {
    QString unreadable;
    const std::optional<MpegAudioFinding> found = findMpegAudio(path, &unreadable);
    if (!found) {
        return unreadable;
    }
    if (!found->notMpeg.isEmpty()) {
        return found->notMpeg;
    }
    if (found->layer != 3) {
        return QStringLiteral("it holds MPEG Layer %1 audio, not MP3")
            .arg(found->layer == 1 ? QStringLiteral("I") : QStringLiteral("II"));
    }
    return {};
}

void requireMpegAudio(const TagFile& file) {
    const QString what = notMpegAudio(file);
    if (!what.isEmpty()) {
        throw Id3Error(kErrorNotValidMp3,
                       file.path() + QStringLiteral(" is not a valid MP3 file: ") + what +
                           QStringLiteral(". Nothing was written."),
                       errorSource(file.className()));
    }
}

} // namespace vantrel::id3
