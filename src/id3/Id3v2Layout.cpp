/*
 * Writes the 10-byte tag header and single frames. The header's size is bodySize made syncsafe,
 * and every version other than 4 is written as 3.
 */
#include "id3/Id3v2Layout.h"

#include "id3/Id3v2Reader.h"

#include <QtEndian>

namespace vantrel::id3 {

QByteArray tagHeader(quint32 bodySize, int version) {
    return QByteArray("ID3", 3) + char(version == 4 ? 4 : 3) + QByteArray(2, '\0') +
           syncsafeBytes(bodySize);
}

QByteArray frameBytes(const QByteArray& id, const QByteArray& content, int version) {
    QByteArray frame;
    frame.reserve(kFrameHeaderSize + content.size());
    frame += id.left(4);
    if (version == 4) {
        frame += syncsafeBytes(static_cast<quint32>(content.size()));
    } else {
        char size[4];
        qToBigEndian(static_cast<quint32>(content.size()), size);
        frame.append(size, 4);
    }
    // Both flag bytes stay zero, so the frame is written plain: not compressed, encrypted or
    // grouped.
    frame.append(2, '\0');
    frame += content;
    return frame;
}

} // namespace vantrel::id3
