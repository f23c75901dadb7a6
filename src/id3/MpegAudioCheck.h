#pragma once

#include <QString>

namespace vantrel::id3 {

class PosixFile;

// Whether a file holds MPEG audio, so that a tag is never written into a file
// that other programs read as something else. The bytes after any ID3v2 tag
// (and junk before the first frame) are searched for the first of: two MPEG
// audio frame headers in a row (or one that ends exactly at the end of the
// audio), or the signature of another container (RIFF, OggS, fLaC, "MAC ",
// the ASF header). Empty when the file is MPEG audio; otherwise what it is in
// a few words ("it is an OGG file", "it is empty", "it holds no MPEG audio").
QString notMpegAudio(const PosixFile& file);

// Raises kErrorNotValidMp3 ("<path> is not a valid MP3 file: it is an OGG
// file.") unless the file holds MPEG audio; the file is not touched.
void requireMpegAudio(const PosixFile& file);

} // namespace vantrel::id3
