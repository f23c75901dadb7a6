#pragma once

#include "id3/RecordingDate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vantrel::id3 {

// The ID3v2 tag at the start of an MP3 file. Reads versions 2.2, 2.3 and 2.4
// (unsynchronisation, extended headers and version 2.4 frame flags
// included) into named properties and a store of frames; writes the whole tag
// back as version 2.3, or as version 2.4 when it was read as one (its date
// then goes back into one TDRC frame, frame sizes are syncsafe).
//
// The frame store keeps every frame as content bytes under its four-letter ID,
// IDs in the order they were first read or added, instances of one ID
// numbered from 1. Frames the class does not interpret are written back byte
// for byte; frames it cannot decode (encrypted) are kept outside the store
// and written back whole, header and flags included.
//
// Setters write text as encoding 0 (Latin-1) when it fits, else as encoding 1
// (UTF-16 with byte-order mark):
//   TIT2 TPE1 TALB TYER TRCK TCOM TOPE TCOP TENC   enc text term
//   TCON                                           enc "(" Genre ")" OtherGenreName term
//   COMM USLT                                      enc "eng" 00 text term
//   WXXX                                           00 00 Latin-1 URL 00
// (Older files hold COMM as enc "nt" 00 text term, USLT and WXXX as enc text
// term; they still read.)
//   WOAF WOAR WCOM                                 Latin-1 text 00
//   PCNT                                           big-endian count, 4 bytes or more
// COMM and USLT setters replace only the frame of the same language and
// description ("eng", none): other languages and described ones stay.
//
// A version 2.4 TDRC (recording time) is read as TYER, TDAT and TIME, so that
// the tag written back holds one date that version 2.3 readers know.
//
// The tag is written as "ID3" 03 00 00, a syncsafe size, the frames (ID, plain
// 32-bit size, flags 00 00, content) in store order and 4 zero bytes. When it
// fits in the old tag it is written in place over the old tag's room, the
// rest of which is zeroed (nothing else is touched);
// otherwise the file is rebuilt beside itself with room of a multiple of 2048
// bytes where the old tag was (at the start when there was none) and renamed
// over the original.
//
// Every failure throws Id3Error with source "<executable>.cMP3ID3v2".
class cMP3ID3v2 {
public:
    QString MP3File() const { return m_MP3File; }
    // Stores the path, empties the store, resets the properties, reads the tag.
    void setMP3File(const QString& path);

    bool HasID3v2Tag() const { return m_HasID3v2Tag; }
    quint8 ID3v2TagVersion() const { return m_TagVersion; }
    quint8 TagVersion() const { return m_TagVersion; }

    QString Title() const { return m_Title; }
    void setTitle(const QString& value);
    QString Artist() const { return m_Artist; }
    void setArtist(const QString& value);
    QString Album() const { return m_Album; }
    void setAlbum(const QString& value);
    // From TYER, or the year of version 2.4's TDRC when there is no TYER.
    QString Year() const { return m_Year; }
    // TYER gets the four-digit year of a date ("1997-06-02"), TDAT its day and
    // month and TIME its time where the date has them; a TDAT or TIME the
    // date does not have is removed.
    void setYear(const QString& value);
    QString Track() const { return m_Track; }
    void setTrack(const QString& value);
    // Several COMM frames read as one text joined by a zero character and CR LF.
    QString Comment() const { return m_Comment; }
    void setComment(const QString& value);
    // 255 means none.
    quint8 Genre() const { return m_Genre; }
    void setGenre(quint8 value);
    QString OtherGenreName() const { return m_OtherGenreName; }
    void setOtherGenreName(const QString& value);
    QString Composer() const { return m_Composer; }
    void setComposer(const QString& value);
    QString OriginalArtist() const { return m_OriginalArtist; }
    void setOriginalArtist(const QString& value);
    QString Copyright() const { return m_Copyright; }
    void setCopyright(const QString& value);
    QString EncodedBy() const { return m_EncodedBy; }
    void setEncodedBy(const QString& value);
    QString LinkTo() const { return m_LinkTo; }
    void setLinkTo(const QString& value);
    QString AudioURL() const { return m_AudioURL; }
    void setAudioURL(const QString& value);
    QString ArtistURL() const { return m_ArtistURL; }
    void setArtistURL(const QString& value);
    QString BuyURL() const { return m_BuyURL; }
    void setBuyURL(const QString& value);
    QString Lyrics() const { return m_Lyrics; }
    void setLyrics(const QString& value);
    QString PlayCounter() const { return m_PlayCounter; }
    // A whole number from 0 up (kErrorInvalidArgument otherwise); empty
    // removes the counter.
    void setPlayCounter(const QString& value);

    // Writes the tag into the file. A file that is not MPEG audio (another
    // container, or no MPEG frame at all) is refused with kErrorNotValidMp3
    // and left untouched.
    void Update();

    // The frame store.
    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    // The ID at position index, counted from 1; kErrorSubscriptOutOfRange outside.
    QString Frame(int index) const;
    QStringList FrameIds() const;
    int TagsInFrame(const QString& frame) const;
    // Content bytes of instance tagIndex (from 1); kErrorInvalidArgument when absent.
    QByteArray FrameContent(const QString& frame, int tagIndex) const;
    // What the properties would show of that instance.
    QString FrameValue(const QString& frame, int tagIndex) const;
    // Adds an instance whose content is sTag (Latin-1) and one zero byte. The
    // ID must be four characters A-Z or 0-9 (kErrorInvalidArgument otherwise).
    void AddTag(const QString& sFrame, const QString& sTag);
    // The same with content bytes as given, nothing appended.
    void AddFrameContent(const QString& sFrame, const QByteArray& content);
    // kErrorInvalidArgument when the ID or instance is not there.
    void RemoveFrame(const QString& frame);
    void RemoveTag(const QString& sFrame, int tagIndex);

    static QString GenreName(int genre);

    // The tag as Update writes it, size field left for Update to fill.
    QByteArray TagImage() const;

private:
    struct FrameSlot {
        QByteArray id;
        std::vector<QByteArray> contents;
    };

    void reset();
    void storeFrame(const QByteArray& id, const QByteArray& content);
    void applyValue(const QByteArray& id, const QString& value);
    void parseGenre(const QString& value);
    void replaceFrame(const char* id, const QByteArray& content);
    void replaceDescribedFrame(const char* id, const QByteArray& content);
    void removeFrame(const char* id);
    // TYER, TDAT and TIME as the store holds them.
    Id3v23Date storedDate() const;
    void rebuildGenre();
    // Version 2.4's TDRC becomes TYER, TDAT and TIME, which version 2.3 readers know.
    void convertRecordingTime();
    std::vector<FrameSlot>::iterator findSlot(const QByteArray& id);
    std::vector<FrameSlot>::const_iterator findSlot(const QByteArray& id) const;

    QString m_MP3File;
    bool m_HasID3v2Tag = false;
    quint8 m_TagVersion = 0;
    QString m_Title;
    QString m_Artist;
    QString m_Album;
    QString m_Year;
    QString m_Track;
    QString m_Comment;
    quint8 m_Genre = 255;
    QString m_OtherGenreName;
    QString m_Composer;
    QString m_OriginalArtist;
    QString m_Copyright;
    QString m_EncodedBy;
    QString m_LinkTo;
    QString m_AudioURL;
    QString m_ArtistURL;
    QString m_BuyURL;
    QString m_Lyrics;
    QString m_PlayCounter;
    std::vector<FrameSlot> m_frames;
    // Whole frames that cannot be decoded, in the tag's own version.
    std::vector<QByteArray> m_undecodedFrames;
};

} // namespace vantrel::id3
