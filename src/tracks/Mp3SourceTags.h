#pragma once

#include <QString>

#include <optional>

namespace vantrel::tracks {

// The tags a new track takes from an MP3 file, read by the program's own
// ID3 classes: FFmpeg drops frames that other programs write (lame's COMM
// with an empty UTF-16 description and no byte-order mark), and what the
// list shows must be what the tag editor shows for the same file.
struct Mp3SourceTags {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString track;
    QString genre;
    QString comment;
};

// The ID3v1 block's fields, each replaced by the ID3v2 tag's where that one
// is not empty. nullopt when the file holds neither tag or cannot be read.
std::optional<Mp3SourceTags> ReadMp3SourceTags(const QString& path);

} // namespace vantrel::tracks
