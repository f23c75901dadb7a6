// Tags as other programs write them: encodings, unsynchronisation, extended
// headers, version 2.4 frame flags, and broken sizes.
#include "Id3TestSupport.h"
#include "TestEnvironment.h"

#include "id3/Id3Error.h"
#include "id3/cMP3ID3v2.h"

#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace vantrel::id3;
using namespace vantrel::id3::test;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

class Id3v2Formats : public ::testing::Test {
protected:
    // Writes the given tag bytes followed by ten fake audio frames to f.mp3, overwriting it on
    // each call, and loads that file.
    cMP3ID3v2 read(const QByteArray& tagBytes) {
        cMP3ID3v2 t;
        t.setMP3File(writeFile(home.scratch() + "/f.mp3", tagBytes + audio));
        return t;
    }
    ScopedProgramHome home;
    const QByteArray audio = fakeAudio(10);
};

QByteArray deflate(const QByteArray& data) {
    // compressBound gives the largest zlib output this input can need; the buffer is then cut to
    // the length compress reports.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()));
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

} // namespace

TEST_F(Id3v2Formats, TextEncodings) {
    struct Case {
        const char* name;
        QByteArray content;
        QString value;
    };
    const QString snow = QStringLiteral("a\u00e9\u2603");
    // The first content byte is the ID3v2 encoding: 0 Latin-1, 1 UTF-16 with a byte order mark (FF
    // FE little-endian, FE FF big-endian), 2 UTF-16 big-endian without one, 3 UTF-8. Some cases
    // end in a terminator and some don't; both read the same. In the last case, version 2.4
    // zero-separated values read back joined by '/'.
    const Case cases[] = {
        {"latin1", QByteArray("\0a\xE9", 3), QStringLiteral("a\u00e9")},
        {"utf16 le bom",
         QByteArray("\x01\xFF\xFE"
                    "a\0\xE9\0\x03\x26\0\0",
                    11),
         snow},
        {"utf16 be bom", QByteArray("\x01\xFE\xFF\0a\0\xE9\x26\x03", 9), snow},
        {"utf16be", QByteArray("\x02\0a\0\xE9\x26\x03\0\0", 9), snow},
        {"utf8",
         QByteArray("\x03"
                    "a\xC3\xA9\xE2\x98\x83\0",
                    8),
         snow},
        {"v2.4 list",
         QByteArray("\x03"
                    "a\0b\0",
                    5),
         QStringLiteral("a/b")},
    };
    for (const Case& c : cases) {
        // Each case goes into both TIT2 and TPE1 of a version 2.4 tag, so both getters see the
        // same decoding.
        const cMP3ID3v2 t = read(tag(4, frame24("TIT2", c.content) + frame24("TPE1", c.content)));
        EXPECT_EQ(t.Title(), c.value) << c.name;
        EXPECT_EQ(t.Artist(), c.value) << c.name;
    }
}

TEST_F(Id3v2Formats, Utf8FramesOfVersion24AreStoredAsUtf16ForVersion23) {
    // COMM content: encoding 3, language "eng", description "dé" with its zero, then the text
    // "t☃".
    const QByteArray comm = QByteArray("\x03"
                                       "eng"
                                       "d\xC3\xA9\0t\xE2\x98\x83",
                                       12);
    // APIC content: encoding 3, MIME type with its zero, picture type 03, description "cé" with
    // its zero, then four image bytes.
    const QByteArray apic = QByteArray("\x03image/jpeg\0\x03"
                                       "c\xC3\xA9\0",
                                       17) +
                            QByteArray("\xFF\xD8\xFF\x00", 4);
    cMP3ID3v2 t = read(tag(4, frame24("COMM", comm) + frame24("APIC", apic)));
    // Comment() gives only the text after the description.
    EXPECT_EQ(t.Comment(), QStringLiteral("t\u2603"));
    // After reading, the frame is held in version 2.3 form: encoding 1, and each string,
    // description and text, gets its own FF FE mark and UTF-16 little-endian bytes, the
    // description keeping a 00 00 terminator.
    EXPECT_EQ(t.FrameContent("COMM", 1), QByteArray("\x01"
                                                    "eng\xFF\xFE"
                                                    "d\0\xE9\0\0\0\xFF\xFEt\0\x03\x26",
                                                    18));
    // Only the description is converted: the MIME type stays Latin-1, and the picture type and
    // image bytes are unchanged.
    EXPECT_EQ(t.FrameContent("APIC", 1), QByteArray("\x01image/jpeg\0\x03\xFF\xFE"
                                                    "c\0\xE9\0\0\0\xFF\xD8\xFF\x00",
                                                    25));
}

TEST_F(Id3v2Formats, UnsynchronisedVersion23Tag) {
    // Holds FF E0 and FF 00 and ends in FF, so unsynchronising adds a zero after each FF.
    const QByteArray binary("\xFF\xE0\xFF\x00\xFF", 5);
    const QByteArray frames =
        frame23("TIT2", QByteArray("\x01\xFF\xFEy\0", 5)) + frame23("PRIV", binary);
    const QByteArray body = unsynchronise(frames);
    // If unsynchronise changed nothing, the test would read a plain tag and prove nothing.
    ASSERT_NE(body, frames);
    // Flag 0x80 marks the version 2.3 tag as unsynchronised; the header counts the unsynchronised
    // body.
    const cMP3ID3v2 t = read(tagHeader(3, 0x80, static_cast<quint32>(body.size())) + body);
    EXPECT_EQ(t.Title(), "y");
    // The reader removes the inserted zeros, giving the binary back exactly.
    EXPECT_EQ(t.FrameContent("PRIV", 1), binary);
}

TEST_F(Id3v2Formats, ExtendedHeaders) {
    const QByteArray frames = frame23("TIT2", QByteArray("\0x", 2));
    // Version 2.3 extended header: a 4-byte size of 6 that does not count itself, then 6 bytes, 10
    // in all; flag 0x40 says it is present.
    const QByteArray ext3 = QByteArray("\0\0\0\x06\0\0\0\0\0\0", 10);
    const cMP3ID3v2 v3 = read(tag(3, ext3 + frames, 0, 0x40));
    EXPECT_EQ(v3.Title(), "x");
    // Only TIT2 is found, so the extended header's bytes were skipped and not read as a frame.
    EXPECT_EQ(v3.FrameIds(), QStringList{"TIT2"});

    // Version 2.4 extended header: a syncsafe size of 6 that counts itself, then one flag-byte
    // count and one flag byte.
    const QByteArray ext4 = syncsafeBytes(6) + QByteArray("\x01\0", 2);
    const cMP3ID3v2 v4 = read(tag(4, ext4 + frame24("TIT2", QByteArray("\0x", 2)), 0, 0x40));
    EXPECT_EQ(v4.Title(), "x");
    EXPECT_EQ(v4.FrameIds(), QStringList{"TIT2"});
}

// A tag of well under a megabyte that repeats one compressed frame, each
// inflating to just under the per-frame cap, must not make reading inflate
// and keep them all (hundreds of megabytes); the frames after them still read.
TEST_F(Id3v2Formats, CompressedFramesShareOneBudgetPerTag) {
    // One byte under 16 MiB of 'x'; 40 such frames would inflate to about 640 MiB.
    const QByteArray inflated(16 * 1024 * 1024 - 1, 'x');
    QByteArray bigEndianSize(4, '\0');
    // Version 2.3 compressed frames (flag 0x0080) start with the inflated size as four big-endian
    // bytes.
    qToBigEndian(quint32(inflated.size()), bigEndianSize.data());
    const QByteArray compressed = bigEndianSize + deflate(inflated);
    QByteArray frames;
    for (int i = 0; i < 40; ++i) {
        frames += frame23("PRIV", compressed, 0x0080);
    }
    // A frame after all the compressed ones shows that reading goes on once the budget is spent.
    frames += frame23("TIT2", QByteArray("\0After", 6));
    const cMP3ID3v2 t = read(tag(3, frames));
    EXPECT_EQ(t.Title(), "After");
    // Between one and four PRIV frames are kept; the rest are dropped once the budget runs out.
    EXPECT_GE(t.TagsInFrame("PRIV"), 1);
    EXPECT_LE(t.TagsInFrame("PRIV"), 4);
    EXPECT_EQ(t.FrameContent("PRIV", 1), inflated);
}

TEST_F(Id3v2Formats, Version24FrameFlags) {
    const QByteArray text = QByteArray("\0hello", 6);
    // Flag 0x0001 puts a syncsafe length before the content: 6 here, the length of text.
    const QByteArray withLength = syncsafeBytes(6) + text;
    const QByteArray unsynced = QByteArray("\0a\xFF\x00\xE0", 5); // "a", FF E0 once resynchronised
    QByteArray compressedContent = deflate(QByteArray("\0zipped", 7));
    // 0x0009 sets both compression and data length, so TCOM carries a syncsafe 7, the inflated
    // length of "\0zipped", before the zlib data.
    const QByteArray frames = frame24("TIT2", withLength, 0x0001) +                // data length
                              frame24("TPE1", QByteArray("\x07") + text, 0x0040) + // group
                              frame24("TALB", unsynced, 0x0002) +                  // unsync
                              frame24("TCOM", syncsafeBytes(7) + compressedContent, 0x0009) +
                              frame24("TCOP", QByteArray("\x01\0secret", 8), 0x0004); // encrypted
    const cMP3ID3v2 t = read(tag(4, frames));
    EXPECT_EQ(t.Title(), "hello");
    EXPECT_EQ(t.Artist(), "hello");
    // TALB's inserted zero after FF is removed for this frame alone, though the tag header has no
    // unsynchronisation flag.
    EXPECT_EQ(t.FrameContent("TALB", 1), QByteArray("\0a\xFF\xE0", 4));
    EXPECT_EQ(t.Composer(), "zipped");
    // The encrypted frame is dropped on reading.
    EXPECT_EQ(t.TagsInFrame("TCOP"), 0);

    const QByteArray v3frames =
        frame23("TIT2", QByteArray("\0\0\0\x07", 4) + deflate(QByteArray("\0zipped", 7)), 0x0080);
    EXPECT_EQ(read(tag(3, v3frames)).Title(), "zipped");
}

TEST_F(Id3v2Formats, Version24TagWithFooterIsReplacedWhole) {
    const QByteArray body = frame24("TIT2", QByteArray("\0x", 2)) + QByteArray(100, '\0');
    // Flag 0x10 announces a 10-byte footer: "3DI" followed by the header's last seven bytes.
    const QByteArray header = tagHeader(4, 0x10, static_cast<quint32>(body.size()));
    const QByteArray footer = "3DI" + header.mid(3);
    const QString path = writeFile(home.scratch() + "/f.mp3", header + body + footer + audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    t.setTitle("new");
    t.Update();
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.size(), header.size() + body.size() + footer.size() + audio.size());
    // The file keeps its size: the new header counts body + 10 = 122 bytes, so the old footer's
    // ten bytes become part of the tag's room and the audio stays where it was.
    EXPECT_EQ(bytes.mid(6, 4), syncsafeBytes(static_cast<quint32>(body.size() + 10)));
    EXPECT_TRUE(bytes.endsWith(audio));
}

TEST_F(Id3v2Formats, BrokenSizesAreHandled) {
    struct Case {
        const char* name;
        QByteArray tagBytes;
        QStringList frames;
    };
    const QByteArray good = frame23("TIT2", QByteArray("\0ok", 3));
    QByteArray pastTag = good + frame23("TPE1", QByteArray("\0x", 2));
    // Byte 7 of the second frame's header is the low byte of its size; 0x50 makes it claim 80
    // bytes though only 2 follow.
    pastTag[good.size() + 7] = '\x50'; // the second frame claims 80 bytes
    QByteArray huge = good + frame23("TPE1", QByteArray("\0x", 2));
    // Size bytes FF FF FF FF claim a frame of about 4 GiB.
    huge.replace(good.size() + 4, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    // Each case lists the IDs that must be read: frames before a bad frame survive, and an empty
    // TPE1 is skipped with TIT2 still read after it. A zero tag size, an extended header larger
    // than the tag, a zero version 2.4 extended header size, or flag 0x40 on version 2.2
    // (compression there) give no frames at all.
    const Case cases[] = {
        {"frame past tag", tag(3, pastTag), {"TIT2"}},
        {"huge frame size", tag(3, huge), {"TIT2"}},
        {"tag size past end of file", tagHeader(3, 0, 0x0FFFFFFF) + good, {"TIT2"}},
        {"zero-sized frame skipped", tag(3, frame23("TPE1", {}) + good), {"TIT2"}},
        {"garbage after frames", tag(3, good + QByteArray(30, '\xEE')), {"TIT2"}},
        {"zero size tag", tagHeader(3, 0, 0) + good, {}},
        {"truncated frame header", tag(3, good + "TPE"), {"TIT2"}},
        {"extended header past tag", tag(3, QByteArray("\x7F\0\0\0", 4) + good, 0, 0x40), {}},
        {"v2.4 extended header size 0", tag(4, QByteArray(6, '\0') + good, 0, 0x40), {}},
        {"v2.2 compression", tag(2, frame22("TT2", QByteArray("\0x", 2)), 0, 0x40), {}},
    };
    for (const Case& c : cases) {
        const cMP3ID3v2 t = read(c.tagBytes);
        EXPECT_EQ(t.FrameIds(), c.frames) << c.name;
    }
}

// Everything after the header lies in the room the tag claims, so the file
// holds no MPEG audio that writing would keep: it is left alone.
TEST_F(Id3v2Formats, TagClaimingMoreThanTheFileHoldsLeavesNoAudioAndIsRefused) {
    // 5000 bytes with no FF FB stand before the header, so the search reaches the tag.
    const QByteArray leading(5000, 'j');
    // The largest syncsafe size, 0x0FFFFFFF, claims far more than the file holds, so all audio
    // after the header lies inside the claimed room.
    const QByteArray header = tagHeader(3, 0, 0x0FFFFFFF);
    const QByteArray bytes = leading + header + audio;
    const QString path = writeFile(home.scratch() + "/f.mp3", bytes);
    cMP3ID3v2 t;
    t.setMP3File(path);
    EXPECT_TRUE(t.HasID3v2Tag());
    t.setTitle("x");
    try {
        t.Update();
        ADD_FAILURE() << "the audio inside the claimed room would be lost";
    } catch (const Id3Error& error) {
        EXPECT_EQ(error.number(), kErrorNotValidMp3);
    }
    // Refusing leaves the file byte for byte unchanged.
    EXPECT_EQ(readFile(path), bytes);
}

TEST_F(Id3v2Formats, IdThreeBytesInsideAudioAreNoTag) {
    QByteArray data = audio;
    // A header-shaped run of ten bytes at offset 200, inside audio that has already begun, must
    // not be taken as a tag.
    data.replace(200, 10, QByteArray("ID3\xFF\x01\x00\x81\x00\x00\x00", 10));
    const QString path = writeFile(home.scratch() + "/f.mp3", data);
    cMP3ID3v2 t;
    t.setMP3File(path);
    EXPECT_FALSE(t.HasID3v2Tag());
    t.setTitle("x");
    t.Update();
    const QByteArray bytes = readFile(path);
    // With no tag found, Update puts a new 2048-byte tag at the start and keeps every existing
    // byte after it, the header-shaped run included.
    EXPECT_EQ(bytes.size(), 2048 + data.size());
    EXPECT_EQ(bytes.mid(2048), data);
}

TEST_F(Id3v2Formats, SearchStopsAtTheFirstWindowWithAudio) {
    // A tag later than the first window that holds FF FB is not searched for.
    const QByteArray late = audio.left(5000) + tag(3, frame23("TIT2", QByteArray("\0x", 2)));
    EXPECT_FALSE(read(late).HasID3v2Tag());
    // Without audio start bytes the search goes through the file.
    const QByteArray junk(9000, 'j');
    cMP3ID3v2 t;
    t.setMP3File(
        writeFile(home.scratch() + "/g.mp3", junk + tag(3, frame23("TIT2", QByteArray("\0x", 2)))));
    EXPECT_TRUE(t.HasID3v2Tag());
    EXPECT_EQ(t.Title(), "x");
}

TEST_F(Id3v2Formats, BinaryPlayCounter) {
    // PCNT's four big-endian bytes 00 00 01 02 are 1·256 + 2 = 258, returned as text.
    const cMP3ID3v2 t = read(tag(3, frame23("PCNT", QByteArray("\0\0\x01\x02", 4))));
    EXPECT_EQ(t.PlayCounter(), "258");
}
