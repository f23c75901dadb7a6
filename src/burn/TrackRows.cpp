/*
 * Turns file paths into tracks model rows carrying the defaults of a newly added track, and reads
 * the path list of a tracks list file. AppendTrackRow has the transcode engine load the file's
 * info and then reads its Duration and tag fields, so LoadFileInfo must come before those reads
 * for each file. DefaultFormatText builds the text of the format cell from the options.
 * ReadTracksListFile only returns the paths; a caller appends each one.
 */
#include "burn/TrackRows.h"

#include "app/Functions.h"
#include "app/TracksModel.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace vantrel::burn {

using app::TrackColumn;

namespace {

// The words "True" and "False", as the format cell stores them.
QString trueFalse(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// With copy tags on, VBR off, maximum 320, quality 2 and bitrate 192 the text is
// "True\r\nFalse\r\n320\r\n2\r\n192\r\n"; every line, the last included, ends in CR-LF.
QString DefaultFormatText(const settings::Options& options) {
    const QString crLf = QStringLiteral("\r\n");
    QString text;
    text += trueFalse(options.DefaultMp3CopyTags) + crLf;
    text += trueFalse(options.DefaultMp3Vbr) + crLf;
    text += QString::number(options.DefaultMp3MaxVbrBitrate) + crLf;
    text += QString::number(options.DefaultMp3Quality) + crLf;
    text += QString::number(options.DefaultMp3Bitrate) + crLf;
    return text;
}

bool AppendTrackRow(app::TracksModel& tracks, engines::TranscodeEngine& engine, const QString& path,
                    const settings::Options& options) {
    const QFileInfo file(path);
    // Rejects a folder, a path that does not exist and a zero-byte file before the engine is
    // asked.
    if (!file.isFile() || file.size() < 1) {
        return false;
    }
    const QString fullPath = file.absoluteFilePath();
    engine.LoadFileInfo(fullPath);
    // The engine's duration is divided by 1000 and rounded to the nearest whole number, so 400
    // gives 0 and the file is rejected below, while 1600 gives 2.
    const auto seconds =
        static_cast<qint64>(std::nearbyint(static_cast<double>(engine.Duration()) / 1000.0));
    if (seconds == 0) {
        return false;
    }
    // The row is added only after every check has passed, so a rejected file leaves the model as
    // it was.
    const int row = tracks.AddRow();
    const QString name = app::FileNamePart(fullPath);
    tracks.SetCell(row, TrackColumn::FileName, name);
    tracks.SetCell(row, TrackColumn::COL_LEN_BYTES, file.size());
    tracks.SetCell(row, TrackColumn::Size, app::SizeText(file.size()));
    tracks.SetCell(row, TrackColumn::TimeLength, app::TimeText(seconds));
    tracks.SetCell(row, TrackColumn::COL_PERCENT, seconds);
    tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, engine.TagAlbum);
    tracks.SetCell(row, TrackColumn::COL_TAG_ARTIST, engine.TagArtist);
    tracks.SetCell(row, TrackColumn::COL_TAG_COMMENT, engine.TagComment);
    tracks.SetCell(row, TrackColumn::COL_TAG_GEN, engine.TagGenre);
    tracks.SetCell(row, TrackColumn::COL_TAG_YEAR, engine.TagYear);
    tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, engine.TagTitle);
    tracks.SetCell(row, TrackColumn::COL_TAG_TRACK, engine.TagTrack);
    // Compares the last three characters of the name case-insensitively, so "SONG.MP3" counts as
    // MP3.
    const bool isMp3 = name.right(3).toLower() == QLatin1String("mp3");
    const bool decode = !isMp3 || options.ConvertMp3AsWell;
    // The one decode decision is stored twice: as "1" or "0" text in the Info cell and as the
    // model's decode mark.
    tracks.SetCell(row, TrackColumn::Info, decode ? QStringLiteral("1") : QStringLiteral("0"));
    tracks.SetDecodeMark(row, decode ? 1 : 0);
    tracks.SetCell(row, TrackColumn::Location, fullPath);
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SOURCE, fullPath);
    tracks.SetCell(row, TrackColumn::COL_DESTINATION_AS_SOURCE, QStringLiteral("Flase"));
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_TRACK, false);
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SELECTED, false);
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SELECTED_PERFIX, QString());
    tracks.SetCell(row, TrackColumn::COL_FORMAT, DefaultFormatText(options));
    // Tags are copied from the source only when the full path ends in ".mp3" in any case and
    // DefaultMp3CopyTags is set.
    tracks.SetCell(row, TrackColumn::COL_TAG_FROM_SOURCE,
                   fullPath.size() >= 5 && fullPath.right(4).toLower() == QLatin1String(".mp3") &&
                       options.DefaultMp3CopyTags);
    return true;
}

std::optional<QStringList> ReadTracksListFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives no value, which callers can tell apart from a readable file with no
    // paths.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Strict UTF-8 first; a single invalid sequence makes the whole file read as Latin-1, which
    // maps every byte, so this step cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    QStringList paths;
    // Splitting on LF and then chopping one trailing CR handles both CR-LF and LF files; other
    // leading and trailing spaces stay part of the path, and lines of only whitespace are dropped.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (!line.trimmed().isEmpty()) {
            paths.append(line);
        }
    }
    return paths;
}

} // namespace vantrel::burn
