/*
 * Checks the bytes that buildId3v1Tag, id3v1GenreNumber and buildId3v2Tag produce. The first test
 * covers the fixed 128-byte ID3v1 block with its cut fields, track byte and genre number. The last
 * reads back an ID3v2.3 tag's size, text encodings and padding byte by byte.
 */
#include "engines/transcode/Mp3TagBytes.h"

#include <gtest/gtest.h>

using namespace vantrel::engines;

namespace {

TEST(Mp3TagBytesTest, Id3v1FieldsAreCutAndNumbered) {
    AudioTags tags;
    tags.title = QStringLiteral("A title that is much longer than thirty characters");
    tags.artist = QStringLiteral("Ärtist 日本");
    tags.year = QStringLiteral("19999");
    tags.track = QStringLiteral("3/12");
    tags.genre = QStringLiteral("hard rock");
    tags.comment = QStringLiteral("c");
    const QByteArray block = buildId3v1Tag(tags);
    ASSERT_EQ(block.size(), 128);
    EXPECT_EQ(block.left(3), QByteArray("TAG"));
    EXPECT_EQ(block.mid(3, 30), QByteArray("A title that is much longer th"));
    // Ä fits Latin-1 as one byte, each CJK character becomes '?', and a zero follows.
    EXPECT_EQ(block.mid(33, 10), QByteArray("\xC4rtist ??\0", 10));
    EXPECT_EQ(block.mid(93, 4), QByteArray("1999"));
    // A zero at 125 followed by the track number at 126 marks the track form; "3/12" gives 3.
    EXPECT_EQ(block.at(125), '\0');
    EXPECT_EQ(quint8(block.at(126)), 3);
    EXPECT_EQ(quint8(block.at(127)), 79);

    tags.track = QStringLiteral("A side");
    tags.comment = QString(30, QLatin1Char('x'));
    const QByteArray v10 = buildId3v1Tag(tags);
    EXPECT_EQ(v10.mid(97, 30), QByteArray(30, 'x')) << "no track: the comment takes 30 bytes";
}

TEST(Mp3TagBytesTest, GenreNumbers) {
    EXPECT_EQ(id3v1GenreNumber(QStringLiteral("Blues")), 0);
    EXPECT_EQ(id3v1GenreNumber(QStringLiteral("(17)")), 17);
    EXPECT_EQ(id3v1GenreNumber(QStringLiteral("147")), 147);
    EXPECT_EQ(id3v1GenreNumber(QStringLiteral("148")), 255);
    EXPECT_EQ(id3v1GenreNumber(QStringLiteral("Nonexistent")), 255);
    EXPECT_EQ(id3v1GenreNumber(QString()), 255);
}

TEST(Mp3TagBytesTest, Id3v2HasSizeTextEncodingsAndPadding) {
    EXPECT_TRUE(buildId3v2Tag(AudioTags{}).isEmpty());
    AudioTags tags;
    tags.title = QStringLiteral("Tëst");  // Latin-1
    tags.artist = QStringLiteral("Тест"); // needs UTF-16
    const QByteArray tag = buildId3v2Tag(tags, 100);
    ASSERT_TRUE(tag.startsWith(QByteArray("ID3\x03\x00\x00", 6)));
    // Each size byte holds 7 bits, and the size counts everything after the 10-byte header.
    const int size = (tag[6] << 21) | (tag[7] << 14) | (tag[8] << 7) | tag[9];
    EXPECT_EQ(size + 10, tag.size());
    // TIT2: 4 id + 4 size + 2 flags, encoding 0, 4 Latin-1 bytes.
    EXPECT_EQ(tag.mid(10, 15), QByteArray("TIT2\0\0\0\x05\0\0\0T\xEBst", 15));
    // TPE1: encoding 1, byte-order mark, UTF-16LE.
    EXPECT_EQ(tag.mid(25, 10), QByteArray("TPE1\0\0\0\x0B\0\0", 10));
    // The TPE1 size 0x0B is 11: the encoding byte, a 2-byte mark and 4 characters of 2 bytes each.
    EXPECT_EQ(tag.mid(35, 3), QByteArray("\x01\xFF\xFE", 3));
    EXPECT_EQ(tag.right(100), QByteArray(100, '\0'));
}

} // namespace
