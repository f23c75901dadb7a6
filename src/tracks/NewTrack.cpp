#include "tracks/NewTrack.h"

#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/DefaultFormat.h"
#include "tracks/Functions.h"
#include "tracks/TracksListFile.h"
#include "tracks/frmStat.h"

#include <QFile>
#include <QFileInfo>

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
    tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, info.TagAlbum);
    tracks.SetCell(row, TrackColumn::COL_TAG_ARTIST, info.TagArtist);
    tracks.SetCell(row, TrackColumn::COL_TAG_COMMENT, info.TagComment);
    tracks.SetCell(row, TrackColumn::COL_TAG_GEN, info.TagGenre);
    tracks.SetCell(row, TrackColumn::COL_TAG_YEAR, info.TagYear);
    tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, info.TagTitle);
    tracks.SetCell(row, TrackColumn::COL_TAG_TRACK, info.TagTrack);
    // A file named ".mp3" that holds WAV or other audio would be written to
    // an MP3 CD as it is and play nowhere: what the decoder found decides.
    // An engine that names no codec leaves the name to decide.
    const bool namedMp3 = name.right(3).toLower() == QLatin1String("mp3");
    const bool holdsMp3 = info.SourceCodec.isEmpty() || info.SourceCodec == QLatin1String("mp3");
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

namespace {

// Why a path cannot be a track before its audio is looked at; empty when it can.
QString whyNotAFile(const QFileInfo& file) {
    if (file.isDir()) {
        return QStringLiteral("a folder");
    }
    if (!file.exists()) {
        return QStringLiteral("no such file");
    }
    if (!file.isFile()) {
        return QStringLiteral("not a plain file");
    }
    if (file.size() < 1) {
        return QStringLiteral("an empty file");
    }
    if (!FitsOnListLine(file.absoluteFilePath())) {
        return QStringLiteral("a line break in its name (a tracks list could not hold it)");
    }
    QFile reader(file.filePath());
    if (!reader.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot be read: ") + reader.errorString();
    }
    return {};
}

} // namespace

bool AddTrackQuietly(TracksModel& tracks, engines::TranscodeEngine& engine, const QString& path,
                     QString* whyLeftOut) {
    const QFileInfo file(path);
    QString why = whyNotAFile(file);
    qint64 seconds = 0;
    if (why.isEmpty()) {
        engine.LoadFileInfo(file.absoluteFilePath());
        seconds = PlayTimeSeconds(engine.Duration());
        if (seconds == 0) {
            why = QStringLiteral("no play time (no audio that can be read)");
        }
    }
    if (!why.isEmpty()) {
        if (whyLeftOut) {
            *whyLeftOut = why;
        }
        return false;
    }
    const QString fullPath = file.absoluteFilePath();
    AppendNewTrack(tracks, fullPath, file.size(), seconds, engine);
    return true;
}

} // namespace vantrel::tracks
