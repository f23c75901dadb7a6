/*
 * Works out, in bytes, how large a list's disc will be before any track is decoded, and finds a
 * bit rate that makes it fit. decodeRequest turns a track's format text and the decoding rules
 * into an MP3 size request. measureDisc adds up each track's own file size or estimated MP3 size,
 * each in whole blocks. When the plan's names were laid out, it also adds the playlists and the
 * file system's overhead. fitBitrate calls measureDisc again at each trial bit rate and tests the
 * result with discFits; estimateListSize builds the sizing from the list's cells before measuring.
 */
#include "tracks/DiscSize.h"

#include "engines/common/PictureSize.h"
#include "engines/discwriter/DiscNames.h"
#include "tracks/DefaultFormat.h"
#include "tracks/DiscPlan.h"
#include "tracks/Functions.h"
#include "tracks/TracksModel.h"

#include <algorithm>

namespace vantrel::tracks {

using engines::discwriter::blockRounded;

engines::Mp3SizeRequest decodeRequest(const QString& formatText, qint64 durationMs, int sourceRate,
                                      int channels, const engines::AudioTags& sourceTags,
                                      const engines::AudioTags& listTags, const DecodeRules& rules,
                                      const engines::CoverArt& cover) {
    const FormatSettings format = ReadFormatText(formatText);
    engines::Mp3SizeRequest request;
    request.durationMs = durationMs;
    request.sourceRate = sourceRate;
    request.channels = channels > 0 ? channels : 2;
    // A format line wins over the rule's default, but a profile that asks for constant bit rate
    // turns VBR off whatever the format says.
    request.vbr = format.vbr.value_or(rules.vbr) && !rules.constantBitrate;
    request.bitrateKbps = format.bitrate.value_or(rules.bitrateKbps);
    request.quality = format.quality.value_or(rules.quality);
    request.maxVbrBitrateKbps = format.maxVbrBitrate.value_or(rules.maxVbrBitrateKbps);
    request.sampleRate = rules.sampleRate;
    request.id3v1 = rules.id3v1;
    request.levelled = rules.levelled;
    // A format with no copy-tags line counts as copying, so the source's tags are used unless the
    // line says otherwise.
    request.tags = format.copyTags.value_or(true) ? sourceTags : listTags;
    // The picture is no tag a user types: it goes along either way, within
    // the players' limits.
    if (engines::coverFits(cover, rules.coverMaxBytes, rules.coverMaxPixels)) {
        request.cover = cover;
    }
    return request;
}

DiscSize measureDisc(const QList<TrackSizing>& tracks, const DiscPlan& plan, int cbrKbps) {
    DiscSize size;
    qint64 blocks = 0;
    for (const TrackSizing& track : tracks) {
        qint64 bytes = track.fileBytes;
        if (track.decode) {
            engines::Mp3SizeRequest request = track.mp3;
            // Fitting forces constant bit rate: a track of 192 kbit/s fitted at 160 is estimated
            // at 160, while one at 128 stays at 128.
            if (cbrKbps > 0) {
                request.vbr = false;
                request.bitrateKbps = fittedBitrate(track.mp3, cbrKbps);
            }
            const engines::Mp3SizeEstimate estimate = engines::estimateMp3Size(request);
            bytes = estimate.bytes;
            // One estimate that is only an average makes the whole total inexact.
            size.exact = size.exact && estimate.exact;
        }
        size.trackBytes.append(bytes);
        size.filesBytes += bytes;
        blocks += blockRounded(bytes);
    }
    // Without planned names the image size stays -1; only the per-track sizes and the files' total
    // are filled.
    if (plan.fileSystemBytes < 0) {
        return size;
    }
    for (const QString& playlist : plan.playlists) {
        // Each playlist is sized from the bytes it will hold: UTF-8 for a .m3u8 name, Latin-1
        // otherwise.
        blocks +=
            blockRounded(plan.playlistBytes(playlist.endsWith(QStringLiteral(".m3u8"))).size());
    }
    size.imageBytes = plan.fileSystemBytes + blocks;
    return size;
}

int fittedBitrate(const engines::Mp3SizeRequest& track, int cbrKbps) {
    // A format without a bit rate gets LAME's own, 128 kbit/s.
    const int own = track.bitrateKbps > 0 ? track.bitrateKbps : 128;
    return std::min(own, cbrKbps);
}

bool discFits(const DiscSize& size, qint64 room, qint64 margin) {
    // An image of -1 passes the second test, so a disc whose names were not planned is judged by
    // its files alone.
    return size.filesBytes + margin <= room && size.imageBytes <= room;
}

const QList<int>& mp3Bitrates() {
    static const QList<int> rates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    return rates;
}

int fitBitrate(const QList<TrackSizing>& tracks, const DiscPlan& plan, qint64 room, qint64 margin,
               int floorKbps) {
    // The trial starts at the highest rate any decoded track would keep. With no decoded track
    // this stays 0, every rate is skipped and the result is 0.
    int highest = 0;
    for (const TrackSizing& track : tracks) {
        if (track.decode) {
            highest = std::max(highest, fittedBitrate(track.mp3, 320));
        }
    }
    const QList<int>& rates = mp3Bitrates();
    // Tries rates from 320 down: with a highest of 192 and a floor of 96, it measures 192, 160,
    // 128, 112 and 96 in turn and returns the first that fits.
    for (auto rate = rates.rbegin(); rate != rates.rend(); ++rate) {
        if (*rate > highest) {
            continue;
        }
        if (*rate < floorKbps) {
            break;
        }
        if (discFits(measureDisc(tracks, plan, *rate), room, margin)) {
            return *rate;
        }
    }
    return 0;
}

DiscSize estimateListSize(const TracksModel& tracks) {
    // Sized under the computer profile, with no volume ID.
    return estimateListSize(tracks,
                            planDisc(planTracks(tracks), settings::computerProfile(), QString()));
}

DiscSize estimateListSize(const TracksModel& tracks, const DiscPlan& plan) {
    QList<TrackSizing> sizing;
    sizing.reserve(tracks.Rows());
    for (int row = 1; row <= tracks.Rows(); ++row) {
        TrackSizing track;
        // Rows count from 1 and the plan from 0; a row past the plan's end falls back to its Info
        // cell being "1".
        track.decode = plan.decode.value(row - 1, tracks.CellText(row, TrackColumn::Info) ==
                                                      QLatin1String("1"));
        // A decoded row is sized from its play time, held in whole seconds and turned into
        // milliseconds, with a 44.1 kHz stereo source assumed.
        if (track.decode) {
            const engines::AudioTags tags = tracks.Tags(row);
            // The list's tags are the source's, as read when it was added.
            track.mp3 =
                decodeRequest(tracks.CellText(row, TrackColumn::COL_FORMAT),
                              tracks.Cell(row, TrackColumn::COL_PERCENT).toLongLong() * 1000, 44100,
                              2, tags, tags, DecodeRules{});
        } else {
            // A row written as it is counts its file's own length.
            track.fileBytes = tracks.Cell(row, TrackColumn::COL_LEN_BYTES).toLongLong();
        }
        sizing.append(track);
    }
    DecodeRules rules;
    rules.sampleRate = plan.profile.sampleRate;
    rules.constantBitrate = plan.profile.constantBitrate;
    rules.id3v1 = plan.profile.id3v1;
    // The list's own row tags stand for the source's (they were read from it).
    for (TrackSizing& track : sizing) {
        // The requests were built with default rules, so every row gets the profile's rules here;
        // rows that are not decoded carry them unused.
        track.mp3.sampleRate = rules.sampleRate;
        track.mp3.id3v1 = rules.id3v1;
        track.mp3.vbr = track.mp3.vbr && !rules.constantBitrate;
    }
    return measureDisc(sizing, plan);
}

QString discSizeText(const DiscSize& size) {
    // Falls back to the files' total when the image could not be sized; an inexact total reads
    // "Disc: about ...".
    const qint64 bytes = size.imageBytes >= 0 ? size.imageBytes : size.filesBytes;
    return (size.exact ? QStringLiteral("Disc: ") : QStringLiteral("Disc: about ")) +
           SizeText(bytes);
}

} // namespace vantrel::tracks
