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

int AppendNewTrack(TracksModel& tracks, const QString& path, qint64 bytes, qint64 seconds,
                   const engines::TranscodeEngine& info) {
    const int row = tracks.AddRow();
    const QString name = FileNamePart(path);
    tracks.SetCell(row, TrackColumn::FileName, name);
    tracks.SetDecodeMark(row, 0);
    tracks.SetCell(row, TrackColumn::COL_LEN_BYTES, bytes);
    tracks.SetCell(row, TrackColumn::Size, SizeText(bytes));
    tracks.SetCell(row, TrackColumn::TimeLength, TimeText(seconds));
    tracks.SetCell(row, TrackColumn::COL_PERCENT, seconds);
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
    tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, id3 ? id3->album : info.TagAlbum);
    tracks.SetCell(row, TrackColumn::COL_TAG_ARTIST, id3 ? id3->artist : info.TagArtist);
    tracks.SetCell(row, TrackColumn::COL_TAG_COMMENT, id3 ? id3->comment : info.TagComment);
    tracks.SetCell(row, TrackColumn::COL_TAG_GEN, id3 ? id3->genre : info.TagGenre);
    tracks.SetCell(row, TrackColumn::COL_TAG_YEAR, id3 ? id3->year : info.TagYear);
    tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, id3 ? id3->title : info.TagTitle);
    tracks.SetCell(row, TrackColumn::COL_TAG_TRACK, id3 ? id3->track : info.TagTrack);
    const bool namedMp3 = name.right(3).toLower() == QLatin1String("mp3");
    const bool decode = !(namedMp3 && holdsMp3) || settings::ProgramOptions.ConvertMp3AsWell;
    tracks.SetCell(row, TrackColumn::Info, decode ? QStringLiteral("1") : QStringLiteral("0"));
    tracks.SetDecodeMark(row, decode ? 1 : 0);
    tracks.SetCell(row, TrackColumn::Location, path);
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SOURCE, path);
    // The text every new row has carried from the start; nothing reads it.
    tracks.SetCell(row, TrackColumn::COL_DESTINATION_AS_SOURCE, QStringLiteral("Flase"));
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_TRACK, false);
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SELECTED, false);
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SELECTED_PERFIX, QString());
    tracks.SetCell(row, TrackColumn::COL_FORMAT, tracks::DefaultFormatText());
    tracks.SetCell(row, TrackColumn::COL_TAG_FROM_SOURCE, GetTagsFromSource(path));
    return row;
}

} // namespace vantrel::tracks
