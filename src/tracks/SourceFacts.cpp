/*
 * Reads a file's disc-check facts from its first bytes. A leading ID3v2 header sets where audio
 * begins, and a tag within the size limit also gives the largest APIC picture. Unless the head
 * carries another container's signature, the bytes after the tag are scanned for two consecutive
 * layer III frames; a hit fills mp3, rate and VBR and returns at once. Otherwise the decoder's
 * probe decides.
 */
#include "tracks/SourceFacts.h"

#include "engines/common/AudioDecoder.h"
#include "engines/common/Mp3FrameScanner.h"
#include "engines/common/PictureSize.h"
#include "id3/Id3v2Reader.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace vantrel::tracks {

namespace {

// An ID3v2 tag larger than this is not read for its picture.
constexpr qint64 kLargestTagRead = 64 * 1024 * 1024;
// The audio bytes read after the tag for the frame scan; an MP3 whose first two frames do not both
// fit in it falls through to the decoder probe.
constexpr qint64 kAudioWindow = 64 * 1024;
// Frames compared for differing bit rates when no VBR header says.
constexpr int kFramesCompared = 40;

// The picture bytes of an APIC frame's content.
QByteArray pictureData(const QByteArray& content) {
    // Anything shorter than an encoding byte, an empty MIME type's zero, the picture type and a
    // description terminator holds no picture.
    if (content.size() < 4) {
        return {};
    }
    const char encoding = content[0];
    qsizetype at = content.indexOf('\0', 1); // end of the MIME type
    if (at < 0) {
        return {};
    }
    // For content 00, "image/jpeg", 00, 03, 00, ... the MIME type's zero is at 11, so the
    // description starts at 13; its zero there puts the picture at 14.
    at += 2; // past the zero and the picture type
    // Encodings 1 and 2 are UTF-16, whose description ends with two zero bytes checked in pairs;
    // the others end at a single zero.
    const bool wide = encoding == 1 || encoding == 2;
    while (at < content.size()) {
        if (!wide && content[at] == '\0') {
            return content.mid(at + 1);
        }
        if (wide && at + 1 < content.size() && content[at] == '\0' && content[at + 1] == '\0') {
            return content.mid(at + 2);
        }
        at += wide ? 2 : 1;
    }
    return {};
}

void readCover(const id3::TagLocation& tag, const QByteArray& body, SourceFacts* facts) {
    for (const id3::RawFrame& frame : id3::parseFrames(tag, body)) {
        if (frame.id != "APIC") {
            continue;
        }
        const QByteArray picture = pictureData(frame.content);
        // Only a strictly larger picture replaces the one kept, so the first of equal sizes wins.
        if (picture.size() > facts->coverBytes) {
            facts->coverBytes = picture.size();
            const engines::PictureSize size = engines::pictureSize(picture);
            facts->coverWidth = size.width;
            facts->coverHeight = size.height;
        }
    }
}

// A head that starts with any listed signature skips the frame scan, leaving the file to the
// decoder probe.
bool otherContainer(const QByteArray& head) {
    static const char* const kSignatures[] = {"RIFF", "OggS", "fLaC", "MAC ", "\x30\x26\xB2\x75"};
    return std::any_of(std::begin(kSignatures), std::end(kSignatures),
                       [&head](const char* signature) { return head.startsWith(signature); });
}

// Reads the MPEG audio at `audio`: true when two layer III frames follow
// each other there.
bool readMp3Audio(const QByteArray& audio, SourceFacts* facts) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(audio.constData());
    const qsizetype size = audio.size();
    // Slides one byte at a time until a header parses as layer III and the header frameBytes
    // further on is layer III at the same sample rate.
    for (qsizetype start = 0; start + 4 <= size; ++start) {
        const auto first = engines::parseMpegFrameHeader(bytes + start);
        if (!first || first->layer != 3 || start + first->frameBytes + 4 > size) {
            continue;
        }
        const auto second = engines::parseMpegFrameHeader(bytes + start + first->frameBytes);
        if (!second || second->layer != 3 || second->sampleRate != first->sampleRate) {
            continue;
        }
        facts->mp3 = true;
        facts->sampleRate = first->sampleRate;
        // A Xing or Info header sits after the side information of the first
        // frame, VBRI 32 bytes after its header.
        const int sideInfo = first->version == 1 ? (first->channels == 1 ? 17 : 32)
                                                 : (first->channels == 1 ? 9 : 17);
        // Side information is 17 or 32 bytes for MPEG-1 mono or stereo, 9 or 17 for the other
        // versions; MPEG-1 stereo thus puts the tag at start + 36.
        const qsizetype tagAt = start + 4 + sideInfo;
        if (tagAt + 4 <= size) {
            if (std::memcmp(bytes + tagAt, "Xing", 4) == 0) {
                facts->variableBitrate = true;
                return true;
            }
            // Info marks a constant bit rate encoding, so variableBitrate stays false.
            if (std::memcmp(bytes + tagAt, "Info", 4) == 0) {
                return true;
            }
        }
        if (start + 36 + 4 <= size && std::memcmp(bytes + start + 36, "VBRI", 4) == 0) {
            facts->variableBitrate = true;
            return true;
        }
        qsizetype at = start;
        // Up to 40 frames from the first are walked; the first differing bit rate sets VBR, and a
        // header that does not parse ends the walk without it.
        for (int frame = 0; frame < kFramesCompared && at + 4 <= size; ++frame) {
            const auto header = engines::parseMpegFrameHeader(bytes + at);
            if (!header) {
                break;
            }
            if (header->bitrateKbps != first->bitrateKbps) {
                facts->variableBitrate = true;
                break;
            }
            at += header->frameBytes;
        }
        return true;
    }
    return false;
}

} // namespace

SourceFacts readSourceFacts(const QString& path) {
    SourceFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return facts;
    }
    const QByteArray head = file.read(10);
    qint64 audioStart = 0;
    if (const std::optional<id3::TagLocation> tag = id3::tagHeaderAt(head)) {
        audioStart = tag->totalSize();
        // A tag over the limit still moves audioStart past it; only its cover is left unread. The
        // file stands at byte 10 here, so this read takes the tag's body.
        if (tag->size <= kLargestTagRead) {
            readCover(*tag, file.read(tag->size), &facts);
        }
    }
    QByteArray audio;
    if (!otherContainer(head) && file.seek(audioStart)) {
        audio = file.read(kAudioWindow);
        if (readMp3Audio(audio, &facts)) {
            facts.readable = true;
            return facts;
        }
    }
    // Reached for another container, a failed seek or no frame pair; freeFormat is set only on
    // this path, from the scanned bytes, which are empty when the scan was skipped.
    file.close();
    const engines::AudioFileInfo info = engines::AudioDecoder::probe(path);
    facts.readable = info.valid;
    facts.sampleRate = info.sampleRate;
    facts.mp3 = info.codecName == QLatin1String("mp3");
    facts.freeFormat =
        facts.mp3 && engines::startsFreeFormat(reinterpret_cast<const std::uint8_t*>(audio.data()),
                                               std::size_t(audio.size()));
    return facts;
}

} // namespace vantrel::tracks
