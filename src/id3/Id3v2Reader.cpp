/*
 * Finds an ID3v2 tag in a file and turns its body into version 2.3 frames. findTag scans the file
 * in windows and accepts an "ID3" only when tagHeaderAt, through plausibleHeader, accepts its
 * 10-byte header. parseFrames then undoes unsynchronisation and skips the extended header. It
 * walks the frames with the header layout of 2.2, 2.3 or 2.4 and decodes each frame's flags. One
 * inflate budget is shared by every compressed frame of the tag, and inflateCapped draws it down
 * as it works.
 */
#include "id3/Id3v2Reader.h"

#include "id3/Id3v2Text.h"
#include "id3/TagFile.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace vantrel::id3 {

namespace {

constexpr qint64 kWindowSize = 4096;
// Stepping 3 bytes short of the window size makes neighbouring windows overlap by 3 bytes. An
// "ID3" that starts in the last two bytes of one window therefore appears whole in the next.
constexpr qint64 kWindowStep = 4093;
constexpr qint64 kHeaderSize = 10;
// A compressed frame may not inflate to more than this, nor all compressed
// frames of one tag together to more than the second: a tag of a few
// megabytes could otherwise ask for gigabytes by repeating one frame.
constexpr qsizetype kMaxInflated = 16 * 1024 * 1024;
constexpr qsizetype kMaxInflatedPerTag = 64 * 1024 * 1024;

// Folds count bytes, most significant first; for example 00 00 01 02 gives 258.
quint32 bigEndian(const char* bytes, int count) {
    quint32 value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | static_cast<quint8>(bytes[i]);
    }
    return value;
}

bool plausibleHeader(const QByteArray& header) {
    if (header.size() < kHeaderSize || !header.startsWith("ID3")) {
        return false;
    }
    // A version or revision byte of FF never counts as a tag.
    if (static_cast<quint8>(header.at(3)) == 0xFF || static_cast<quint8>(header.at(4)) == 0xFF) {
        return false;
    }
    // The four size bytes carry 7 bits each, so a set high bit means these bytes are not a tag
    // header.
    for (int i = 6; i < 10; ++i) {
        if (static_cast<quint8>(header.at(i)) >= 0x80) {
            return false;
        }
    }
    // Flags that the version does not define must be clear.
    static constexpr quint8 kUndefinedFlags[] = {0x3F, 0x1F, 0x0F}; // versions 2, 3, 4
    const auto major = static_cast<quint8>(header.at(3));
    const auto flags = static_cast<quint8>(header.at(5));
    // Majors outside 2..4 pass without a flag check, and the table is indexed only for 2..4. For
    // example, version 3 with flags 0x20 passes, while 0x10 fails (0x10 & 0x1F). Version 4 with
    // its footer flag 0x10 passes (0x10 & 0x0F is 0).
    return major < 2 || major > 4 || (flags & kUndefinedFlags[major - 2]) == 0;
}

// Undoes unsynchronisation: every FF 00 becomes FF.
QByteArray resynchronise(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    // Only a zero right after FF is skipped, so FF 00 00 becomes FF 00, and an FF at the very end
    // is kept.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes.at(i);
        if (static_cast<quint8>(bytes.at(i)) == 0xFF && i + 1 < bytes.size() &&
            bytes.at(i + 1) == '\0') {
            ++i;
        }
    }
    return out;
}

// Inflates within what is left of the tag's budget, and takes what it used
// from it; a frame that does not fit is unreadable, as an encrypted one is.
std::optional<QByteArray> inflateCapped(const QByteArray& compressed, qsizetype& budget) {
    const qsizetype cap = std::min(kMaxInflated, budget);
    // Zero-initialising the stream leaves zalloc, zfree and opaque null, which makes zlib use its
    // default allocators.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return std::nullopt;
    }
    QByteArray out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    // The loop runs until inflate reports the end of the stream or an error, the output passes the
    // cap, or the input is used up while inflate still wants more (truncated data).
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        // The check follows the append, so out can exceed cap by up to one 16 KiB buffer before
        // the loop stops.
        if (out.size() > cap || (result == Z_BUF_ERROR && stream.avail_in == 0)) {
            break;
        }
    }
    inflateEnd(&stream);
    // The work counts, kept or not: frames that fail just past the cap must
    // not each inflate it again.
    budget = std::max<qsizetype>(budget - out.size(), 0);
    // Hitting the cap, truncated input and corrupt data all end here without Z_STREAM_END and give
    // no content.
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

bool validFrameId(const QByteArray& id) {
    for (const char c : id) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Version 2.2 IDs whose frames have the same layout in version 2.3.
QByteArray version3Name(const QByteArray& id) {
    static const char* const kNames[][2] = {
        {"TP1", "TPE1"}, {"TT2", "TIT2"}, {"TAL", "TALB"}, {"COM", "COMM"}, {"TRK", "TRCK"},
        {"TEN", "TENC"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"BUF", "RBUF"}, {"CNT", "PCNT"},
        {"CRA", "AENC"}, {"ETC", "ETCO"}, {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"MCI", "MCDI"},
        {"MLL", "MLLT"}, {"POP", "POPM"}, {"REV", "RVRB"}, {"SLT", "SYLT"}, {"STC", "SYTC"},
        {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
        {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
        {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"},
        {"TOT", "TOAL"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"},
        {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"},
        {"TT1", "TIT1"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"UFI", "UFID"},
        {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"},
        {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
    };
    // Linear search; an unknown ID gives an empty array, which parseFrames takes as a frame to
    // drop.
    for (const auto& pair : kNames) {
        if (id == pair[0]) {
            return pair[1];
        }
    }
    return {};
}

// Version 2.2 "PIC" has a three-letter image format where "APIC" has a MIME type.
std::optional<QByteArray> pictureFromVersion2(const QByteArray& content) {
    // The minimum is the encoding byte, three format letters and the picture type.
    if (content.size() < 5) {
        return std::nullopt;
    }
    // For example "PNG" becomes "image/png" and "JPG" becomes "image/jpeg", while "-->" is kept
    // verbatim as the MIME field.
    const QByteArray format = content.mid(1, 3).toUpper();
    QByteArray mime;
    if (format == "JPG") {
        mime = "image/jpeg";
    } else if (format == "-->") {
        mime = "-->";
    } else {
        mime = "image/" + format.toLower();
    }
    // The encoding byte is kept, the format is replaced by the MIME type and its zero, and the
    // picture type, description and data follow unchanged.
    return content.left(1) + mime + QByteArray(1, '\0') + content.mid(4);
}

// Version 2.3 frame format flags: 0x80 compressed (a 4-byte decompressed size comes first), 0x40
// encrypted, 0x20 grouped (a 1-byte group ID). Both prefixes are skipped before the data is used.
std::optional<QByteArray> decodeVersion3Flags(quint8 format, QByteArray content,
                                              qsizetype& inflateBudget) {
    if (format & 0x40) {
        return std::nullopt; // encrypted: unreadable without the key
    }
    qsizetype skip = 0;
    if (format & 0x80) {
        skip += 4; // decompressed size
    }
    if (format & 0x20) {
        skip += 1; // group
    }
    if (content.size() < skip) {
        return std::nullopt;
    }
    content = content.mid(skip);
    if (format & 0x80) {
        return inflateCapped(content, inflateBudget);
    }
    return content;
}

// Version 2.4 frame format flags: 0x40 grouped, 0x08 compressed, 0x04 encrypted, 0x02
// unsynchronised, 0x01 data length indicator. A version 2.4 tag-level unsynchronisation flag is
// applied here, frame by frame, rather than to the whole body.
std::optional<QByteArray> decodeVersion4Flags(quint8 format, bool tagUnsynchronised,
                                              QByteArray content, qsizetype& inflateBudget) {
    if (format & 0x04) {
        return std::nullopt; // encrypted
    }
    qsizetype skip = 0;
    if (format & 0x40) {
        skip += 1; // group
    }
    if (format & 0x01) {
        skip += 4; // data length indicator
    }
    if (content.size() < skip) {
        return std::nullopt;
    }
    content = content.mid(skip);
    // Resynchronising comes before inflating, because the compressed bytes are what was
    // unsynchronised.
    if ((format & 0x02) || tagUnsynchronised) {
        content = resynchronise(content);
    }
    if (format & 0x08) {
        return inflateCapped(content, inflateBudget);
    }
    return content;
}

} // namespace

// Takes 7 bits per byte and ignores each high bit; for example 00 00 02 01 gives 2 * 128 + 1 =
// 257.
quint32 syncsafe(const char* fourBytes) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 7 | (static_cast<quint8>(fourBytes[i]) & 0x7F);
    }
    return value;
}

// The inverse of syncsafe: 257 gives 00 00 02 01. Only the low 28 bits of value survive.
QByteArray syncsafeBytes(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return bytes;
}

qint64 TagLocation::totalSize() const {
    // For example, size 1000 gives 1010, or 1020 for a version 2.4 tag with the footer flag.
    const bool footer = major == 4 && (flags & 0x10);
    return kHeaderSize + qint64(size) + (footer ? kHeaderSize : 0);
}

qint64 TagLocation::roomIn(qint64 fileSize) const {
    // Clamped to the bytes the file holds; an offset at or past the end gives 0.
    return qMax<qint64>(0, qMin(totalSize(), fileSize - offset));
}

// offset stays 0 here; findTag sets it from where the header was found.
std::optional<TagLocation> tagHeaderAt(const QByteArray& bytes) {
    if (!plausibleHeader(bytes)) {
        return std::nullopt;
    }
    TagLocation tag;
    tag.major = static_cast<quint8>(bytes.at(3));
    tag.revision = static_cast<quint8>(bytes.at(4));
    tag.flags = static_cast<quint8>(bytes.at(5));
    tag.size = syncsafe(bytes.constData() + 6);
    return tag;
}

std::optional<TagLocation> findTag(const TagFile& file) {
    const qint64 fileSize = file.size();
    for (qint64 start = 0; start < fileSize; start += kWindowStep) {
        const QByteArray window = file.readAt(start, kWindowSize);
        // Each match's header is read again from the file, not from the window, so a match near
        // the window's end still gets all 10 bytes.
        for (qsizetype at = window.indexOf("ID3"); at >= 0; at = window.indexOf("ID3", at + 1)) {
            if (std::optional<TagLocation> tag =
                    tagHeaderAt(file.readAt(start + at, kHeaderSize))) {
                tag->offset = start + at;
                return tag;
            }
        }
        // The FF FB check runs only after every "ID3" in the window has failed, and the scan also
        // ends with the window that reaches the end of the file.
        if (window.contains("\xFF\xFB") || start + kWindowSize >= fileSize) {
            break;
        }
    }
    return std::nullopt;
}

std::vector<RawFrame> parseFrames(const TagLocation& tag, const QByteArray& body) {
    std::vector<RawFrame> frames;
    const int major = tag.major;
    if (major < 2 || major > 4) {
        return frames;
    }
    const bool tagUnsynchronised = tag.flags & 0x80;
    // Versions 2.2 and 2.3 unsynchronise the whole body at once; version 2.4 marks it per frame,
    // in decodeVersion4Flags.
    const QByteArray data = (major < 4 && tagUnsynchronised) ? resynchronise(body) : body;
    qint64 pos = 0;
    if (tag.flags & 0x40) {
        if (major == 2 || data.size() < 4) {
            return frames; // version 2.2 uses this flag for an undefined compression
        }
        // The version 2.3 extended header size excludes its own 4 bytes and the version 2.4 one
        // includes them. For example, a version 2.3 size of 6 puts the first frame at 10.
        pos = major == 3 ? 4 + qint64(bigEndian(data.constData(), 4))
                         : qint64(syncsafe(data.constData()));
    }
    // A version 2.2 frame header is a 3-byte ID and a 3-byte size; versions 2.3 and 2.4 use a
    // 4-byte ID, a 4-byte size and 2 flag bytes.
    const qint64 headerSize = major == 2 ? 6 : 10;
    qsizetype inflateBudget = kMaxInflatedPerTag;
    while (pos >= 0 && pos + headerSize <= data.size()) {
        const char* header = data.constData() + pos;
        const QByteArray id(header, major == 2 ? 3 : 4);
        // An ID of all zero bytes marks the start of padding.
        if (id.count('\0') == id.size() || !validFrameId(id)) {
            break; // padding, or bytes that are no frame
        }
        qint64 size = 0;
        quint8 format = 0;
        if (major == 2) {
            size = bigEndian(header + 3, 3);
        } else if (major == 3) {
            size = bigEndian(header + 4, 4);
            format = static_cast<quint8>(header[9]);
        } else {
            size = syncsafe(header + 4);
            format = static_cast<quint8>(header[9]);
        }
        // The size is compared with what remains rather than computing pos + size, so a huge size
        // cannot wrap around.
        if (size > data.size() - pos - headerSize) {
            break;
        }
        QByteArray content = data.mid(pos + headerSize, size);
        const qint64 frameStart = pos;
        pos += headerSize + size;
        // pos has already moved past the empty frame, so skipping it keeps the walk in step.
        if (size == 0) {
            continue;
        }
        std::optional<QByteArray> decoded;
        QByteArray newId = id;
        if (major == 2) {
            newId = id == "PIC" ? QByteArray("APIC") : version3Name(id);
            if (newId.isEmpty()) {
                continue;
            }
            // Version 2.2 frames carry no flags, so their content is used as it stands, apart from
            // PIC.
            decoded = id == "PIC" ? pictureFromVersion2(content) : std::optional(content);
        } else if (major == 3) {
            decoded = decodeVersion3Flags(format, content, inflateBudget);
        } else {
            decoded = decodeVersion4Flags(format, tagUnsynchronised, content, inflateBudget);
            if (decoded) {
                // Only version 2.4 frames can carry encodings 2 and 3, so only they are
                // re-encoded.
                decoded = toVersion23Encoding(newId, *decoded);
            }
        }
        // A version 2.2 frame that fails to decode, such as a PIC shorter than five bytes, is
        // dropped rather than kept raw.
        if (decoded && !decoded->isEmpty()) {
            frames.push_back({newId, *decoded});
        } else if (!decoded && major > 2) {
            // Kept whole: a key or a codec we lack may read it elsewhere.
            frames.push_back({newId, data.mid(frameStart, headerSize + size), true});
        }
    }
    return frames;
}

} // namespace vantrel::id3
