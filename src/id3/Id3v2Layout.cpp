#include "id3/Id3v2Layout.h"

#include "id3/Id3v2Reader.h"

#include <QtEndian>

namespace vantrel::id3 {

QByteArray tagHeader(quint32 bodySize) {
    return QByteArray("ID3\x03\x00\x00", 6) + syncsafeBytes(bodySize);
}

QByteArray frameBytes(const QByteArray& id, const QByteArray& content) {
    QByteArray frame;
    frame.reserve(kFrameHeaderSize + content.size());
    frame += id.left(4);
    char size[4];
    qToBigEndian(static_cast<quint32>(content.size()), size);
    frame.append(size, 4);
    frame.append(2, '\0');
    frame += content;
    return frame;
}

} // namespace vantrel::id3
