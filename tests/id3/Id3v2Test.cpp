/*
 * Checks how cMP3ID3v2 builds, places and reads back a version 2.3 tag: the room a new tag gets,
 * the byte layout each setter writes, text encodings, in-place updates against rebuilds, the frame
 * store with its 1-based indexes and errors, genre and comment parsing, version 2.2 and unknown
 * versions, open failures and symbolic links. Each test writes a file into a ScopedProgramHome
 * scratch folder, loads it with setMP3File, edits it through setters or the frame store, and
 * inspects TagImage or FrameContent before Update. It then reads the file's bytes or loads a fresh
 * object to check what was written. Expected frames are spelled with written(), the plain-size 2.3
 * layout the class writes.
 */
#include "Id3TestSupport.h"
#include "TestEnvironment.h"

#include "id3/Id3Error.h"
#include "id3/cMP3ID3v2.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vantrel::id3;
using namespace vantrel::id3::test;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

// Four bytes, most significant first, with no syncsafe gaps.
QByteArray be32(quint32 value) {
    QByteArray out;
    for (int i = 3; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// A written frame: ID, plain size, flags 00 00, content.
QByteArray written(const QByteArray& id, const QByteArray& content) {
    return id + be32(static_cast<quint32>(content.size())) + QByteArray(2, '\0') + content;
}

class Id3v2 : public ::testing::Test {
protected:
    // Files go into the scratch folder, so each test starts empty and a repeated name overwrites
    // the earlier file.
    QString file(const QString& name, const QByteArray& bytes) {
        return writeFile(home.scratch() + QLatin1Char('/') + name, bytes);
    }
    ScopedProgramHome home;
    // Twenty fake frames follow every tag, and each write must leave these bytes unchanged at the
    // end.
    const QByteArray audio = fakeAudio(20);
};

} // namespace

TEST_F(Id3v2, RoomForANewTagIsTheNextMultipleOf2048) {
    struct Case {
        int imageSize;
        int room;
    };
    // Room is the next multiple of 2048 above the image size, an exact multiple moving up one
    // step: 500 and 2047 get 2048, 2048 gets 4096, 4100 gets 6144.
    for (const Case c : {Case{500, 2048}, Case{2047, 2048}, Case{2048, 4096}, Case{4100, 6144}}) {
        const QString path = file("a.mp3", audio);
        cMP3ID3v2 tag;
        tag.setMP3File(path);
        EXPECT_FALSE(tag.HasID3v2Tag());
        // The image is 10 header bytes, 10 frame header bytes, the content and 4 trailing zero
        // bytes, so content = imageSize − 24.
        const QByteArray content(c.imageSize - 24, 'p');
        tag.AddFrameContent("PRIV", content);
        ASSERT_EQ(tag.TagImage().size(), c.imageSize);
        tag.Update();
        const QByteArray bytes = readFile(path);
        ASSERT_EQ(bytes.size(), audio.size() + c.room) << c.imageSize;
        // The written header says version 3, revision 0, no flags, and a size of room − 10; zeros
        // fill the room after the frame.
        const QByteArray expected = QByteArray("ID3\x03\x00\x00", 6) +
                                    syncsafeBytes(static_cast<quint32>(c.room - 10)) +
                                    written("PRIV", content);
        EXPECT_EQ(bytes.left(expected.size()), expected);
        EXPECT_EQ(bytes.mid(expected.size(), c.room - expected.size()),
                  QByteArray(c.room - expected.size(), '\0'));
        EXPECT_EQ(bytes.mid(c.room), audio);
    }
}

TEST_F(Id3v2, SettersWriteTheirFrameLayouts) {
    const QString path = file("a.mp3", audio);
    cMP3ID3v2 tag;
    tag.setMP3File(path);
    tag.setTitle("T");
    tag.setArtist("Ar");
    tag.setAlbum("Al");
    tag.setYear("1999");
    tag.setTrack("3/9");
    tag.setComposer("Co");
    tag.setOriginalArtist("Or");
    tag.setCopyright("Cp");
    tag.setEncodedBy("En");
    tag.setGenre(17);
    tag.setOtherGenreName("Rock");
    tag.setComment("Nice");
    tag.setLyrics("La");
    tag.setLinkTo("http://l");
    tag.setAudioURL("http://a");
    tag.setArtistURL("http://r");
    tag.setBuyURL("http://b");
    tag.setPlayCounter("12");
    tag.setTitle(""); // an empty value still writes its frame, moved to the end
    // z is one zero byte, used both as encoding 0 (Latin-1) and as the terminator.
    const QByteArray z(1, '\0');
    // Frames keep setter order, except TIT2, which moved last. TCON joins code and name as
    // "(17)Rock". COMM and USLT carry "eng" and an empty description, WXXX an encoding and an
    // empty description, the other URL frames no encoding byte, and PCNT a 4-byte count 12 = 0x0C.
    const QByteArray frames =
        written("TPE1", z + "Ar" + z) + written("TALB", z + "Al" + z) +
        written("TYER", z + "1999" + z) + written("TRCK", z + "3/9" + z) +
        written("TCOM", z + "Co" + z) + written("TOPE", z + "Or" + z) +
        written("TCOP", z + "Cp" + z) + written("TENC", z + "En" + z) +
        written("TCON", z + "(17)Rock" + z) + written("COMM", z + "eng" + z + "Nice" + z) +
        written("USLT", z + "eng" + z + "La" + z) + written("WXXX", z + z + "http://l" + z) +
        written("WOAF", "http://a" + z) + written("WOAR", "http://r" + z) +
        written("WCOM", "http://b" + z) + written("PCNT", QByteArray("\0\0\0\x0c", 4)) +
        written("TIT2", z + z);
    // Before Update the image's size field is still zero, and four zero bytes close it.
    EXPECT_EQ(tag.TagImage(), QByteArray("ID3\x03\0\0\0\0\0\0", 10) + frames + QByteArray(4, 0));
    tag.Update();

    cMP3ID3v2 back;
    back.setMP3File(path);
    // Both version getters give 3 after writing.
    EXPECT_EQ(back.ID3v2TagVersion(), 3);
    EXPECT_EQ(back.TagVersion(), 3);
    EXPECT_EQ(back.Title(), "");
    EXPECT_EQ(back.Artist(), "Ar");
    EXPECT_EQ(back.Track(), "3/9");
    EXPECT_EQ(back.Genre(), 17);
    EXPECT_EQ(back.OtherGenreName(), "Rock");
    EXPECT_EQ(back.Comment(), "Nice");
    EXPECT_EQ(back.Lyrics(), "La");
    EXPECT_EQ(back.LinkTo(), "http://l");
    EXPECT_EQ(back.AudioURL(), "http://a");
    EXPECT_EQ(back.ArtistURL(), "http://r");
    EXPECT_EQ(back.BuyURL(), "http://b");
    EXPECT_EQ(back.PlayCounter(), "12");
    EXPECT_EQ(back.Composer(), "Co");
    EXPECT_EQ(back.OriginalArtist(), "Or");
    EXPECT_EQ(back.Copyright(), "Cp");
    EXPECT_EQ(back.EncodedBy(), "En");
}

TEST_F(Id3v2, TextOutsideLatin1IsWrittenAsUtf16WithByteOrderMark) {
    const QString path = file("a.mp3", audio);
    cMP3ID3v2 tag;
    tag.setMP3File(path);
    tag.setTitle(QStringLiteral("Snow \u2603"));
    tag.setComment(QStringLiteral("\u00e9\u2603"));
    tag.setArtist(QStringLiteral("caf\u00e9")); // Latin-1 fits: encoding 0
    // Encoding 1, FF FE mark, UTF-16 little-endian text (☃ as 03 26) and a 00 00 terminator.
    EXPECT_EQ(tag.FrameContent("TIT2", 1),
              QByteArray("\x01\xFF\xFES\0n\0o\0w\0 \0\x03\x26\0\0", 17));
    // The empty description still gets its own FF FE mark and 00 00 terminator before the text's
    // own mark.
    EXPECT_EQ(tag.FrameContent("COMM", 1), QByteArray("\x01"
                                                      "eng\xFF\xFE\0\0\xFF\xFE\xE9\0\x03\x26\0\0",
                                                      16));
    // é is stored as the single byte E9, with a one-byte terminator.
    EXPECT_EQ(tag.FrameContent("TPE1", 1), QByteArray("\0caf\xE9\0", 6));
    tag.Update();
    cMP3ID3v2 back;
    back.setMP3File(path);
    EXPECT_EQ(back.Title(), QStringLiteral("Snow \u2603"));
    EXPECT_EQ(back.Comment(), QStringLiteral("\u00e9\u2603"));
    EXPECT_EQ(back.Artist(), QStringLiteral("caf\u00e9"));
}

TEST_F(Id3v2, TagWithRoomIsUpdatedInPlace) {
    // One encoding byte and 300 'L's make TALB larger than everything written once it is removed.
    const QByteArray longFrame = frame23("TALB", QByteArray(1, 0) + QByteArray(300, 'L'));
    // The body is padded to 4096 bytes, room enough for the new, smaller image.
    const QByteArray old = tag(3, frame23("TIT2", QByteArray("\0Old", 4)) + longFrame, 4096);
    const QString path = file("a.mp3", old + audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    EXPECT_EQ(t.Album(), QString(300, 'L'));
    t.RemoveFrame("TALB");
    t.setTitle("New");
    t.Update();
    const QByteArray bytes = readFile(path);
    ASSERT_EQ(bytes.size(), old.size() + audio.size());
    EXPECT_EQ(bytes.mid(old.size()), audio);
    EXPECT_EQ(bytes.mid(6, 4), syncsafeBytes(4096)); // the old size stays
    const QByteArray image = t.TagImage();
    // Bytes after the ten-byte header match the image, whose header was checked separately above.
    EXPECT_EQ(bytes.mid(10, image.size() - 10), image.mid(10));
    // The old tag's bytes behind the image are zeroed: nothing removed stays
    // readable in the padding.
    EXPECT_EQ(bytes.mid(image.size(), old.size() - image.size()),
              QByteArray(old.size() - image.size(), '\0'));
    cMP3ID3v2 back;
    back.setMP3File(path);
    EXPECT_EQ(back.Title(), "New");
    EXPECT_EQ(back.Album(), "");
    // TALB is gone from the reread frames, not just emptied.
    EXPECT_EQ(back.FrameIds(), QStringList{"TIT2"});
}

TEST_F(Id3v2, TagThatDoesNotFitIsRebuiltWithRoomAtTheStart) {
    const QByteArray old = tag(3, frame23("TIT2", QByteArray("\0Old", 4)));
    const QString path = file("a.mp3", old + audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    // 3000 characters need more than the old tag's room, which forces a rebuild.
    t.setComment(QString(3000, 'c'));
    t.Update();
    const QByteArray bytes = readFile(path);
    // The image is a little over 3000 bytes, so the room is 4096 and the header counts 4096 − 10 =
    // 4086.
    ASSERT_EQ(bytes.size(), 4096 + audio.size());
    EXPECT_EQ(bytes.mid(4096), audio);
    EXPECT_EQ(bytes.mid(6, 4), syncsafeBytes(4086));
    cMP3ID3v2 back;
    back.setMP3File(path);
    // The old title is carried into the rebuilt tag.
    EXPECT_EQ(back.Title(), "Old");
    EXPECT_EQ(back.Comment(), QString(3000, 'c'));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(home.scratch()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(Id3v2, TagAfterOtherBytesGetsItsRoomInItsOwnPlace) {
    // 115 bytes that are not a tag stand before it, so the tag does not begin the file.
    const QByteArray leading = QByteArray(100, 'J') + "RIFF-ish header";
    // 100 bytes of body room, enough for the "Mid" title.
    const QByteArray old = tag(3, frame23("TIT2", QByteArray("\0Old", 4)), 100);
    const QString path = file("a.mp3", leading + old + audio);

    cMP3ID3v2 small;
    small.setMP3File(path);
    EXPECT_EQ(small.Title(), "Old");
    small.setTitle("Mid");
    small.Update(); // fits: in place at its own offset
    QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.size(), leading.size() + old.size() + audio.size());
    EXPECT_EQ(bytes.left(leading.size()), leading);
    EXPECT_EQ(bytes.mid(leading.size() + old.size()), audio);

    cMP3ID3v2 big;
    // 2500 characters of lyrics outgrow the 100-byte room.
    big.setMP3File(path);
    big.setLyrics(QString(2500, 'y'));
    big.Update();
    bytes = readFile(path);
    // The rebuilt tag stays at its old offset, after the leading bytes, with 4096 bytes of room;
    // the audio moves by the difference.
    ASSERT_EQ(bytes.size(), leading.size() + 4096 + audio.size());
    EXPECT_EQ(bytes.left(leading.size()), leading);
    EXPECT_EQ(bytes.mid(leading.size(), 3), "ID3");
    EXPECT_EQ(bytes.mid(leading.size() + 4096), audio);
    cMP3ID3v2 back;
    back.setMP3File(path);
    EXPECT_EQ(back.Title(), "Mid");
    EXPECT_EQ(back.Lyrics(), QString(2500, 'y'));
}

TEST_F(Id3v2, FrameStore) {
    cMP3ID3v2 t;
    // AddTag appends one instance; Frame and FrameIds list each ID once, in first-added order, so
    // three TXXX and one PRIV make a count of 2.
    t.AddTag("TXXX", "one");
    t.AddTag("PRIV", "p");
    t.AddTag("TXXX", "two");
    t.AddTag("TXXX", "three");
    EXPECT_EQ(t.FrameCount(), 2);
    EXPECT_EQ(t.Frame(1), "TXXX");
    EXPECT_EQ(t.Frame(2), "PRIV");
    EXPECT_EQ(t.TagsInFrame("TXXX"), 3);
    EXPECT_EQ(t.TagsInFrame("NONE"), 0);
    // Instance numbers start at 1, and AddTag stores the text with a trailing zero.
    EXPECT_EQ(t.FrameContent("TXXX", 2), QByteArray("two\0", 4));
    // Removing instance 2 moves "three" down to index 2.
    t.RemoveTag("TXXX", 2);
    EXPECT_EQ(t.TagsInFrame("TXXX"), 2);
    EXPECT_EQ(t.FrameContent("TXXX", 2), QByteArray("three\0", 6));
    // Removing an ID's last instance removes the ID itself.
    t.RemoveTag("PRIV", 1);
    EXPECT_EQ(t.FrameIds(), QStringList{"TXXX"});

    const auto expectError = [](qint32 number, const auto& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const Id3Error& error) {
            EXPECT_EQ(error.number(), number);
            EXPECT_EQ(error.source(), "id3_tests.cMP3ID3v2");
        }
    };
    // Frame indexes are 1-based and only one ID is left, so 0 and 2 are out of range.
    expectError(kErrorSubscriptOutOfRange, [&] { t.Frame(0); });
    expectError(kErrorSubscriptOutOfRange, [&] { t.Frame(2); });
    // PRIV is already gone and TXXX holds two instances; the three-character "ID3" and lowercase
    // "tit2" are refused as IDs.
    expectError(kErrorInvalidArgument, [&] { t.RemoveFrame("PRIV"); });
    expectError(kErrorInvalidArgument, [&] { t.RemoveTag("TXXX", 3); });
    expectError(kErrorInvalidArgument, [&] { t.AddTag("ID3", "x"); });
    expectError(kErrorInvalidArgument, [&] { t.AddTag("tit2", "x"); });

    // Each setter removes the instances it replaces and adds one at the end
    // (frames without a language are this program's own comment).
    t.AddTag("COMM", "a");
    t.AddTag("COMM", "b");
    t.AddTag("TPE2", "x");
    t.setComment("c");
    // Both COMM instances went and one came at the end, after TPE2.
    EXPECT_EQ(t.FrameIds(), (QStringList{"TXXX", "TPE2", "COMM"}));
    EXPECT_EQ(t.TagsInFrame("COMM"), 1);
    t.setGenre(3);
    t.setOtherGenreName("Mine");
    // The code and the other name share one TCON frame, written "(3)Mine".
    EXPECT_EQ(t.FrameContent("TCON", 1), QByteArray("\0(3)Mine\0", 9));
}

TEST_F(Id3v2, GenreParsing) {
    struct Case {
        const char* value;
        int genre;
        const char* other;
    };
    // Worked cases: "(17)" alone takes the name Rock from the table, and "(5)X" reads as Funk;
    // "(300)", "(abc)Jazz" and ")(" give no code (255) and keep the whole text; "(255)" gives 255
    // and no name; in "Pop (13) x" the number is found mid-text and the name is the text after it.
    const Case cases[] = {
        {"(17)Rock", 17, "Rock"}, {"(17)", 17, "Rock"},    {"(5)X", 5, "Funk"},
        {"Rock", 255, "Rock"},    {"(300)", 255, "(300)"}, {"(abc)Jazz", 255, "(abc)Jazz"},
        {")(", 255, ")("},        {"(255)", 255, ""},      {"Pop (13) x", 13, " x"},
    };
    for (const Case& c : cases) {
        // Each value becomes Latin-1 TCON content: encoding 0, the text, a terminator.
        const QByteArray content = QByteArray(1, '\0') + c.value + QByteArray(1, '\0');
        const QString path = file("g.mp3", tag(3, frame23("TCON", content)) + audio);
        cMP3ID3v2 t;
        t.setMP3File(path);
        EXPECT_EQ(t.Genre(), c.genre) << c.value;
        EXPECT_EQ(t.OtherGenreName(), QString::fromLatin1(c.other)) << c.value;
    }
}

TEST_F(Id3v2, CommentsJoinAndReplace) {
    // The first COMM has the description "first desc" and text "first"; the second has an empty
    // description.
    const QByteArray frames = frame23("COMM", QByteArray("\0engfirst desc\0first", 20)) +
                              frame23("COMM", QByteArray("\0eng\0second", 11));
    const QString path = file("a.mp3", tag(3, frames, 200) + audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    // Several comments' texts are joined with a zero character, then CR LF.
    EXPECT_EQ(t.Comment(), QStringLiteral("first") + QChar(0) + "\r\nsecond");
    EXPECT_EQ(t.TagsInFrame("COMM"), 2);
    // The comment of no description is replaced; the described one stays.
    t.setComment("only");
    t.Update();
    t.setMP3File(path);
    EXPECT_EQ(t.Comment(), QStringLiteral("first") + QChar(0) + "\r\nonly");
    // Still two COMM frames: the described one stays and the other now holds "only".
    EXPECT_EQ(t.TagsInFrame("COMM"), 2);
}

TEST_F(Id3v2, ACommentStartingWithNtKeepsIt) {
    const QString path = file("a.mp3", audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    t.setComment("ntfs notes");
    // The text "ntfs notes" is kept whole, both before and after writing.
    EXPECT_EQ(t.Comment(), "ntfs notes");
    t.Update();
    t.setMP3File(path);
    EXPECT_EQ(t.Comment(), "ntfs notes");
}

TEST_F(Id3v2, PropertiesAreResetForEachFile) {
    const QString withLyrics = file("l.mp3", tag(3, frame23("USLT", QByteArray("\0words\0", 7)) +
                                                        frame23("TCON", QByteArray("\0(8)\0", 5))) +
                                                 audio);
    const QString plain = file("p.mp3", audio);
    cMP3ID3v2 t;
    t.setMP3File(withLyrics);
    EXPECT_EQ(t.Lyrics(), "words");
    EXPECT_EQ(t.Genre(), 8);
    t.setMP3File(plain);
    // Loading the plain file clears lyrics and genre and empties the frame store, so nothing of
    // the first file carries over.
    EXPECT_EQ(t.Lyrics(), "");
    EXPECT_EQ(t.Genre(), 255);
    EXPECT_FALSE(t.HasID3v2Tag());
    EXPECT_EQ(t.FrameCount(), 0);
    EXPECT_EQ(t.MP3File(), plain);
}

TEST_F(Id3v2, UnknownFramesAreWrittenBackByteForByte) {
    // An APIC body of encoding 0, MIME "image/png", picture type 03 and an empty description,
    // followed by 5000 pattern bytes.
    QByteArray picture = QByteArray("\0image/png\0\x03\0", 13);
    for (int i = 0; i < 5000; ++i) {
        // i·7 cut to a byte runs through all 256 values, zeros and FF included.
        picture += static_cast<char>(i * 7);
    }
    const QByteArray priv = QByteArray("owner\0", 6) + QByteArray(40, '\xFF');
    const QString path = file("a.mp3", tag(3, frame23("APIC", picture) + frame23("PRIV", priv) +
                                                  frame23("TIT2", QByteArray("\0t", 2))) +
                                           audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    // A longer title and no padding in the old tag force a rebuild, so the unknown frames must
    // survive being copied.
    t.setTitle("A much longer title than before");
    t.Update();
    const QByteArray bytes = readFile(path);
    // APIC and PRIV appear together in the written plain-size layout, their bytes unchanged.
    EXPECT_TRUE(bytes.contains(written("APIC", picture) + written("PRIV", priv)));
    EXPECT_TRUE(bytes.endsWith(audio));
    cMP3ID3v2 back;
    back.setMP3File(path);
    EXPECT_EQ(back.FrameContent("APIC", 1), picture);
    // TIT2, rewritten by setTitle, stays last, after the unknown frames.
    EXPECT_EQ(back.FrameIds(), (QStringList{"APIC", "PRIV", "TIT2"}));
}

TEST_F(Id3v2, Version22IsRewrittenAsVersion23) {
    // Version 2.2 frames use three-character IDs; XYZ has no 2.3 counterpart.
    const QByteArray frames =
        frame22("TT2", QByteArray("\0Title", 6)) + frame22("TP1", QByteArray("\0Artist", 7)) +
        frame22("COM", QByteArray("\0eng\0note", 9)) +
        frame22("TYE", QByteArray("\0"
                                  "2001",
                                  5)) +
        frame22("PIC", QByteArray("\0PNG\x03\0data", 10)) + frame22("XYZ", QByteArray("junk", 4));
    const QString path = file("a.mp3", tag(2, frames, 300) + audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    EXPECT_EQ(t.TagVersion(), 2);
    EXPECT_EQ(t.Title(), "Title");
    EXPECT_EQ(t.Artist(), "Artist");
    EXPECT_EQ(t.Comment(), "note");
    EXPECT_EQ(t.Year(), "2001");
    // Read frames are mapped to 2.3 IDs in their order, and XYZ is dropped.
    EXPECT_EQ(t.FrameIds(), (QStringList{"TIT2", "TPE1", "COMM", "TYER", "APIC"}));
    // PIC's three-character format PNG becomes the MIME type "image/png" in APIC.
    EXPECT_EQ(t.FrameContent("APIC", 1), QByteArray("\0image/png\0\x03\0data", 17));
    t.Update();
    cMP3ID3v2 back;
    back.setMP3File(path);
    // Update writes the converted frames as a version 2.3 tag.
    EXPECT_EQ(back.TagVersion(), 3);
    EXPECT_EQ(back.Title(), "Title");
    EXPECT_EQ(back.FrameIds(), t.FrameIds());
}

TEST_F(Id3v2, OtherVersionsReadNoFramesButAreStillTheOldTag) {
    // Major version 5 with 500 bytes of body room.
    const QByteArray old = tag(5, frame23("TIT2", QByteArray("\0x", 2)), 500);
    const QString path = file("a.mp3", old + audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    EXPECT_TRUE(t.HasID3v2Tag());
    EXPECT_EQ(t.TagVersion(), 5);
    // No frames are read from an unknown version, yet the tag is still found and its room is
    // reused.
    EXPECT_EQ(t.FrameCount(), 0);
    t.setTitle("y");
    t.Update();
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.size(), old.size() + audio.size());
    // The version byte is now 3 and the file size is unchanged, so the new tag filled the old
    // room.
    EXPECT_EQ(bytes.at(3), 3);
    EXPECT_TRUE(bytes.endsWith(audio));
}

TEST_F(Id3v2, OpenFailuresAreRaised) {
    cMP3ID3v2 t;
    try {
        t.setMP3File(home.scratch() + "/missing.mp3");
        FAIL() << "no error";
    } catch (const Id3Error& error) {
        EXPECT_EQ(error.number(), ENOENT);
        EXPECT_EQ(error.source(), "id3_tests.cMP3ID3v2");
    }
    // After the failed open, Update raises too.
    EXPECT_THROW(t.Update(), Id3Error);
    EXPECT_THROW(t.setMP3File(home.scratch()), Id3Error); // a folder
}

TEST_F(Id3v2, SymbolicLinkKeepsPointingAtTheUpdatedFile) {
    const QString target = file("real.mp3", audio);
    const QString link = home.scratch() + "/link.mp3";
    ASSERT_TRUE(QFile::link(target, link));
    // These permissions must still be on the target after Update has rewritten its content.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    cMP3ID3v2 t;
    t.setMP3File(link);
    t.setTitle("via link");
    t.Update(); // no tag yet: rebuilt beside the target
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The target, not the link, grows by the 2048-byte room of a new tag.
    EXPECT_EQ(readFile(target).size(), 2048 + audio.size());
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Only owner, group and other bits are compared; QFile also reports bits for the current user,
    // which the mask leaves out.
    const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(target) & unixBits, kept);
}
