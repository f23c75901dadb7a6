/*
 * Decides whether a file holds MPEG audio, and of which layer, before a tag is written or a track
 * is chosen for decoding. findMpegAudio first finds any ID3v2 tag and any trailing ID3v1 block. It
 * refuses a file whose first bytes, or the bytes right after the tag, carry another container's
 * signature. It then scans up to 256 KiB for a frame header, confirmed either by a matching second
 * header or by ending exactly where the audio ends. The other functions read its MpegAudioFinding:
 * notMpegAudio and requireMpegAudio on an open file, and notPlainMp3 and holdsOtherAudioThanMp3 on
 * a path, where a read error becomes a reason or false.
 */
#include "id3/MpegAudioCheck.h"

#include "id3/Id3Error.h"
#include "id3/Id3v2Reader.h"
#include "id3/MpegFrameHeader.h"
#include "id3/TagFile.h"

#include <optional>

namespace vantrel::id3 {

namespace {

// How far past the tag the first frame may lie: encoders put no more than a
// few kilobytes of junk there, and a longer search only finds chance bytes.
constexpr qint64 kSearchLength = 256 * 1024;
// Size of the ID3v1 block that may end the file.
constexpr qint64 kId3v1Size = 128;

// Pairs a signature with the reason text reported for it; containerAt returns pointers into static
// tables, so they stay valid for the whole run.
struct Signature {
    QByteArray bytes;
    const char* what;
};

// Looks for a signature at offset `at` of `data`. mid returns a shorter array when data runs out,
// so a truncated read never matches.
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
    // tagStart and tagEnd stay -1 when findTag finds nothing; tagEnd is where the room the tag
    // claims ends in this file.
    if (const std::optional<TagLocation> tag = findTag(file)) {
        tagStart = tag->offset;
        tagEnd = tag->offset + tag->roomIn(fileSize);
        // Only a tag at the very start moves the search start. A tag behind junk is stepped over
        // inside the scan loop.
        if (tagStart == 0) {
            start = tagEnd;
        }
    }
    // Audio ends before an ID3v1 block.
    qint64 audioEnd = fileSize;
    // The block is taken off only when more than 128 bytes lie past start, so it never overlaps a
    // leading tag.
    if (fileSize - start > kId3v1Size && file.readAt(fileSize - kId3v1Size, 3) == "TAG") {
        audioEnd = fileSize - kId3v1Size;
    }
    // Other containers start at the first byte of the file, or right after
    // an ID3v2 tag that a tagger put in front of them. Junk bytes elsewhere
    // may hold anything.
    for (const qint64 at : {qint64(0), tagEnd}) {
        // `at` is -1 without a tag, so then only byte 0 is checked.
        if (at >= 0) {
            if (const Signature* signature = containerAt(file.readAt(at, 8), 0)) {
                // A signature means a known other format: otherFormat is set and layer stays 0.
                return {QString::fromLatin1(signature->what), 0, true};
            }
        }
    }
    // The window is at most kSearchLength bytes and never reaches into an ID3v1 block.
    const QByteArray data = file.readAt(start, qMin(kSearchLength, audioEnd - start));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    for (qsizetype at = 0; at < data.size(); ++at) {
        // Setting `at` one short of the room's end lets ++at land on its first byte. Example:
        // start 0, tag at 1000, tagEnd 5000 gives at = 4999, so the next try is at 5000.
        if (start + at == tagStart && tagEnd > tagStart) {
            // A tag behind junk: its frames are no audio.
            at = tagEnd - start - 1;
            continue;
        }
        // A header needs four bytes.
        if (at + 4 > data.size()) {
            continue;
        }
        const std::optional<MpegFrameHeader> first = parseMpegFrameHeader(bytes + at);
        if (!first) {
            continue;
        }
        // `next` is relative to data, like `at`; start + next is its file offset.
        const qint64 next = at + first->frameBytes;
        // A lone frame ending exactly at the audio end is accepted, which covers a file of a
        // single frame.
        if (start + next == audioEnd) {
            return {{}, first->layer};
        }
        // The second header must lie inside the window; a frame crossing its end is not confirmed
        // this way.
        if (next + 4 <= data.size()) {
            const std::optional<MpegFrameHeader> second = parseMpegFrameHeader(bytes + next);
            // Chance 0xFF bytes in junk seldom produce two headers of the same stream exactly one
            // frame length apart.
            if (second && sameMpegStream(*first, *second)) {
                return {{}, first->layer};
            }
        }
    }
    // layer 0 and otherFormat false: neither MPEG audio nor a known container.
    return {QStringLiteral("it holds no MPEG audio")};
}

QString notMpegAudio(const TagFile& file) {
    return findMpegAudio(file).notMpeg;
}

namespace {

// Opens the path read-only for the check. A read failure puts its description into whyNot and
// returns nullopt.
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
    // True for a container signature, or for MPEG audio of layer 1 or 2. An unreadable file or
    // bytes without audio give false.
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
    // Here notMpeg is empty, so layer is 1, 2 or 3; anything not 3 is 1 or 2, hence the I/II
    // choice.
    if (found->layer != 3) {
        return QStringLiteral("it holds MPEG Layer %1 audio, not MP3")
            .arg(found->layer == 1 ? QStringLiteral("I") : QStringLiteral("II"));
    }
    return {};
}

// Throws before any byte is written, so a refused file is left as it was.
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
