#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace vantrel::id3 {

class TagFile;

// Where an ID3v2 tag lies in a file and what its header says.
struct TagLocation {
    qint64 offset = 0;
    quint8 major = 0;
    quint8 revision = 0;
    quint8 flags = 0;
    quint32 size = 0; // bytes after the 10-byte header, footer excluded
    // Header, body and footer (version 2.4 only).
    qint64 totalSize() const;
    // Header, body and footer, cut where the file ends.
    qint64 roomIn(qint64 fileSize) const;
};

// The tag whose header starts `bytes` (at offset 0), when that header is
// plausible: "ID3", version and revision not FF, a syncsafe size, no flag the
// version leaves undefined. Every reader of a tag header goes through it, so
// the tag editor, the play-time scanner and the cover reader agree on what
// is a tag.
std::optional<TagLocation> tagHeaderAt(const QByteArray& bytes);

// Looks for "ID3" in 4096-byte windows that overlap by 3 bytes, from the start
// of the file; gives up at the first window that holds an MPEG-1 Layer III
// frame start (FF FB) without a tag. An "ID3" counts only with a plausible
// header (version and revision not FF, syncsafe size), so that the same bytes
// inside audio data are not taken for a tag.
std::optional<TagLocation> findTag(const TagFile& file);

struct RawFrame {
    QByteArray id; // four characters, as written in version 2.3
    QByteArray content;
    // Set for a frame that cannot be decoded (encrypted, or compressed data
    // that does not inflate): content is then the whole frame, header and
    // flags included, as the tag holds it, to be written back byte for byte
    // into a tag of the same version.
    bool undecoded = false;
};

// The frames of a tag body (the bytes after the header), as version 2.3
// frames: unsynchronisation undone, extended header skipped, version 2.4
// frame flags (grouping, compression, data length) and version 2.3
// compression resolved, version 2.2 IDs renamed, UTF-8 text re-encoded.
// Encrypted frames, and compressed frames that do not inflate within 16 MiB
// each or 64 MiB for the whole tag, come back undecoded (never inflated);
// version 2.2 frames without a version 2.3 name are dropped. Stops at
// padding, an invalid frame ID or a size that leaves the tag.
std::vector<RawFrame> parseFrames(const TagLocation& tag, const QByteArray& body);

quint32 syncsafe(const char* fourBytes);
QByteArray syncsafeBytes(quint32 value);

} // namespace vantrel::id3
