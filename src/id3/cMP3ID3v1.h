#pragma once

#include <QString>

namespace vantrel::id3 {

// The ID3v1.1 block: the last 128 bytes of an MP3 file, starting with "TAG".
// Text is Latin-1; characters outside it are written as "?".
//
// Layout (offsets in the block): 0 "TAG", 3 title (30), 33 artist (30),
// 63 album (30), 93 year (4), 97 comment (28), 125 zero, 126 track, 127 genre.
// Text fields are space-padded and cut to their width when written.
//
// Every failure throws Id3Error with source "<executable>.cMP3ID3v1".
class cMP3ID3v1 {
public:
    QString MP3File() const { return m_MP3File; }
    // Stores the path, resets every field and reads the block.
    void setMP3File(const QString& path);

    bool HasID3v1Tag() const { return m_HasID3v1Tag; }

    QString Title() const { return m_Title; }
    void setTitle(const QString& value) { m_Title = value; }
    QString Artist() const { return m_Artist; }
    void setArtist(const QString& value) { m_Artist = value; }
    QString Album() const { return m_Album; }
    void setAlbum(const QString& value) { m_Album = value; }
    QString Year() const { return m_Year; }
    void setYear(const QString& value) { m_Year = value; }
    QString Comment() const { return m_Comment; }
    void setComment(const QString& value) { m_Comment = value; }
    quint8 Track() const { return m_Track; }
    void setTrack(quint8 value) { m_Track = value; }
    // 255 means none.
    quint8 Genre() const { return m_Genre; }
    void setGenre(quint8 value) { m_Genre = value; }

    // Writes the block over the old one, or appends it (the file grows by
    // exactly 128 bytes), also to a file of 128 bytes or less that holds MPEG
    // audio (one short frame). An empty file, or one that is not MPEG audio
    // (a WAV, OGG, APE or WMA file, text), raises kErrorNotValidMp3 and is
    // left untouched.
    void Update();

    static QString GenreName(int genre);

    static constexpr int kBlockSize = 128;

private:
    void reset();

    QString m_MP3File;
    bool m_HasID3v1Tag = false;
    QString m_Title;
    QString m_Artist;
    QString m_Album;
    QString m_Year;
    QString m_Comment;
    quint8 m_Track = 0;
    quint8 m_Genre = 255;
};

} // namespace vantrel::id3
