// Tags written by mutagen, read and rewritten by us, read back by mutagen and
// ffprobe. The audio after the tag and pictures must come through untouched.
#include "Id3TestSupport.h"
#include "TestEnvironment.h"

#include "id3/cMP3ID3v2.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

using namespace vantrel::id3;
using namespace vantrel::id3::test;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

// make PATH VERSION TEXT_ENCODING: tags an untagged MP3 the way other programs do.
const char* const kMakeScript = R"PY(
import sys, random
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TCON, TYER, TDRC, COMM, APIC, TXXX, PRIV, USLT
path, version, enc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(7)
picture = bytes(rng.randrange(256) for _ in range(3000))
tag = ID3()
tag.add(TIT2(encoding=enc, text="Title \u00e9" if enc == 0 else "Title \u00e9 \u2603"))
tag.add(TPE1(encoding=1, text="Artist \u0416"))
tag.add(TALB(encoding=3 if version == 4 else 1, text="Album \u00fc\u2603"))
tag.add(TRCK(encoding=0, text="3/12"))
tag.add(TCON(encoding=0, text="(17)Rock"))
tag.add(TYER(encoding=0, text="1999") if version == 3 else TDRC(encoding=0, text="1999"))
tag.add(COMM(encoding=0, lang="eng", desc="", text="first"))
tag.add(COMM(encoding=enc, lang="eng", desc="two", text="second \u00e9"))
tag.add(USLT(encoding=1, lang="eng", desc="", text="la la \u2603"))
tag.add(APIC(encoding=enc, mime="image/png", type=3, desc="cover", data=picture))
tag.add(TXXX(encoding=enc, desc="mine", text="custom"))
tag.add(PRIV(owner="owner", data=b"\x00\xff\x00\xfe"))
tag.save(path, v2_version=version)
)PY";

// dump PATH: what mutagen sees, as JSON.
const char* const kDumpScript = R"PY(
import sys, json, hashlib
from mutagen.id3 import ID3
tag = ID3(sys.argv[1], load_v1=False)
out = {"version": list(tag.version), "size": tag.size, "frames": {}}
for key, frame in tag.items():
    if frame.FrameID == "APIC":
        out["frames"][key] = {"mime": frame.mime, "desc": frame.desc,
                              "sha": hashlib.sha1(frame.data).hexdigest()}
    elif frame.FrameID == "PRIV":
        out["frames"]["PRIV:" + frame.owner] = frame.data.hex()
    elif hasattr(frame, "url"):
        out["frames"][key] = [frame.url]
    elif isinstance(getattr(frame, "text", None), str):
        out["frames"][key] = [frame.text]
    elif hasattr(frame, "text"):
        out["frames"][key] = [str(t) for t in frame.text]
print(json.dumps(out))
)PY";

// Runs the dump script on path and parses the JSON it prints. A failed run is only an EXPECT, so
// the test goes on: output that is not JSON gives an empty object, and every lookup on it then
// fails.
QJsonObject dump(const QString& path) {
    QByteArray output;
    EXPECT_EQ(runPython(QString::fromLatin1(kDumpScript), {path}, &output), 0);
    return QJsonDocument::fromJson(output).object();
}

QString ffprobeTitle(const QString& path, double* seconds) {
    QByteArray output;
    vantrel::test::runProgram(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"),
                               QStringLiteral("-show_entries"),
                               QStringLiteral("format=duration:format_tags=title"),
                               QStringLiteral("-of"), QStringLiteral("json"), path},
                              &output);
    const QJsonObject format = QJsonDocument::fromJson(output).object()["format"].toObject();
    *seconds = format["duration"].toString().toDouble();
    return format["tags"].toObject()["title"].toString();
}

// The tag's total length from its header.
qsizetype tagLength(const QByteArray& bytes) {
    // Needs at least ten bytes that start with a tag header. Bytes 6 to 9 are syncsafe: seven bits
    // each, high bit dropped. For example, 00 00 01 48 gives 1 << 7 | 0x48 = 200, and the result
    // is 210 with the ten header bytes.
    qsizetype size = 0;
    for (int i = 6; i < 10; ++i) {
        size = size << 7 | (static_cast<quint8>(bytes[i]) & 0x7F);
    }
    return 10 + size;
}

// version is the ID3v2 major version passed to mutagen's save. encoding is the text-encoding byte
// the make script uses for TIT2, the second COMM, APIC and TXXX.
struct InteropCase {
    int version;
    int encoding;
};

// gtest calls this to print the parameter in failure messages, instead of dumping the struct's raw
// bytes.
void PrintTo(const InteropCase& c, std::ostream* os) {
    *os << "version 2." << c.version << ", text encoding " << c.encoding;
}

class MutagenInterop : public ::testing::TestWithParam<InteropCase> {};

} // namespace

// One parameterised round trip. Mutagen tags a fresh MP3 and the library reads every field. Then
// comes an in-place update of two frames, then a rebuild that outgrows the tag. After each write,
// the audio bytes, mutagen's view of the untouched frames and ffprobe's title and duration are
// checked.
TEST_P(MutagenInterop, ReadWriteAndReadBack) {
    const InteropCase param = GetParam();
    ScopedProgramHome home;
    const QString path = encodeMp3(home.scratch() + "/song.mp3");
    // Captured before any tag exists, so later checks can compare everything after the tag with
    // these exact bytes.
    const QByteArray audio = readFile(path);
    ASSERT_GT(audio.size(), 1000);
    ASSERT_EQ(runPython(QString::fromLatin1(kMakeScript),
                        {path, QString::number(param.version), QString::number(param.encoding)}),
              0);
    const QJsonObject before = dump(path);
    // Confirms mutagen really wrote the requested version; without this, the version checks below
    // would prove nothing.
    ASSERT_EQ(before["version"].toArray()[1].toInt(), param.version);

    cMP3ID3v2 tag;
    tag.setMP3File(path);
    EXPECT_EQ(tag.TagVersion(), param.version);
    // The make script gives Latin-1 (encoding 0) a title without the snowman, which Latin-1 cannot
    // hold.
    EXPECT_EQ(tag.Title(), param.encoding == 0 ? QStringLiteral("Title \u00e9")
                                               : QStringLiteral("Title \u00e9 \u2603"));
    EXPECT_EQ(tag.Artist(), QStringLiteral("Artist \u0416"));
    EXPECT_EQ(tag.Album(), QStringLiteral("Album \u00fc\u2603"));
    EXPECT_EQ(tag.Track(), "3/12");
    // TCON "(17)Rock" is split into the numeric genre 17 and the free name "Rock".
    EXPECT_EQ(tag.Genre(), 17);
    EXPECT_EQ(tag.OtherGenreName(), "Rock");
    // Both COMM frames are joined in frame order: "first", a NUL character, then "\r\n" and the
    // second frame's text. The second frame's description "two" is not part of the result.
    const QString comments =
        QStringLiteral("first") + QChar(0) + QStringLiteral("\r\nsecond \u00e9");
    EXPECT_EQ(tag.Comment().toStdString(), comments.toStdString());
    EXPECT_EQ(tag.Lyrics(), QStringLiteral("la la \u2603"));
    EXPECT_EQ(tag.TagsInFrame("COMM"), 2);
    EXPECT_EQ(tag.TagsInFrame("APIC"), 1);
    // Version 2.4 has TDRC where version 2.3 has TYER: both give the year.
    EXPECT_EQ(tag.Year(), "1999");

    // In place: the tag mutagen wrote has padding.
    tag.setTitle(QStringLiteral("New \u2603"));
    tag.setArtist(QStringLiteral("Plain"));
    tag.Update();
    QByteArray bytes = readFile(path);
    // Everything after the rewritten tag must equal the untagged file byte for byte, so the audio
    // was neither moved nor altered.
    EXPECT_EQ(bytes.mid(tagLength(bytes)), audio);
    QJsonObject after = dump(path);
    // A version 2.4 tag stays one; 2.2 and 2.3 are written as 2.3.
    EXPECT_EQ(after["version"].toArray()[1].toInt(), param.version == 4 ? 4 : 3);
    QJsonObject frames = after["frames"].toObject();
    const QJsonObject framesBefore = before["frames"].toObject();
    EXPECT_EQ(frames["TIT2"].toArray()[0].toString(), QStringLiteral("New \u2603"));
    EXPECT_EQ(frames["TPE1"].toArray()[0].toString(), "Plain");
    // Frames the update did not touch must dump identically to mutagen's first reading. For the
    // picture, that means the same MIME type, description and SHA-1 of the data.
    EXPECT_EQ(frames["TALB"], framesBefore["TALB"]);
    EXPECT_EQ(frames["APIC:cover"], framesBefore["APIC:cover"]);
    EXPECT_EQ(frames["PRIV:owner"].toString(), "00ff00fe");
    EXPECT_EQ(frames["COMM::eng"], framesBefore["COMM::eng"]);
    EXPECT_EQ(frames["COMM:two:eng"], framesBefore["COMM:two:eng"]);
    EXPECT_EQ(frames["TXXX:mine"], framesBefore["TXXX:mine"]);
    double seconds = 0;
    // ffprobe must see the new title and still find over 0.9 seconds of audio after the tag.
    EXPECT_EQ(ffprobeTitle(path, &seconds), QStringLiteral("New \u2603"));
    EXPECT_GT(seconds, 0.9);

    // Rebuilt: lyrics that do not fit into the room.
    cMP3ID3v2 again;
    again.setMP3File(path);
    again.setTitle(QStringLiteral("Longer"));
    // The 20000-character TXXX text does not fit the existing padding, so Update has to write a
    // new, larger tag.
    again.AddTag("TXXX", QString(20000, QLatin1Char('x')));
    again.Update();
    bytes = readFile(path);
    // A rebuilt tag's total length, header included, comes out as a whole multiple of 2048 bytes.
    EXPECT_EQ(tagLength(bytes) % 2048, 0);
    EXPECT_EQ(bytes.mid(tagLength(bytes)), audio);
    after = dump(path);
    frames = after["frames"].toObject();
    EXPECT_EQ(frames["TIT2"].toArray()[0].toString(), "Longer");
    EXPECT_EQ(frames["APIC:cover"], framesBefore["APIC:cover"]);
    EXPECT_EQ(frames["COMM:two:eng"], framesBefore["COMM:two:eng"]);
    EXPECT_EQ(ffprobeTitle(path, &seconds), "Longer");
    EXPECT_GT(seconds, 0.9);
}

// Version 2.3 is paired only with encodings 0 and 1; version 2.4 is run with all four. The name
// lambda turns, for example, {4, 3} into the test name "v24_encoding3".
INSTANTIATE_TEST_SUITE_P(Versions, MutagenInterop,
                         ::testing::Values(InteropCase{3, 0}, InteropCase{3, 1}, InteropCase{4, 0},
                                           InteropCase{4, 1}, InteropCase{4, 2}, InteropCase{4, 3}),
                         [](const auto& info) {
                             return "v2" + std::to_string(info.param.version) + "_encoding" +
                                    std::to_string(info.param.encoding);
                         });

// The 2.2 tag is put together by hand from three-letter frames. The ASSERT below checks that
// mutagen accepts it as 2.2. The library must read it, then write it back as 2.3 with every frame
// converted.
TEST(MutagenInteropVersion22, ReadRewriteAndReadBack) {
    ScopedProgramHome home;
    const QString path = encodeMp3(home.scratch() + "/song.mp3");
    const QByteArray audio = readFile(path);
    QByteArray picture;
    // 2000 bytes that differ from one another, without a random generator: i * 31 + 7 is cut down
    // to a char, so i = 1 gives 38.
    for (int i = 0; i < 2000; ++i) {
        picture += static_cast<char>(i * 31 + 7);
    }
    // Each frame22 call wraps its payload in a 2.2 frame header. PIC names a three-letter image
    // format where APIC has a MIME type.
    const QByteArray frames = frame22("TT2", QByteArray("\x01\xFF\xFET\0\x03\x26\0\0", 9)) +
                              frame22("TP1", QByteArray("\0Artist", 7)) +
                              frame22("COM", QByteArray("\0eng\0note", 9)) +
                              frame22("PIC", QByteArray("\0PNG\x03\0", 6) + picture);
    writeFile(path, tag(2, frames, 256) + audio);
    const QJsonObject before = dump(path);
    ASSERT_EQ(before["version"].toArray()[1].toInt(), 2); // a real version 2.2 tag

    cMP3ID3v2 t;
    t.setMP3File(path);
    EXPECT_EQ(t.Title(), QStringLiteral("T\u2603"));
    EXPECT_EQ(t.Comment(), "note");
    t.setAlbum("Album");
    t.Update();
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.mid(tagLength(bytes)), audio);
    const QJsonObject after = dump(path);
    // Version 2.2 is never written back; the frames come out under their four-letter 2.3 names.
    EXPECT_EQ(after["version"].toArray()[1].toInt(), 3);
    const QJsonObject f = after["frames"].toObject();
    EXPECT_EQ(f["TIT2"].toArray()[0].toString(), QStringLiteral("T\u2603"));
    EXPECT_EQ(f["TPE1"].toArray()[0].toString(), "Artist");
    EXPECT_EQ(f["TALB"].toArray()[0].toString(), "Album");
    EXPECT_EQ(f["COMM::eng"].toArray()[0].toString(), "note");
    // "APIC:" is mutagen's key for a picture with an empty description. Equal JSON means the
    // converted picture kept its MIME type, description and data hash.
    EXPECT_EQ(f["APIC:"], before["frames"].toObject()["APIC:"]);
}

// Other players and taggers look for the comment in the text of a COMM frame
// with an empty description (the lyrics likewise in USLT, the link in WXXX's
// URL); they must be there, whoever wrote them.
TEST(MutagenComment, CommentsWeWriteAreReadAsTheCommentText) {
    ScopedProgramHome home;
    // throughCli writes only the comment, through the command-line tool. The other cases also set
    // lyrics and a link through the library.
    struct Case {
        const char* name;
        QString comment;
        bool throughCli;
    };
    const Case cases[] = {
        {"latin1", QStringLiteral("Nice one \u00e9"), false},
        {"utf16", QStringLiteral("Snow \u2603"), false},
        {"cli", QStringLiteral("From the terminal"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            encodeMp3(home.scratch() + QStringLiteral("/%1.mp3").arg(QLatin1String(c.name)));
        // The CLI is run as "tags PATH --v2 --set comment=TEXT"; a nonzero exit stops this case at
        // once.
        if (c.throughCli) {
            ASSERT_EQ(vantrel::test::runProgram(QStringLiteral(VANTREL_CLI),
                                                {QStringLiteral("tags"), path,
                                                 QStringLiteral("--v2"), QStringLiteral("--set"),
                                                 QStringLiteral("comment=") + c.comment}),
                      0);
        } else {
            cMP3ID3v2 tag;
            tag.setMP3File(path);
            tag.setComment(c.comment);
            tag.setLyrics(c.comment + QStringLiteral("\nsecond line"));
            tag.setLinkTo(QStringLiteral("http://example.org/\u00e9\u2603"));
            tag.Update();
        }
        // "COMM::eng" is mutagen's key for a COMM frame with an empty description and language
        // "eng". The whole frame map is printed when it is missing or wrong.
        const QJsonObject frames = dump(path)["frames"].toObject();
        EXPECT_EQ(frames["COMM::eng"].toArray().first().toString(), c.comment)
            << QJsonDocument(frames).toJson().toStdString();
        cMP3ID3v2 back;
        back.setMP3File(path);
        // Reading the file again through a new object proves the library finds its own comment
        // where other readers look for it.
        EXPECT_EQ(back.Comment(), c.comment);
        if (!c.throughCli) {
            const QString lyrics = c.comment + QStringLiteral("\nsecond line");
            EXPECT_EQ(frames["USLT::eng"].toArray().first().toString(), lyrics);
            EXPECT_EQ(back.Lyrics(), lyrics);
            // An address holds Latin-1 only: the rest is percent-encoded.
            const QString link = QStringLiteral("http://example.org/\u00e9%E2%98%83");
            // "WXXX:" is the user link frame with an empty description; mutagen reports its URL
            // field.
            EXPECT_EQ(frames["WXXX:"].toArray().first().toString(), link);
            EXPECT_EQ(back.LinkTo(), link);
        }
    }
}

// Files written before the standard layout carry the comment in the
// description slot ("nt" as the language); they keep reading as before.
TEST(MutagenComment, CommentsInTheOlderLayoutStillRead) {
    ScopedProgramHome home;
    const QString path = encodeMp3(home.scratch() + "/old.mp3");
    const QByteArray audio = readFile(path);
    // The frames are given byte for byte in the older layout. The library must still return the
    // comment, lyrics and link from them.
    const QByteArray frames = frame23("COMM", QByteArray("\0nt\0Old note\0", 13)) +
                              frame23("USLT", QByteArray("\0old words\0", 11)) +
                              frame23("WXXX", QByteArray("\0http://old\0", 12));
    writeFile(path, tag(3, frames, 64) + audio);
    cMP3ID3v2 t;
    t.setMP3File(path);
    EXPECT_EQ(t.Comment(), "Old note");
    EXPECT_EQ(t.Lyrics(), "old words");
    EXPECT_EQ(t.LinkTo(), "http://old");
}
