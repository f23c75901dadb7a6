/*
 * Turns ID3v2 frame content into the text shown to the user, and builds the content bytes the
 * setters write. findTerminated is the shared splitter: decodeText, decodeStrings, describedValue
 * and frameValue all cut strings with it. frameValue picks a layout by frame ID. The writers
 * produce encoding 0 (Latin-1) when the text fits and encoding 1 (UTF-16LE with FF FE) otherwise.
 * toVersion23Encoding rewrites version 2.4 encodings 2 and 3 as encoding 1.
 */
#include "id3/Id3v2Text.h"

#include <QStringList>

#include <algorithm>

namespace vantrel::id3 {

namespace {

// These two encodings use two-byte code units and a two-byte terminator.
bool isUtf16(quint8 encoding) {
    return encoding == 1 || encoding == 2;
}

QString fromUtf16Bytes(const char* data, qsizetype length, bool bigEndian) {
    // An odd trailing byte is dropped by the halving; 5 bytes give 2 characters.
    QString text(length / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto first = static_cast<quint8>(data[2 * i]);
        const auto second = static_cast<quint8>(data[2 * i + 1]);
        text[i] = QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
    }
    return text;
}

QString withoutNul(QString text) {
    text.remove(QChar(0));
    return text;
}

// Always little-endian after an FF FE mark; empty text gives just the two mark bytes.
QByteArray utf16WithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

QByteArray terminator(quint8 encoding) {
    return isUtf16(encoding) ? QByteArray(2, '\0') : QByteArray(1, '\0');
}

// Every string from pos to the end, terminators dropped.
QStringList decodeStrings(quint8 encoding, const QByteArray& bytes, qsizetype pos) {
    QStringList parts;
    while (pos < bytes.size()) {
        const EncodedSpan span = findTerminated(encoding, bytes, pos);
        parts << withoutNul(decodeText(encoding, bytes.mid(pos, span.length)));
        pos = span.next;
    }
    while (!parts.isEmpty() && parts.constLast().isEmpty()) {
        parts.removeLast();
    }
    return parts;
}

// Our own USLT layout ("enc text term") as opposed to the standard one
// ("enc lang desc term text").
bool isPlainLayout(const QByteArray& content) {
    // Callers make sure content is not empty. With encoding 1, a byte-order mark right after the
    // encoding byte means no language field. With encoding 0 or 3, the layout counts as plain when
    // there is no zero or only a final one: 00 "abc" 00 is plain, 00 "eng" 00 "abc" is not.
    const auto encoding = static_cast<quint8>(content.at(0));
    if (encoding == 1) {
        return content.mid(1, 2) == "\xFF\xFE" || content.mid(1, 2) == "\xFE\xFF";
    }
    if (encoding == 0 || encoding == 3) {
        const qsizetype zero = content.indexOf('\0', 1);
        return zero < 0 || zero == content.size() - 1;
    }
    return false;
}

// COMM and USLT: enc, language (3), description, text. The text is what the
// user means; a frame with only a description (our own comment layout) shows
// the description.
QString describedValue(const QByteArray& content, qsizetype descriptionAt) {
    const auto encoding = static_cast<quint8>(content.at(0));
    if (content.size() <= descriptionAt) {
        return {};
    }
    const EncodedSpan description = findTerminated(encoding, content, descriptionAt);
    const QString descriptionText =
        withoutNul(decodeText(encoding, content.mid(descriptionAt, description.length)));
    const QString text = decodeStrings(encoding, content, description.next).join(QLatin1Char('/'));
    return text.isEmpty() ? descriptionText : text;
}

QString counterValue(const QByteArray& content) {
    QByteArray digits = content;
    while (digits.endsWith('\0')) {
        digits.chop(1);
    }
    bool allDigits = true;
    for (const char c : digits) {
        allDigits = allDigits && c >= '0' && c <= '9';
    }
    // Text made only of digits, and content under four bytes, are shown as Latin-1 text; anything
    // else is read as a binary count.
    if (allDigits || content.size() < 4) {
        return withoutNul(QString::fromLatin1(content));
    }
    // The standard's binary counter, most significant byte first.
    quint64 count = 0;
    // Only the last 8 bytes fit a quint64, so the bytes before them are ignored; 00 00 01 00 gives
    // "256".
    for (const char c : content.right(8)) {
        count = count << 8 | static_cast<quint8>(c);
    }
    return QString::number(count);
}

} // namespace

bool fitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

// Encoding 1 without a mark is read as little-endian; encoding 2 honours only FE FF; unknown
// encoding bytes are read as Latin-1.
QString decodeText(quint8 encoding, const QByteArray& bytes) {
    switch (encoding) {
    case 1:
        if (bytes.startsWith("\xFE\xFF")) {
            return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, true);
        }
        if (bytes.startsWith("\xFF\xFE")) {
            return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, false);
        }
        return fromUtf16Bytes(bytes.constData(), bytes.size(), false);
    case 2:
        if (bytes.startsWith("\xFE\xFF")) {
            return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, true);
        }
        return fromUtf16Bytes(bytes.constData(), bytes.size(), true);
    case 3:
        return QString::fromUtf8(bytes);
    default:
        return QString::fromLatin1(bytes);
    }
}

// UTF-16 terminators are sought only at even steps from pos, so a zero high byte next to a zero
// low byte of the following unit is not taken as one. With no terminator, the string runs to the
// end. For example, Latin-1 00 "ab" 00 "c" from pos 1 gives length 2, next 4.
EncodedSpan findTerminated(quint8 encoding, const QByteArray& bytes, qsizetype pos) {
    if (isUtf16(encoding)) {
        for (qsizetype i = pos; i + 1 < bytes.size(); i += 2) {
            if (bytes.at(i) == '\0' && bytes.at(i + 1) == '\0') {
                return {i - pos, i + 2};
            }
        }
        return {bytes.size() - pos, bytes.size()};
    }
    const qsizetype zero = bytes.indexOf('\0', pos);
    if (zero < 0) {
        return {bytes.size() - pos, bytes.size()};
    }
    return {zero - pos, zero + 1};
}

QString frameValue(const QByteArray& id, const QByteArray& content) {
    if (content.isEmpty()) {
        return {};
    }
    const auto encoding = static_cast<quint8>(content.at(0));
    // Order matters: COMM and standard-layout USLT use the description and language layout, and
    // only plain-layout USLT reaches the next test.
    if (id == "COMM" || (id == "USLT" && !isPlainLayout(content))) {
        return describedValue(content, 4);
    }
    if (id == "USLT") {
        return decodeStrings(encoding, content, 1).join(QLatin1Char('/'));
    }
    if (id == "WXXX") {
        const EncodedSpan description = findTerminated(encoding, content, 1);
        // The URL after the description is always Latin-1; when it is empty, the description is
        // shown instead.
        const QString url = withoutNul(QString::fromLatin1(content.mid(description.next)));
        return url.isEmpty() ? withoutNul(decodeText(encoding, content.mid(1, description.length)))
                             : url;
    }
    if (id == "TXXX") {
        const QStringList parts = decodeStrings(encoding, content, 1);
        // The first string is the description, so a TXXX with only a description shows as empty.
        return parts.size() > 1 ? parts.mid(1).join(QLatin1Char('/')) : QString();
    }
    if (id.startsWith('T')) {
        return decodeStrings(encoding, content, 1).join(QLatin1Char('/'));
    }
    if (id == "PCNT") {
        return counterValue(content);
    }
    return withoutNul(QString::fromLatin1(content));
}

// For example, "Abc" gives 00 41 62 63 00, and U+03A9 gives 01 FF FE A9 03 00 00.
QByteArray textFrameContent(const QString& text, Terminator end) {
    const bool terminated = end == Terminator::Written;
    if (fitsLatin1(text)) {
        return QByteArray(1, '\0') + text.toLatin1() + QByteArray(terminated ? 1 : 0, '\0');
    }
    return QByteArray(1, '\1') + utf16WithBom(text) + QByteArray(terminated ? 2 : 0, '\0');
}

// The standard layout (language "eng", empty description, then the text), so
// that other players and taggers find the comment or the lyrics where they
// look for them. Frames written in the older layout, with the text in the
// description slot or right after the encoding byte, still read through
// frameValue().
QByteArray describedTextContent(const QString& text, Terminator end = Terminator::Written) {
    const bool terminated = end == Terminator::Written;
    if (fitsLatin1(text)) {
        return QByteArray("\0eng\0", 5) + text.toLatin1() + QByteArray(terminated ? 1 : 0, '\0');
    }
    // The empty description still gets its own mark and double terminator: 01 "eng" FF FE 00 00,
    // then the text with its mark.
    return QByteArray("\1eng", 4) + utf16WithBom(QString()) + QByteArray(2, '\0') +
           utf16WithBom(text) + QByteArray(terminated ? 2 : 0, '\0');
}

QByteArray commentFrameContent(const QString& text, Terminator end) {
    return describedTextContent(text, end);
}

// Lyrics always take a terminator.
QByteArray lyricsFrameContent(const QString& text) {
    return describedTextContent(text);
}

// Empty description, then the address, which the frame keeps in Latin-1:
// characters beyond it are percent-encoded as UTF-8, as in any URI.
QByteArray linkFrameContent(const QString& url) {
    // For example, U+00E9 stays the byte E9, while U+20AC becomes "%E2%82%AC". The two leading
    // zeros are encoding 0 and the empty description's terminator.
    QByteArray address;
    for (const QChar c : url) {
        if (c.unicode() <= 0xFF) {
            address += static_cast<char>(c.unicode());
        } else {
            address += QString(c).toUtf8().toPercentEncoding();
        }
    }
    return QByteArray(2, '\0') + address + QByteArray(1, '\0');
}

QByteArray userTextFrameContent(const QString& description, const QString& value,
                                Terminator end) {
    const bool terminated = end == Terminator::Written;
    // Both strings share one encoding byte, so both go to UTF-16 when either does not fit Latin-1.
    if (fitsLatin1(description) && fitsLatin1(value)) {
        return QByteArray(1, '\0') + description.toLatin1() + QByteArray(1, '\0') +
               value.toLatin1() + QByteArray(terminated ? 1 : 0, '\0');
    }
    return QByteArray(1, '\1') + utf16WithBom(description) + QByteArray(2, '\0') +
           utf16WithBom(value) + QByteArray(terminated ? 2 : 0, '\0');
}

QByteArray pictureFrameContent(const QByteArray& mimeType, char pictureType,
                               const QByteArray& data) {
    // Encoding 0 and a zero right after the picture type leave the description empty.
    return QByteArray(1, '\0') + mimeType + QByteArray(1, '\0') + QByteArray(1, pictureType) +
           QByteArray(1, '\0') + data;
}

QByteArray latin1Content(const QString& text) {
    // QString::toLatin1 writes "?" for characters outside Latin-1.
    return text.toLatin1() + QByteArray(1, '\0');
}

// The do-while writes at least one byte, so 0 gives 00 00 00 00. 300 gives 01 2C, padded to 00 00
// 01 2C, and 2^32 needs five bytes, 01 00 00 00 00.
QByteArray counterFrameContent(quint64 count) {
    QByteArray bytes;
    do {
        bytes.prepend(static_cast<char>(count & 0xFF));
        count >>= 8;
    } while (count != 0);
    if (bytes.size() < 4) {
        bytes.prepend(QByteArray(4 - bytes.size(), '\0'));
    }
    return bytes;
}

QString describedFrameKey(const QByteArray& content) {
    static const QString kOwnKey = QStringLiteral("eng\n");
    if (content.size() < 4 || isPlainLayout(content)) {
        return kOwnKey;
    }
    const QByteArray language = content.mid(1, 3);
    // A language field of anything but letters marks a frame that is not in the standard layout.
    const bool standard = std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 'X' || c == 'x';
    });
    if (!standard) {
        return kOwnKey;
    }
    const auto encoding = static_cast<quint8>(content.at(0));
    const EncodedSpan description = findTerminated(encoding, content, 4);
    // For example, 00 "eng" 00 "note" 00 "text" gives "eng", a newline and "note".
    return QString::fromLatin1(language) + QLatin1Char('\n') +
           withoutNul(decodeText(encoding, content.mid(4, description.length)));
}

// Rewrites the frame as encoding 1, re-encoding each string as UTF-16LE with FF FE. A terminator
// is written only where the source string had one. T frames convert every string. COMM and USLT
// keep the language and convert the description and texts. WXXX converts only the description,
// while APIC keeps the MIME type and picture type and converts the description; in both, the rest
// is copied as is.
QByteArray toVersion23Encoding(const QByteArray& id, const QByteArray& content) {
    if (content.isEmpty()) {
        return content;
    }
    const auto encoding = static_cast<quint8>(content.at(0));
    if (encoding != 2 && encoding != 3) {
        return content;
    }
    QByteArray out(1, '\1');
    qsizetype pos = 1;
    const auto convertOne = [&] {
        const EncodedSpan span = findTerminated(encoding, content, pos);
        out += utf16WithBom(decodeText(encoding, content.mid(pos, span.length)));
        // next beyond the string's end means a terminator was consumed.
        if (span.next > pos + span.length) {
            out += terminator(1);
        }
        pos = span.next;
    };
    if (id.startsWith('T')) {
        while (pos < content.size()) {
            convertOne();
        }
        return out;
    }
    if (id == "COMM" || id == "USLT") {
        // Content shorter than the encoding byte and language is returned unchanged.
        if (content.size() < 4) {
            return content;
        }
        out += content.mid(1, 3);
        pos = 4;
        // Called once before the loop, so a frame that ends right after the language still gets a
        // description, as a bare mark.
        convertOne();
        while (pos < content.size()) {
            convertOne();
        }
        return out;
    }
    if (id == "WXXX") {
        convertOne();
        return out + content.mid(pos);
    }
    if (id == "APIC") {
        const qsizetype mimeEnd = content.indexOf('\0', 1);
        // The picture type byte must follow the MIME type's zero, or the content is returned
        // unchanged.
        if (mimeEnd < 0 || mimeEnd + 2 > content.size()) {
            return content;
        }
        // Taking mimeEnd + 1 bytes from position 1 covers the MIME type, its zero and the picture
        // type.
        out += content.mid(1, mimeEnd + 1); // MIME type, its zero and the picture type
        pos = mimeEnd + 2;
        convertOne();
        return out + content.mid(pos);
    }
    return content;
}

} // namespace vantrel::id3
