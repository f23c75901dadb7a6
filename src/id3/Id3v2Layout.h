#pragma once

#include <QByteArray>

namespace vantrel::id3 {

// The byte layout of a version 2.3 tag, shared by the tag class and the
// encoder: "ID3" 03 00 00, the syncsafe size of everything after the
// header, then frames of ID, plain 32-bit big-endian size, flags 00 00 and
// content. A version 2.4 tag (kept as one when the file had one) differs
// in its version byte and its frame sizes, which are syncsafe too.
QByteArray tagHeader(quint32 bodySize, int version = 3);
QByteArray frameBytes(const QByteArray& id, const QByteArray& content, int version = 3);

inline constexpr qint64 kTagHeaderSize = 10;
inline constexpr qint64 kFrameHeaderSize = 10;

} // namespace vantrel::id3
