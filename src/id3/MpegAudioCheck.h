#pragma once

#include <QString>

namespace vantrel::id3 {

class TagFile;

// Whether a file holds MPEG audio, so that a tag is never written into a file
// that other programs read as something else. A file that starts, or goes on
// after its ID3v2 tag, with the signature of another container (RIFF, OggS,
// fLaC, "MAC ", the ASF header) is not; otherwise the bytes outside the tag
// are searched (past junk) for two MPEG audio frame headers in a row, or one
// whose frame ends exactly where the audio ends. Frames inside the room a
// tag claims do not count: writing the tag would replace them. Empty when the
// file is MPEG audio; otherwise what it is in a few words ("it is an OGG
// file", "it is empty", "it holds no MPEG audio").
QString notMpegAudio(const TagFile& file);

// Raises kErrorNotValidMp3 ("<path> is not a valid MP3 file: it is an OGG
// file.") unless the file holds MPEG audio; the file is not touched.
void requireMpegAudio(const TagFile& file);

} // namespace vantrel::id3
