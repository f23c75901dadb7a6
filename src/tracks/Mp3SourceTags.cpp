#include "tracks/Mp3SourceTags.h"

#include "id3/Id3Error.h"
#include "id3/cMP3ID3v1.h"
#include "id3/cMP3ID3v2.h"

#include <QDebug>

namespace vantrel::tracks {

std::optional<Mp3SourceTags> ReadMp3SourceTags(const QString& path) {
    Mp3SourceTags tags;
    bool found = false;
    try {
        id3::cMP3ID3v1 v1;
        v1.setMP3File(path);
        if (v1.HasID3v1Tag()) {
            found = true;
            tags.title = v1.Title();
            tags.artist = v1.Artist();
            tags.album = v1.Album();
            tags.year = v1.Year();
            tags.comment = v1.Comment();
            tags.track = v1.Track() > 0 ? QString::number(v1.Track()) : QString();
            tags.genre = id3::cMP3ID3v1::GenreName(v1.Genre());
        }
        id3::cMP3ID3v2 v2;
        v2.setMP3File(path);
        if (v2.HasID3v2Tag()) {
            found = true;
            const auto take = [](QString& field, const QString& value) {
                if (!value.isEmpty()) {
                    field = value;
                }
            };
            take(tags.title, v2.Title());
            take(tags.artist, v2.Artist());
            take(tags.album, v2.Album());
            take(tags.year, v2.Year());
            // Several comments come joined by a zero character (lame writes
            // its comment twice, once described as the ID3v1 one): the
            // track carries the first.
            take(tags.comment, v2.Comment().section(QChar(u'\0'), 0, 0));
            take(tags.track, v2.Track());
            const QString coded = id3::cMP3ID3v2::GenreName(v2.Genre());
            take(tags.genre, coded.isEmpty() ? v2.OtherGenreName() : coded);
        }
    } catch (const id3::Id3Error& failure) {
        // A tag that cannot be read leaves the decoder's tags in place; the
        // log says why the track did not get the tag editor's reading.
        qWarning().noquote() << QStringLiteral("vantrel: the tags of %1 could not be read, the "
                                               "decoder's are used: %2")
                                    .arg(path, QString::fromUtf8(failure.what()));
        return std::nullopt;
    }
    if (!found) {
        return std::nullopt;
    }
    return tags;
}

} // namespace vantrel::tracks
