/*
 * Builds the 128-byte ID3v1 block that is appended to a file. Each text field is turned into
 * Latin-1 bytes one character at a time, cut or padded to its width with the chosen fill byte. The
 * comment slot then holds either 30 bytes of comment or 28 bytes of comment, a zero byte and the
 * track.
 */
#include "id3/Id3v1Block.h"

namespace vantrel::id3 {

namespace {

QByteArray field(const QString& text, int width, char fill) {
    QByteArray bytes;
    bytes.reserve(width);
    for (const QChar c : text.left(width)) {
        // Each character becomes exactly one byte, so the field width in characters equals its
        // width in bytes.
        bytes += c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '?';
    }
    bytes.append(width - bytes.size(), fill);
    return bytes;
}

} // namespace

QByteArray encodeId3v1Block(const Id3v1Fields& fields, Id3v1Filling filling) {
    const char fill = filling == Id3v1Filling::Spaces ? ' ' : '\0';
    QByteArray block("TAG", 3);
    block.reserve(kId3v1BlockSize);
    block += field(fields.title, 30, fill);
    block += field(fields.artist, 30, fill);
    block += field(fields.album, 30, fill);
    block += field(fields.year, 4, fill);
    // Both branches add up to 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1, or the same with 28 + 1 +
    // 1 in place of the 30.
    if (filling == Id3v1Filling::Zeros && fields.track == 0) {
        block += field(fields.comment, 30, fill);
    } else {
        block += field(fields.comment, 28, fill);
        block += '\0';
        block += static_cast<char>(fields.track);
    }
    block += static_cast<char>(fields.genre);
    return block;
}

} // namespace vantrel::id3
