#include "burnjob/BurnPlan.h"

#include "engines/common/AudioDecoder.h"
#include "id3/MpegAudioCheck.h"
#include "tracks/DefaultFormat.h"

#include <QFileInfo>

namespace vantrel::burn {

using tracks::TrackColumn;

namespace {

// True when the recorded MP3 is still the one that was written, and was
// made the way the track would be made now.
bool stillMatches(const tracks::DecodedTrack& decoded, const QString& recipe) {
    if (decoded.isEmpty() || decoded.recipe != recipe) {
        return false;
    }
    const QFileInfo file(decoded.file);
    return file.isFile() && file.size() == decoded.bytes && file.lastModified() == decoded.written;
}

} // namespace

QString DecodeRecipe(const PlannedTrack& track, const QString& rules) {
    const QFileInfo source(track.source);
    QStringList parts{source.absoluteFilePath(), QString::number(source.size()),
                      QString::number(source.lastModified().toMSecsSinceEpoch()), track.formatText};
    // Tags copied from the source come with the source's time.
    if (!tracks::ReadFormatText(track.formatText).copyTags.value_or(true)) {
        const engines::AudioTags& tags = track.tags;
        parts << tags.title << tags.artist << tags.album << tags.track << tags.year << tags.genre
              << tags.comment;
    }
    parts << rules;
    // Each part on a line of its own; a line end inside a part is escaped so
    // that two different tracks never give one recipe.
    for (QString& part : parts) {
        part.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    }
    return parts.join(QLatin1Char('\n'));
}

QList<tracks::PlanTrack> DiscCheckTracks(const BurnPlan& plan) {
    QList<tracks::PlanTrack> checked;
    checked.reserve(static_cast<qsizetype>(plan.tracks.size()));
    for (const PlannedTrack& track : plan.tracks) {
        const tracks::FormatSettings format = tracks::ReadFormatText(track.formatText);
        checked.append(tracks::PlanTrack{track.source, track.name, track.decode,
                                         format.vbr.value_or(false), format.bitrate.value_or(0)});
    }
    return checked;
}

QList<tracks::TrackSizing> SizeTracks(const BurnPlan& plan, const tracks::DecodeRules& rules) {
    QList<tracks::TrackSizing> sizing;
    sizing.reserve(static_cast<qsizetype>(plan.tracks.size()));
    for (const PlannedTrack& track : plan.tracks) {
        tracks::TrackSizing size;
        size.decode = track.decode;
        if (track.decode) {
            const engines::AudioFileInfo source = engines::AudioDecoder::probe(track.source);
            size.mp3 = tracks::decodeRequest(track.formatText, source.durationMs, source.sampleRate,
                                             source.channels, source.tags, track.tags, rules,
                                             source.cover);
        } else {
            size.fileBytes = QFileInfo(track.source).size();
        }
        sizing.append(size);
    }
    return sizing;
}

tracks::DecodedTrack RecordDecoded(const PlannedTrack& track, const QString& file) {
    const QFileInfo written(file);
    return tracks::DecodedTrack{file, track.recipe, written.exists() ? written.size() : -1,
                                written.lastModified()};
}

void SettleDecoding(PlannedTrack& track, const QString& rules) {
    track.recipe = DecodeRecipe(track, rules);
    track.decodedFile = stillMatches(track.earlier, track.recipe) ? track.earlier.file : QString();
}

BurnPlan TakeBurnPlan(const tracks::TracksModel& tracks, const QString& tempFolder) {
    BurnPlan plan;
    plan.tempFolder = tempFolder;
    if (!plan.tempFolder.isEmpty() && !plan.tempFolder.endsWith(QLatin1Char('/'))) {
        plan.tempFolder += QLatin1Char('/');
    }
    plan.tracks.reserve(static_cast<std::size_t>(tracks.Rows()));
    for (int row = 1; row <= tracks.Rows(); ++row) {
        PlannedTrack track;
        track.id = tracks.IdOfRow(row);
        track.name = tracks.CellText(row, TrackColumn::FileName);
        track.source = tracks.CellText(row, TrackColumn::Location);
        // A track never marked for decoding whose file is yet another format
        // in an MP3's name (a list kept from before, a file replaced since)
        // is decoded all the same, by the check adding makes.
        track.decode = tracks.CellText(row, TrackColumn::Info) == QLatin1String("1") ||
                       id3::holdsOtherAudioThanMp3(track.source);
        track.formatText = tracks.CellText(row, TrackColumn::COL_FORMAT);
        track.tags = tracks.Tags(row);
        track.earlier = tracks.Decoded(row);
        plan.tracks.push_back(std::move(track));
    }
    return plan;
}

} // namespace vantrel::burn
