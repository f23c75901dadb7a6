/*
 * Turns an AudioTags record into the two tag blocks of an MP3 file. One is an ID3v2 tag whose
 * frames are built by id3/ helpers in a fixed order and sized by a header. The other is a fixed
 * ID3v1 block for the end of the file. Both take their genre number from the shared id3 genre
 * table.
 */
#include "engines/transcode/Mp3TagBytes.h"

#include "id3/GenreTable.h"
#include "id3/Id3v1Block.h"
#include "id3/Id3v2Layout.h"
#include "id3/Id3v2Text.h"
#include "id3/RecordingDate.h"

namespace vantrel::engines {

namespace {

// A frame is written only for a non-empty text, so an unset tag leaves no empty frame behind.
void appendTextFrame(QByteArray& frames, const char* id, const QString& text) {
    if (!text.isEmpty()) {
        frames += id3::frameBytes(id, id3::textFrameContent(text, id3::Terminator::Omitted));
    }
}

} // namespace

QByteArray buildId3v2Tag(const AudioTags& tags, int padding) {
    return buildId3v2Tag(tags, {}, CoverArt{}, padding);
}

QByteArray buildId3v2Tag(const AudioTags& tags,
                         const std::vector<std::pair<QString, QString>>& userTexts,
                         const CoverArt& cover, int padding) {
    // When there is no text, no user text and no picture, nothing is returned at all, not even a
    // header or padding.
    if (tags.isEmpty() && userTexts.empty() && cover.isEmpty()) {
        return {};
    }
    QByteArray frames;
    appendTextFrame(frames, "TIT2", tags.title);
    appendTextFrame(frames, "TPE1", tags.artist);
    appendTextFrame(frames, "TALB", tags.album);
    appendTextFrame(frames, "TRCK", tags.track);
    // TYER holds the year alone; a full date (OGG, WMA and APE tags hold
    // one) gives its day and month to TDAT.
    const id3::Id3v23Date date = id3::splitRecordingDate(tags.year);
    appendTextFrame(frames, "TYER", date.year);
    appendTextFrame(frames, "TDAT", date.dayMonth);
    appendTextFrame(frames, "TIME", date.time);
    appendTextFrame(frames, "TCON", tags.genre);
    if (!tags.comment.isEmpty()) {
        frames += id3::frameBytes("COMM",
                                  id3::commentFrameContent(tags.comment, id3::Terminator::Omitted));
    }
    for (const auto& [description, value] : userTexts) {
        frames += id3::frameBytes(
            "TXXX", id3::userTextFrameContent(description, value, id3::Terminator::Omitted));
    }
    if (!cover.isEmpty()) {
        constexpr char kFrontCover = 3;
        frames += id3::frameBytes("APIC",
                                  id3::pictureFrameContent(cover.mimeType, kFrontCover, cover.data));
    }
    // The padding is appended to the frames before the header is made, so the header's size counts
    // it: 200 bytes of frames with the default 1024 give a size of 1224.
    frames.append(padding, '\0');
    return id3::tagHeader(quint32(frames.size())) + frames;
}

QByteArray buildId3v1Tag(const AudioTags& tags) {
    id3::Id3v1Fields fields{tags.title, tags.artist, tags.album, tags.year, tags.comment};
    bool numeric = false;
    // "3/12" is track 3 of 12.
    const int track = tags.track.section(QLatin1Char('/'), 0, 0).trimmed().toInt(&numeric);
    if (numeric && track > 0 && track < 256) {
        fields.track = quint8(track);
    }
    fields.genre = quint8(id3v1GenreNumber(tags.genre));
    return id3::encodeId3v1Block(fields, id3::Id3v1Filling::Zeros);
}

int id3v1GenreNumber(const QString& genre) {
    return id3::genreNumber(genre);
}

} // namespace vantrel::engines
