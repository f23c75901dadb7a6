/*
 * Helpers that wrap FFmpeg for the engines: a one-time switch that silences FFmpeg's logging,
 * readable error text, the seven program tags gathered from container and stream metadata, and the
 * mapping from the program's sample formats to FFmpeg's.
 */
#include "engines/common/FfmpegSupport.h"

#include <QtGlobal>

#include <initializer_list>

namespace vantrel::engines::ffmpeg {

void quietenLogging() {
    // The lambda runs only once per process, through static local initialization. Setting
    // VANTREL_FFMPEG_LOG to any value keeps FFmpeg's own logging.
    static const bool once = [] {
        if (!qEnvironmentVariableIsSet("VANTREL_FFMPEG_LOG")) {
            av_log_set_level(AV_LOG_QUIET);
        }
        return true;
    }();
    (void)once;
}

QString errorText(int averror) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // A code that av_strerror has no text for comes back as "error <number>".
    if (av_strerror(averror, buffer, sizeof buffer) < 0) {
        return QStringLiteral("error %1").arg(averror);
    }
    return QString::fromUtf8(buffer);
}

namespace {

QString lookup(const AVDictionary* dictionary, const char* key, int flags = 0) {
    const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, flags);
    // Values are trimmed; a missing key, or an entry without a value, gives an empty string.
    return entry && entry->value ? QString::fromUtf8(entry->value).trimmed() : QString();
}

// First non-empty value among the keys, stream before container.
QString pick(const AVDictionary* container, const AVDictionary* stream,
             std::initializer_list<const char*> keys, int flags = 0) {
    // Keys are tried in order, and for each key the stream comes before the container. Example:
    // for artist, a container "artist" beats a stream "author", and a stream "artist" beats the
    // container's.
    for (const char* key : keys) {
        for (const AVDictionary* dictionary : {stream, container}) {
            QString value = lookup(dictionary, key, flags);
            if (!value.isEmpty()) {
                return value;
            }
        }
    }
    return {};
}

} // namespace

AudioTags readTags(const AVDictionary* container, const AVDictionary* stream) {
    AudioTags tags;
    tags.title = pick(container, stream, {"title"});
    tags.artist = pick(container, stream, {"artist", "author", "album_artist"});
    tags.album = pick(container, stream, {"album"});
    tags.track = pick(container, stream, {"track", "tracknumber", "WM/TrackNumber"});
    tags.year = pick(container, stream, {"date", "year", "WM/Year", "TYER", "TDRC"});
    tags.genre = pick(container, stream, {"genre"});
    tags.comment = pick(container, stream, {"comment", "description"});
    if (tags.comment.isEmpty()) {
        // ID3 comments with a description come back as "comment-<description>".
        tags.comment = pick(container, stream, {"comment"}, AV_DICT_IGNORE_SUFFIX);
    }
    return tags;
}

AVSampleFormat toAvSampleFormat(SampleFormat format) {
    switch (format) {
    case SampleFormat::U8:
        return AV_SAMPLE_FMT_U8;
    case SampleFormat::S16:
        return AV_SAMPLE_FMT_S16;
    case SampleFormat::Float:
        return AV_SAMPLE_FMT_FLT;
    case SampleFormat::S32:
        return AV_SAMPLE_FMT_S32;
    }
    // Reached only for a value outside the enum's named cases, which then falls back to S16.
    return AV_SAMPLE_FMT_S16;
}

} // namespace vantrel::engines::ffmpeg
