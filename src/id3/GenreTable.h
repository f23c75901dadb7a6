#pragma once

#include <QString>

namespace vantrel::id3 {

// The one table of ID3v1 genres: codes 0 to 147, as the tag editor lists them
// (code 123 is not held). Every writer of an ID3v1 genre byte goes through it,
// so a name the user sees in the editor is the byte any writer stores.
inline constexpr int kNoGenre = 255;
inline constexpr int kGenreCount = 148;

// The name of an ID3v1 genre code (0..147, 123 not held); "" otherwise.
QString genreName(int code);

// The code of a genre text: a name of the table or another tagger's spelling
// of the same genre ("Hip-Hop" for "Hip Hop"), case and outer spaces ignored;
// "(17)" or "17" for a code the table holds. kNoGenre for anything else.
int genreNumber(const QString& genre);

// The genre a user's typed text settles on, as the tag editor and
// `vantrel-cli tags` take it: a number from 0 to 255 as given; else the first
// table name, in code order, that contains the text as typed ("Rock" settles
// on "Classic Rock", "Hip" on "Hip Hop"); else what genreNumber finds for
// another spelling or case ("hip-hop"); kNoGenre for an empty or unknown text.
int settleGenre(const QString& typed);

} // namespace vantrel::id3
