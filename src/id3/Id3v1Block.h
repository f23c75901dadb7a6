#pragma once

#include "id3/GenreTable.h"

#include <QByteArray>
#include <QString>

namespace vantrel::id3 {

// What goes into the 128-byte ID3v1.1 block: "TAG", title (30), artist (30),
// album (30), year (4), comment (28), a zero byte, track, genre. Text is
// Latin-1, a character outside it written as "?", cut to its field.
struct Id3v1Fields {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
    quint8 track = 0; // 0: none
    quint8 genre = kNoGenre;
};

// How the text fields are filled. The tag editor fills with spaces and always
// writes the zero byte and the track (its documented layout). The encoder
// fills with zeros, as most encoders do, and gives a file without a track the
// whole 30 bytes of comment (ID3v1.0).
enum class Id3v1Filling { Spaces, Zeros };

QByteArray encodeId3v1Block(const Id3v1Fields& fields, Id3v1Filling filling);

inline constexpr int kId3v1BlockSize = 128;

} // namespace vantrel::id3
