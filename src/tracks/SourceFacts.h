#pragma once

#include <QString>

namespace vantrel::tracks {

// What a disc check needs to know of a track's file, read from its headers
// only: the first MPEG frames and the ID3v2 tag of an MP3, FFmpeg's probe of
// anything else. Quick enough for a list of a thousand files.
struct SourceFacts {
    bool readable = false;
    bool mp3 = false; // MPEG audio layer III by content, whatever its name
    int sampleRate = 0;
    // A Xing/VBRI header that says VBR, or frames of differing bit rates.
    bool variableBitrate = false;
    // Free-format layer III: no bit rate in its headers.
    bool freeFormat = false;
    // The largest picture of the ID3v2 tag: bytes and pixels (0 when the
    // picture's size cannot be read from its header).
    qint64 coverBytes = 0;
    int coverWidth = 0;
    int coverHeight = 0;
};

SourceFacts readSourceFacts(const QString& path);

} // namespace vantrel::tracks
