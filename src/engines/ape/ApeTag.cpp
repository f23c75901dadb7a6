/*
 * Builds an APEv2 tag block. Each non-empty field becomes one item: value length and flags as
 * little-endian 32-bit words, the key, a NUL, then the UTF-8 value. The items are framed by a
 * header and a footer that carry the same size and count and differ only in the IsHeader flag.
 */
#include "engines/ape/ApeTag.h"

#include <QtEndian>

#include <utility>

namespace vantrel::ape {

namespace {

constexpr quint32 kTagVersion = 2000;
constexpr quint32 kHasHeader = 0x80000000u;
constexpr quint32 kIsHeader = 0x20000000u;
constexpr int kFooterBytes = 32;

void appendLE32(QByteArray& out, quint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// 8 bytes of "APETAGEX", four 32-bit words and 8 reserved zero bytes make 32 bytes, matching
// kFooterBytes.
QByteArray headerOrFooter(quint32 size, quint32 count, quint32 flags) {
    QByteArray block("APETAGEX");
    appendLE32(block, kTagVersion);
    appendLE32(block, size);
    appendLE32(block, count);
    appendLE32(block, flags);
    block.append(8, '\0');
    return block;
}

} // namespace

QByteArray buildApeTag(const ApeTags& tags) {
    const std::pair<const char*, const QString*> fields[] = {
        {"Title", &tags.title},     {"Artist", &tags.artist}, {"Album", &tags.album},
        {"Track", &tags.track},     {"Year", &tags.year},     {"Genre", &tags.genre},
        {"Comment", &tags.comment},
    };
    QByteArray items;
    quint32 count = 0;
    for (const auto& [key, value] : fields) {
        if (value->isEmpty()) {
            continue;
        }
        const QByteArray text = value->toUtf8();
        // The length is in UTF-8 bytes, not characters.
        appendLE32(items, static_cast<quint32>(text.size()));
        appendLE32(items, 0); // UTF-8 text item
        items.append(key);
        items.append('\0');
        items.append(text);
        ++count;
    }
    // No non-empty field means no tag at all, not an empty header and footer.
    if (count == 0) {
        return {};
    }
    // The size counts the items and the footer but not the header: Title "Hi" gives 4+4+5+1+2 = 16
    // item bytes, so size 48 and 80 bytes in all.
    const auto size = static_cast<quint32>(items.size() + kFooterBytes);
    return headerOrFooter(size, count, kHasHeader | kIsHeader) + items +
           headerOrFooter(size, count, kHasHeader);
}

} // namespace vantrel::ape
