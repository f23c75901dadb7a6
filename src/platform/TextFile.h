#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The one reader of the line-based text files the program keeps or is given
// (list files, tracks_tmp, notes, favourites, path history, the translation):
// UTF-8, or Latin-1 when the bytes are not valid UTF-8; a UTF-8 byte-order
// mark is dropped; lines end in CR-LF or LF.
namespace vantrel::platform {

// The bytes of a list or text file the program keeps, or nothing when the
// path names no regular file (a device such as /dev/zero would be read until
// memory runs out, a pipe would block), one beyond kMaxKeptFileBytes, or one
// that cannot be read. A link to a regular file counts.
inline constexpr qint64 kMaxKeptFileBytes = 64 * 1024 * 1024;
std::optional<QByteArray> ReadKeptFile(const QString& path);

// The text of a file's bytes: the byte-order mark dropped, UTF-8 or else
// Latin-1.
QString DecodeText(const QByteArray& bytes);
// The UTF-8 bytes DecodeText reads back as `text`: a text that begins with
// U+FEFF gets a byte-order mark in front, or the reader would take that
// character for the mark and drop it.
QByteArray EncodeText(const QString& text);

// The lines of a text: CR-LF or LF ends, empty lines kept, the end of the last
// line being no line of its own.
QStringList SplitTextLines(const QString& text);

// The lines of a file as above; *readable turns false (and the list is empty)
// when ReadKeptFile gives nothing.
QStringList ReadTextFileLines(const QString& path, bool* readable = nullptr);

} // namespace vantrel::platform
