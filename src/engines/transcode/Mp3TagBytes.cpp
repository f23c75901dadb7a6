#include "engines/transcode/Mp3TagBytes.h"

#include "id3/RecordingDate.h"

#include <QRegularExpression>

#include <array>

namespace vantrel::engines {

namespace {

// ID3v1 genres 0 to 147 (with the Winamp extensions).
constexpr std::array<const char*, 148> kGenres = {"Blues",
                                                  "Classic Rock",
                                                  "Country",
                                                  "Dance",
                                                  "Disco",
                                                  "Funk",
                                                  "Grunge",
                                                  "Hip-Hop",
                                                  "Jazz",
                                                  "Metal",
                                                  "New Age",
                                                  "Oldies",
                                                  "Other",
                                                  "Pop",
                                                  "R&B",
                                                  "Rap",
                                                  "Reggae",
                                                  "Rock",
                                                  "Techno",
                                                  "Industrial",
                                                  "Alternative",
                                                  "Ska",
                                                  "Death Metal",
                                                  "Pranks",
                                                  "Soundtrack",
                                                  "Euro-Techno",
                                                  "Ambient",
                                                  "Trip-Hop",
                                                  "Vocal",
                                                  "Jazz+Funk",
                                                  "Fusion",
                                                  "Trance",
                                                  "Classical",
                                                  "Instrumental",
                                                  "Acid",
                                                  "House",
                                                  "Game",
                                                  "Sound Clip",
                                                  "Gospel",
                                                  "Noise",
                                                  "AlternRock",
                                                  "Bass",
                                                  "Soul",
                                                  "Punk",
                                                  "Space",
                                                  "Meditative",
                                                  "Instrumental Pop",
                                                  "Instrumental Rock",
                                                  "Ethnic",
                                                  "Gothic",
                                                  "Darkwave",
                                                  "Techno-Industrial",
                                                  "Electronic",
                                                  "Pop-Folk",
                                                  "Eurodance",
                                                  "Dream",
                                                  "Southern Rock",
                                                  "Comedy",
                                                  "Cult",
                                                  "Gangsta",
                                                  "Top 40",
                                                  "Christian Rap",
                                                  "Pop/Funk",
                                                  "Jungle",
                                                  "Native American",
                                                  "Cabaret",
                                                  "New Wave",
                                                  "Psychadelic",
                                                  "Rave",
                                                  "Showtunes",
                                                  "Trailer",
                                                  "Lo-Fi",
                                                  "Tribal",
                                                  "Acid Punk",
                                                  "Acid Jazz",
                                                  "Polka",
                                                  "Retro",
                                                  "Musical",
                                                  "Rock & Roll",
                                                  "Hard Rock",
                                                  "Folk",
                                                  "Folk-Rock",
                                                  "National Folk",
                                                  "Swing",
                                                  "Fast Fusion",
                                                  "Bebob",
                                                  "Latin",
                                                  "Revival",
                                                  "Celtic",
                                                  "Bluegrass",
                                                  "Avantgarde",
                                                  "Gothic Rock",
                                                  "Progressive Rock",
                                                  "Psychedelic Rock",
                                                  "Symphonic Rock",
                                                  "Slow Rock",
                                                  "Big Band",
                                                  "Chorus",
                                                  "Easy Listening",
                                                  "Acoustic",
                                                  "Humour",
                                                  "Speech",
                                                  "Chanson",
                                                  "Opera",
                                                  "Chamber Music",
                                                  "Sonata",
                                                  "Symphony",
                                                  "Booty Bass",
                                                  "Primus",
                                                  "Porn Groove",
                                                  "Satire",
                                                  "Slow Jam",
                                                  "Club",
                                                  "Tango",
                                                  "Samba",
                                                  "Folklore",
                                                  "Ballad",
                                                  "Power Ballad",
                                                  "Rhythmic Soul",
                                                  "Freestyle",
                                                  "Duet",
                                                  "Punk Rock",
                                                  "Drum Solo",
                                                  "A capella",
                                                  "Euro-House",
                                                  "Dance Hall",
                                                  "Goa",
                                                  "Drum & Bass",
                                                  "Club-House",
                                                  "Hardcore",
                                                  "Terror",
                                                  "Indie",
                                                  "BritPop",
                                                  "",
                                                  "Polsk Punk",
                                                  "Beat",
                                                  "Christian Gangsta Rap",
                                                  "Heavy Metal",
                                                  "Black Metal",
                                                  "Crossover",
                                                  "Contemporary Christian",
                                                  "Christian Rock",
                                                  "Merengue",
                                                  "Salsa",
                                                  "Thrash Metal",
                                                  "Anime",
                                                  "JPop",
                                                  "Synthpop"};

bool fitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

void appendBigEndian32(QByteArray& out, quint32 value) {
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8));
    out.append(char(value));
}

// Encoding byte 0 (Latin-1) or 1 (UTF-16 with byte-order mark).
QByteArray encodeText(const QString& text, bool utf16, bool terminate) {
    QByteArray bytes;
    if (utf16) {
        bytes.append(char(0xFF)).append(char(0xFE));
        for (const QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        }
        if (terminate) {
            bytes.append(2, '\0');
        }
    } else {
        bytes = text.toLatin1();
        if (terminate) {
            bytes.append('\0');
        }
    }
    return bytes;
}

void appendFrame(QByteArray& tag, const char* id, const QByteArray& body) {
    tag.append(id, 4);
    appendBigEndian32(tag, quint32(body.size()));
    tag.append(2, '\0'); // flags
    tag.append(body);
}

void appendTextFrame(QByteArray& tag, const char* id, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    const bool utf16 = !fitsLatin1(text);
    QByteArray body(1, char(utf16 ? 1 : 0));
    body.append(encodeText(text, utf16, false));
    appendFrame(tag, id, body);
}

void appendComment(QByteArray& tag, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    const bool utf16 = !fitsLatin1(text);
    QByteArray body(1, char(utf16 ? 1 : 0));
    body.append("eng", 3);
    body.append(encodeText(QString(), utf16, true)); // empty description
    body.append(encodeText(text, utf16, false));
    appendFrame(tag, "COMM", body);
}

// TXXX: encoding, description ended by a terminator, value.
void appendUserText(QByteArray& tag, const QString& description, const QString& value) {
    const bool utf16 = !fitsLatin1(description) || !fitsLatin1(value);
    QByteArray body(1, char(utf16 ? 1 : 0));
    body.append(encodeText(description, utf16, true));
    body.append(encodeText(value, utf16, false));
    appendFrame(tag, "TXXX", body);
}

// Latin-1 text cut or zero-filled to the field's width.
QByteArray fixedLatin1(const QString& text, int width) {
    QByteArray bytes;
    for (const QChar c : text.left(width)) {
        bytes.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    }
    bytes.append(width - bytes.size(), '\0');
    return bytes;
}

} // namespace

QByteArray buildId3v2Tag(const AudioTags& tags, int padding) {
    return buildId3v2Tag(tags, {}, CoverArt{}, padding);
}

QByteArray buildId3v2Tag(const AudioTags& tags,
                         const std::vector<std::pair<QString, QString>>& userTexts,
                         const CoverArt& cover, int padding) {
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
    appendComment(frames, tags.comment);
    for (const auto& [description, value] : userTexts) {
        appendUserText(frames, description, value);
    }
    if (!cover.isEmpty()) {
        constexpr char kFrontCover = 3;
        QByteArray body(1, '\0'); // Latin-1: the description is empty
        body.append(cover.mimeType).append('\0').append(kFrontCover).append('\0');
        body.append(cover.data);
        appendFrame(frames, "APIC", body);
    }
    frames.append(padding, '\0');

    QByteArray tag("ID3\x03\x00\x00", 6);
    const quint32 size = quint32(frames.size());
    tag.append(char((size >> 21) & 0x7F)).append(char((size >> 14) & 0x7F));
    tag.append(char((size >> 7) & 0x7F)).append(char(size & 0x7F));
    tag.append(frames);
    return tag;
}

QByteArray buildId3v1Tag(const AudioTags& tags) {
    QByteArray block("TAG", 3);
    block.append(fixedLatin1(tags.title, 30));
    block.append(fixedLatin1(tags.artist, 30));
    block.append(fixedLatin1(tags.album, 30));
    block.append(fixedLatin1(tags.year, 4));
    bool numeric = false;
    // "3/12" is track 3 of 12.
    const int track = tags.track.section(QLatin1Char('/'), 0, 0).trimmed().toInt(&numeric);
    if (numeric && track > 0 && track < 256) {
        block.append(fixedLatin1(tags.comment, 28));
        block.append('\0').append(char(track));
    } else {
        block.append(fixedLatin1(tags.comment, 30));
    }
    block.append(char(id3v1GenreNumber(tags.genre)));
    return block;
}

int id3v1GenreNumber(const QString& genre) {
    const QString text = genre.trimmed();
    if (text.isEmpty()) {
        return 255;
    }
    static const QRegularExpression numbered(QStringLiteral("^\\(?(\\d{1,3})\\)?$"));
    const auto match = numbered.match(text);
    if (match.hasMatch()) {
        const int number = match.captured(1).toInt();
        return number < int(kGenres.size()) && kGenres[std::size_t(number)][0] ? number : 255;
    }
    for (std::size_t i = 0; i < kGenres.size(); ++i) {
        if (kGenres[i][0] && text.compare(QLatin1String(kGenres[i]), Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return 255;
}

} // namespace vantrel::engines
