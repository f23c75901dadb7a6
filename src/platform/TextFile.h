#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one reader of the line-based text files the program keeps or is given
// (list files, tracks_tmp, notes, favourites, path history, the translation):
// UTF-8, or Latin-1 when the bytes are not valid UTF-8; a UTF-8 byte-order
// mark is dropped; lines end in CR-LF or LF.
namespace vantrel::platform {

// The text of a file's bytes: the byte-order mark dropped, UTF-8 or else
// Latin-1.
QString DecodeText(const QByteArray& bytes);

// The lines of a text: CR-LF or LF ends, empty lines kept, the end of the last
// line being no line of its own.
QStringList SplitTextLines(const QString& text);

// The lines of a file as above; *readable turns false (and the list is empty)
// when the file cannot be read.
QStringList ReadTextFileLines(const QString& path, bool* readable = nullptr);

} // namespace vantrel::platform
