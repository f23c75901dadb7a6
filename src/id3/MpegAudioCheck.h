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

// What a file's audio is, for the one decision every path makes the same way
// (adding a track, the burn job, tagging): whether it holds MPEG audio in a
// plain stream (tags around it allowed, no other container), and which layer.
struct MpegAudioFinding {
    // Empty when the file holds MPEG audio; otherwise why not, as above.
    QString notMpeg;
    // 1, 2 or 3 for MPEG audio; 0 otherwise.
    int layer = 0;
    // Set when the file is known to be another format (a container's
    // signature), not just bytes without MPEG audio.
    bool otherFormat = false;
};
MpegAudioFinding findMpegAudio(const TagFile& file);

// Empty when `path` is an MP3 file that can go onto an MP3 disc as it is:
// MPEG-1, 2 or 2.5 Layer III audio in a plain file (ID3 or APE tags around
// the frames allowed). Otherwise why not, in a few words ("it is an MP4
// file", "it holds MPEG Layer II audio", "cannot be read: ..."). Layer II
// audio in a file named .mp3, or MP3 audio inside a WAV, MP4 or Matroska
// file, plays on few players that read MP3 discs: such a file is decoded.
QString notPlainMp3(const QString& path);

// True when `path` is known to hold audio that must be decoded before it goes
// onto an MP3 disc: another container, or MPEG audio of another layer. Bytes
// that are no audio at all, or a file that cannot be read, say false: those
// are no track to decode either.
bool holdsOtherAudioThanMp3(const QString& path);

// Raises kErrorNotValidMp3 ("<path> is not a valid MP3 file: it is an OGG
// file.") unless the file holds MPEG audio; the file is not touched.
void requireMpegAudio(const TagFile& file);

} // namespace vantrel::id3
