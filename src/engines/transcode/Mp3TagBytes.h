#pragma once

#include "engines/common/AudioTags.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace vantrel::engines {

// The encoder's tags, built through id3/ (the one home of tag bytes and of the
// genre table). The tags that open a converted MP3 file: an ID3v2.3 tag with TIT2, TPE1,
// TALB, TRCK, TYER (the year alone: a date's day and month go to TDAT, its time
// to TIME), TCON and a COMM frame, each text in Latin-1 when it fits
// and in UTF-16 otherwise, followed by `padding` zero bytes so that a tag
// editor can grow it in place. Empty when every tag is empty.
QByteArray buildId3v2Tag(const AudioTags& tags, int padding = 1024);
// The same with a TXXX frame for each free-form text (description, value),
// after the others, and the source's picture as an APIC frame (front cover,
// its MIME type, no description) last; texts or a picture alone make a tag.
QByteArray buildId3v2Tag(const AudioTags& tags,
                         const std::vector<std::pair<QString, QString>>& userTexts,
                         const CoverArt& cover = {}, int padding = 1024);

// The 128-byte ID3v1.1 block that closes the file (Latin-1, cut to size).
QByteArray buildId3v1Tag(const AudioTags& tags);

// ID3v1 genre number of a genre name as the tag editor lists it (or another
// tagger's spelling of it), "(17)" or "17"; 255 when unknown.
int id3v1GenreNumber(const QString& genre);

} // namespace vantrel::engines
