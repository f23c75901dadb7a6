#include "tracks/NewTrack.h"

#include "engines/transcode/TranscodeEngine.h"
#include "id3/MpegAudioCheck.h"
#include "settings/ProgramOptions.h"
#include "tracks/DefaultFormat.h"
#include "tracks/Functions.h"
#include "tracks/Mp3SourceTags.h"
#include "tracks/TrackAdding.h"

namespace vantrel::tracks {

qint64 PlayTimeSeconds(qint64 milliseconds) {
    qint64 seconds = milliseconds / 1000;
    const qint64 rest = milliseconds % 1000;
    if (rest > 500 || (rest == 500 && seconds % 2 != 0)) {
        ++seconds;
    }
    return seconds;
}

int AppendNewTrack(TracksModel& tracks, const QString& path, qint64 bytes, qint64 playMs,
                   const engines::TranscodeEngine& info) {
    Track track;
    track.name = FileNamePart(path);
    track.source = path;
    track.bytes = bytes;
    track.playMs = playMs;
    // A file named ".mp3" that holds WAV, MP2 or MP3 inside another
    // container would be written to an MP3 CD as it is and play nowhere: the
    // file's own bytes decide, as they do for the burn job and the tagger,
    // and so does what the decoder found.
    const bool holdsMp3 =
        (info.SourceCodec.isEmpty() || info.SourceCodec == QLatin1String("mp3")) &&
        !id3::holdsOtherAudioThanMp3(path);
    // MP3 tags as the program's own ID3 classes read them; other formats'
    // as the decoder found them.
    const std::optional<Mp3SourceTags> id3 =
        holdsMp3 ? ReadMp3SourceTags(path) : std::optional<Mp3SourceTags>();
    track.tags = id3 ? engines::AudioTags{.title = id3->title,
                                          .artist = id3->artist,
                                          .album = id3->album,
                                          .track = id3->track,
                                          .year = id3->year,
                                          .genre = id3->genre,
                                          .comment = id3->comment}
                     : engines::AudioTags{.title = info.TagTitle,
                                          .artist = info.TagArtist,
                                          .album = info.TagAlbum,
                                          .track = info.TagTrack,
                                          .year = info.TagYear,
                                          .genre = info.TagGenre,
                                          .comment = info.TagComment};
    const bool namedMp3 = track.name.right(3).toLower() == QLatin1String("mp3");
    track.decode = !(namedMp3 && holdsMp3) || settings::ProgramOptions.ConvertMp3AsWell;
    track.format = ReadFormatText(DefaultFormatText());
    track.tagsFromSource = GetTagsFromSource(path);
    return tracks.AddTrack(std::move(track));
}

} // namespace vantrel::tracks
