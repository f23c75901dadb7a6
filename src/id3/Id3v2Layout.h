#pragma once

#include <QByteArray>

namespace vantrel::id3 {

// The byte layout of a version 2.3 tag, shared by the tag class and the
// encoder: "ID3" 03 00 00, the syncsafe size of everything after the
// header, then frames of ID, plain 32-bit big-endian size, flags 00 00 and
// content.
QByteArray tagHeader(quint32 bodySize);
QByteArray frameBytes(const QByteArray& id, const QByteArray& content);

inline constexpr qint64 kTagHeaderSize = 10;
inline constexpr qint64 kFrameHeaderSize = 10;

} // namespace vantrel::id3
