#pragma once

#include "engines/common/AudioTags.h"
#include "tracks/Mp3Format.h"

#include <QDateTime>
#include <QString>

namespace vantrel::tracks {

// A track's identity in the list for as long as it is listed: moving,
// sorting and removing other rows leave it alone, and it is never given
// to another track. 0 is no track.
using TrackId = quint64;

// The MP3 a burn decoded a track into, beside the track's own source, and
// what it was made from, so that a later burn can tell whether it still
// matches the track.
struct DecodedTrack {
    QString file;
    // How the file was made (source, its size and time, MP3 format, tags):
    // a later burn decodes again when its own recipe differs.
    QString recipe;
    // The file's size and time when it was written: a file changed or
    // written over since is made again.
    qint64 bytes = -1;
    QDateTime written;

    bool isEmpty() const { return file.isEmpty(); }
};

// One track of the list. The cells the windows, the list files and the
// reports read and write (TrackColumn) are views of these fields: the name
// and source paths, the size and play time shown from the numbers, the
// decode flag "1"/"0".
struct Track {
    TrackId id = 0;
    // The name the list shows ("FileName"): the source's file name when added.
    QString name;
    // The track's own file, a full path ("Location" and "COL_FILE_AS_SOURCE").
    QString source;
    // The source's size ("COL_LEN_BYTES"; "Size" shows it).
    qint64 bytes = 0;
    // The play time ("COL_PERCENT" holds it in whole seconds, "TimeLength"
    // shows it).
    qint64 playMs = 0;
    // Decoded to MP3 at Burn, or written as it is ("Info", the decode mark).
    bool decode = false;
    Mp3Format format;            // "COL_FORMAT"
    bool tagsFromSource = false; // "COL_TAG_FROM_SOURCE"
    engines::AudioTags tags;     // the seven "COL_TAG_" cells
    // The MP3 the last burn made of it (empty when none).
    DecodedTrack decoded;
    // The source was not there when the list last looked.
    bool missing = false;
};

} // namespace vantrel::tracks
