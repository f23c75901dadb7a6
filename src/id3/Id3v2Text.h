#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel::id3 {

// Text encodings of ID3v2 frames, by their encoding byte.
enum class TextEncoding : quint8 {
    Latin1 = 0,
    Utf16 = 1,   // with byte-order mark
    Utf16Be = 2, // version 2.4 only
    Utf8 = 3,    // version 2.4 only
};

// Decodes one string; a byte-order mark picks the byte order of Utf16.
QString decodeText(quint8 encoding, const QByteArray& bytes);

// Length of the string that starts at pos (up to its terminator or the end)
// and the position after its terminator.
struct EncodedSpan {
    qsizetype length = 0;
    qsizetype next = 0;
};
EncodedSpan findTerminated(quint8 encoding, const QByteArray& bytes, qsizetype pos);

// What the properties show of a frame's content: the decoded text, without
// encoding byte, byte-order marks, terminators or language codes.
QString frameValue(const QByteArray& id, const QByteArray& content);

// Whether the text of a frame ends in a terminator. The tag classes write one;
// the encoder leaves it out, as most encoders do. Readers take both.
enum class Terminator { Written, Omitted };

bool fitsLatin1(const QString& text);

// Content bytes the setters write. Text that fits in Latin-1 is written as
// encoding 0 in the classic layout; other text as UTF-16 with byte-order mark.
// TIT2, TCON, ... : enc text term
QByteArray textFrameContent(const QString& text, Terminator end = Terminator::Written);
// COMM: enc "eng" 00 text term
QByteArray commentFrameContent(const QString& text, Terminator end = Terminator::Written);
QByteArray lyricsFrameContent(const QString& text); // USLT: enc "eng" 00 text term
QByteArray linkFrameContent(const QString& url);    // WXXX: 00 00 url 00
QByteArray latin1Content(const QString& text);      // WOAF, WOAR, WCOM: text 00
// TXXX: enc description term value term
QByteArray userTextFrameContent(const QString& description, const QString& value,
                                Terminator end = Terminator::Written);
// APIC: 00 MIME-type 00 picture-type 00 data (Latin-1, no description)
QByteArray pictureFrameContent(const QByteArray& mimeType, char pictureType,
                               const QByteArray& data);
// PCNT: the count as a big-endian number of at least four bytes (more only
// when it needs them), as every other reader expects.
QByteArray counterFrameContent(quint64 count);

// What makes a COMM or USLT frame the one a setter replaces: its language
// and its description (a tag may hold a comment per language and several
// described ones, such as iTunes' "iTunNORM"). Frames in the older layout
// of this program (no language) give the key of "eng" with no description,
// since they hold the one comment the program wrote.
QString describedFrameKey(const QByteArray& content);

// Version 2.3 has no UTF-8 or UTF-16BE: frames read from a version 2.4 tag in
// those encodings are re-encoded as UTF-16 with byte-order mark where the
// frame's layout is known. Anything else comes back unchanged.
QByteArray toVersion23Encoding(const QByteArray& id, const QByteArray& content);

} // namespace vantrel::id3
