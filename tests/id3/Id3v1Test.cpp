/*
 * Checks cMP3ID3v1 against the 128-byte block at the end of a file: the exact bytes Update writes,
 * how fields read back, cut lengths, the version 1.0 comment, files with no room for audio, open
 * failures and the genre table. Most tests write fake audio, or audio followed by a hand-made
 * block, into a ScopedProgramHome scratch folder, load it with setMP3File and compare the file's
 * bytes or the getters. A read-back is done by calling setMP3File on the same path again, which
 * rereads the block.
 */
#include "Id3TestSupport.h"
#include "TestEnvironment.h"

#include "id3/GenreTable.h"
#include "id3/Id3Error.h"
#include "id3/cMP3ID3v1.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using vantrel::id3::cMP3ID3v1;
using vantrel::id3::Id3Error;
using vantrel::id3::test::fakeAudio;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

QByteArray block(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                 const QByteArray& year, const QByteArray& comment30, char track, char genre) {
    // Each field is cut to its width and zero-filled, so a longer value never shifts the later
    // fields.
    const auto field = [](QByteArray value, int width) {
        value = value.left(width);
        return value + QByteArray(width - value.size(), '\0');
    };
    // 3 + 30 + 30 + 30 + 4 + 30 = 127 bytes; the track then overwrites the comment's last byte at
    // offset 126, and the genre makes byte 128.
    QByteArray b = "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) +
                   field(year, 4) + field(comment30, 30);
    b[126] = track;
    b += genre;
    return b;
}

} // namespace

TEST(Id3v1, WritesTheExactBlockAndReadsItBack) {
    ScopedProgramHome home;
    const QByteArray audio = fakeAudio(3);
    const QString path = writeFile(home.scratch() + "/a.mp3", audio);
    cMP3ID3v1 tag;
    tag.setMP3File(path);
    EXPECT_FALSE(tag.HasID3v1Tag());
    // A fresh object holds genre 255 and track 0 before any tag is found.
    EXPECT_EQ(tag.Genre(), 255);
    EXPECT_EQ(tag.Track(), 0);
    tag.setTitle("  Title  ");
    tag.setArtist("Artist");
    tag.setAlbum("Album");
    tag.setYear("1999");
    tag.setComment("Comment");
    tag.setTrack(7);
    tag.setGenre(17);
    tag.Update();

    const QByteArray bytes = readFile(path);
    ASSERT_EQ(bytes.size(), audio.size() + 128);
    EXPECT_EQ(bytes.left(audio.size()), audio);
    // Update fills fields with spaces, not zeros; the comment gets 28 bytes, then a zero byte,
    // track 7 and genre 17 (0x11).
    const QByteArray expected =
        "TAG" + QByteArray("  Title  ").leftJustified(30, ' ') +
        QByteArray("Artist").leftJustified(30, ' ') + QByteArray("Album").leftJustified(30, ' ') +
        "1999" + QByteArray("Comment").leftJustified(28, ' ') + QByteArray("\0\x07\x11", 3);
    EXPECT_EQ(bytes.right(128), expected);

    cMP3ID3v1 again;
    again.setMP3File(path);
    EXPECT_TRUE(again.HasID3v1Tag());
    EXPECT_EQ(again.Title(), "Title"); // filling and edge spaces trimmed
    EXPECT_EQ(again.Comment(), "Comment");
    EXPECT_EQ(again.Track(), 7);
    EXPECT_EQ(again.Genre(), 17);

    // A second update finds the block: same length.
    again.setTitle("Other");
    again.Update();
    EXPECT_EQ(QFileInfo(path).size(), audio.size() + 128);
}

TEST(Id3v1, CutsLongValuesAndReplacesNonLatin1) {
    ScopedProgramHome home;
    const QString path = writeFile(home.scratch() + "/a.mp3", fakeAudio(2));
    cMP3ID3v1 tag;
    tag.setMP3File(path);
    // 31 characters are cut to the field's 30, and the comment's 29 to 28, because its last two
    // bytes hold the zero and the track.
    tag.setTitle(QString(31, 'x'));
    tag.setComment(QString(29, 'c'));
    // ☃ has no Latin-1 byte and becomes '?'; é is Latin-1 and is kept.
    tag.setArtist(QStringLiteral("Snow \u2603 é"));
    // The year is cut to its four bytes: 20245 reads back as 2024.
    tag.setYear("20245");
    tag.Update();
    tag.setMP3File(path);
    EXPECT_EQ(tag.Title(), QString(30, 'x'));
    EXPECT_EQ(tag.Comment(), QString(28, 'c'));
    EXPECT_EQ(tag.Artist(), QStringLiteral("Snow ? é"));
    EXPECT_EQ(tag.Year(), "2024");
}

TEST(Id3v1, Version10CommentGivesItsLastCharacterAsTrack) {
    ScopedProgramHome home;
    // 30 characters fill the comment with no zero at offset 125; block() writes '3' at offset 126,
    // which was already the comment's last character.
    const QByteArray comment30 = "abcdefghijklmnopqrstuvwxyz0123";
    const QString path = writeFile(home.scratch() + "/a.mp3",
                                   fakeAudio(2) + block("T", "A", "B", "1990", comment30, '3', 2));
    cMP3ID3v1 tag;
    tag.setMP3File(path);
    // Only 28 characters come back as the comment, while byte 126 reads as track '3' (51) even in
    // this 1.0 layout.
    EXPECT_EQ(tag.Comment(), comment30.left(28));
    EXPECT_EQ(tag.Track(), '3');
    EXPECT_EQ(tag.Genre(), 2);
}

TEST(Id3v1, ZeroBytesAndFillingSpacesAreDroppedFromFields) {
    ScopedProgramHome home;
    const QString path = writeFile(
        home.scratch() + "/a.mp3",
        fakeAudio(2) + block(QByteArray("Ti\0tle", 6), " \tArtist\t ", "", "", "", 0, '\xFF'));
    cMP3ID3v1 tag;
    tag.setMP3File(path);
    EXPECT_EQ(tag.Title(), "Title");
    EXPECT_EQ(tag.Artist(), "\tArtist\t");
}

TEST(Id3v1, SmallAndEmptyFiles) {
    ScopedProgramHome home;
    // Exactly 128 bytes that look like a tag: no tag, and no audio either, so
    // Update refuses it in words and leaves it alone.
    const QByteArray only = block("T", "A", "B", "1990", "c", 1, 1);
    const QString small = writeFile(home.scratch() + "/small.mp3", only);
    cMP3ID3v1 tag;
    tag.setMP3File(small);
    EXPECT_FALSE(tag.HasID3v1Tag());
    tag.setTitle("new");
    try {
        tag.Update();
        ADD_FAILURE() << "a file without audio took a tag";
    } catch (const Id3Error& error) {
        EXPECT_EQ(error.number(), vantrel::id3::kErrorNotValidMp3);
        EXPECT_TRUE(error.description().contains("holds no MPEG audio"))
            << error.description().toStdString();
    }
    // A refused Update leaves every byte of the file as it was.
    EXPECT_EQ(readFile(small), only);

    const QString empty = writeFile(home.scratch() + "/empty.mp3", {});
    tag.setMP3File(empty);
    try {
        tag.Update();
        FAIL() << "no error";
    } catch (const Id3Error& error) {
        // An empty file is refused with a different number than the 128-byte one, and the message
        // is built from the path.
        EXPECT_EQ(error.number(), -2147217407);
        EXPECT_EQ(error.description(), empty + " is not a valid MP3 file.");
        EXPECT_TRUE(error.source().endsWith(".cMP3ID3v1")) << error.source().toStdString();
        EXPECT_EQ(error.source(), "id3_tests.cMP3ID3v1");
    }
    // Nothing is appended to the empty file.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST(Id3v1, MissingFileRaisesTheOpenFailure) {
    cMP3ID3v1 tag;
    try {
        tag.setMP3File("/nonexistent/folder/x.mp3");
        FAIL() << "no error";
    } catch (const Id3Error& error) {
        EXPECT_EQ(error.number(), ENOENT);
        EXPECT_TRUE(error.description().startsWith("/nonexistent/folder/x.mp3: "));
    }
    // The path is kept even though opening failed, and a later Update still raises.
    EXPECT_EQ(tag.MP3File(), "/nonexistent/folder/x.mp3");
    EXPECT_THROW(tag.Update(), Id3Error);
}

TEST(Id3v1, ResetBetweenFiles) {
    ScopedProgramHome home;
    const QString tagged = writeFile(home.scratch() + "/t.mp3",
                                     fakeAudio(2) + block("T", "A", "B", "1990", "c", 4, 9));
    const QString plain = writeFile(home.scratch() + "/p.mp3", fakeAudio(2));
    cMP3ID3v1 tag;
    tag.setMP3File(tagged);
    EXPECT_EQ(tag.Genre(), 9);
    // Switching files resets every field, so nothing of the tagged file's block carries over.
    tag.setMP3File(plain);
    EXPECT_FALSE(tag.HasID3v1Tag());
    EXPECT_EQ(tag.Title(), "");
    EXPECT_EQ(tag.Genre(), 255);
    EXPECT_EQ(tag.Track(), 0);
    tag.Update();
    // The appended block ends with a zero byte, track 0 and genre 255.
    EXPECT_EQ(readFile(plain).right(3), QByteArray("\0\0\xFF", 3));
}

TEST(Id3v1, GenreTable) {
    struct Case {
        int code;
        const char* name;
    };
    // Code 123, every code from 148 up, and negative codes have no name.
    const Case cases[] = {{0, "Blues"},
                          {17, "Rock"},
                          {78, "Rock 'n'Roll"},
                          {79, "Hard Rock"},
                          {122, "Drum Solo"},
                          {123, ""},
                          {124, "Euro - House"},
                          {147, "Synth Pop"},
                          {148, ""},
                          {254, ""},
                          {255, ""},
                          {-1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(cMP3ID3v1::GenreName(c.code), QString::fromLatin1(c.name)) << c.code;
    }
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        named += vantrel::id3::genreName(code).isEmpty() ? 0 : 1;
    }
    // Codes 0 to 147 are 148 codes; with 123 unnamed that leaves 147 names among the 256 byte
    // values.
    EXPECT_EQ(named, 147);
}
