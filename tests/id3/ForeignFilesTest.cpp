// Files that other programs made: tags never go into a file that is not MPEG
// audio, dates reach version 2.3 readers, pipes never block, and the terminal
// says what happened in words. Inputs come from ffmpeg, lame, the Java APE
// encoder and mutagen; results are read back by mutagen.
#include "Id3TestSupport.h"
#include "TestEnvironment.h"

#include "id3/Id3Error.h"
#include "id3/cMP3ID3v1.h"
#include "id3/cMP3ID3v2.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vantrel::id3;
using namespace vantrel::id3::test;
using vantrel::test::readFile;
using vantrel::test::runProgram;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

// Runs vantrel-cli tags in `folder`; a run that has not ended after 20 s is
// killed and reported as code -1.
Outcome tags(const QStringList& arguments, const QString& folder = QDir::currentPath()) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(VANTREL_CLI), QStringList{QStringLiteral("tags")} + arguments);
    Outcome result;
    if (process.waitForStarted() && process.waitForFinished(20000)) {
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    } else {
        process.kill();
        process.waitForFinished();
    }
    result.elapsedMs = clock.elapsed();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

bool ffmpeg(const QStringList& arguments) {
    return runProgram(QStringLiteral("ffmpeg"),
                      QStringList{
                          QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1")} +
                          arguments) == 0;
}

QString wavFile(const QString& path) {
    EXPECT_TRUE(ffmpeg({QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-f"),
                        QStringLiteral("wav"), path}))
        << path;
    return path;
}

// An MP3 made by the lame program from a WAV; extra options before the names.
QString lameMp3(const QString& path, const QStringList& options = {}) {
    const QString wav = wavFile(path + QStringLiteral(".source.wav"));
    EXPECT_EQ(runProgram(QStringLiteral("lame"),
                         QStringList{QStringLiteral("--quiet")} + options + QStringList{wav, path}),
              0);
    QFile::remove(wav);
    return path;
}

// Runs a mutagen script with a file; its output, trimmed.
QString mutagen(const char* script, const QString& path) {
    QByteArray output;
    EXPECT_EQ(runPython(QString::fromLatin1(script), {path}, &output), 0) << path;
    return QString::fromUtf8(output).trimmed();
}

// The raw version 2.3 frames as a file holds them, without mutagen's
// translation to version 2.4 (which would merge TYER and TDAT into TDRC).
const char* const kRawFrames = R"PY(
import sys, json
from mutagen.id3 import ID3
tag = ID3(sys.argv[1], translate=False)
frames = {k: [str(t) for t in f.text] for k, f in tag.items() if hasattr(f, "text")}
print(json.dumps({"version": "%d.%d" % tag.version[:2], "frames": frames}))
)PY";

// What a player built on mutagen shows as the date.
const char* const kShownDate = R"PY(
import sys
from mutagen.id3 import ID3
print(str(ID3(sys.argv[1])["TDRC"].text[0]))
)PY";

QJsonObject rawFrames(const QString& path) {
    return QJsonDocument::fromJson(mutagen(kRawFrames, path).toUtf8()).object();
}

QString frameText(const QJsonObject& raw, const char* id) {
    return raw[QStringLiteral("frames")]
        .toObject()[QLatin1String(id)]
        .toVariant()
        .toStringList()
        .join(QLatin1Char('/'));
}

struct ForeignFile {
    const char* name;
    // Makes the file at path; false when the peer tool failed.
    std::function<bool(const QString& path)> make;
    // The type mutagen finds, or "" where it knows none.
    const char* mutagenType;
};

const char* const kMutagenType = R"PY(
import sys, mutagen
f = mutagen.File(sys.argv[1])
print(type(f).__name__ if f is not None else "")
)PY";

std::vector<ForeignFile> foreignFiles() {
    const auto encoded = [](const char* codec, const char* format) {
        return [=](const QString& path) {
            return ffmpeg({QStringLiteral("-c:a"), QLatin1String(codec), QStringLiteral("-f"),
                           QLatin1String(format), path});
        };
    };
    return {
        {"x.ogg", encoded("libvorbis", "ogg"), "OggVorbis"},
        {"x.wma", encoded("wmav2", "asf"), "ASF"},
        {"x.flac", encoded("flac", "flac"), "FLAC"},
        {"x.wav", encoded("pcm_s16le", "wav"), "WAVE"},
        {"wav named.mp3", encoded("pcm_s16le", "wav"), "WAVE"},
        // MPEG audio inside other containers: the frames are there, the
        // container is what other programs read.
        {"mp3 in riff.mp3", encoded("libmp3lame", "wav"), "WAVE"},
        {"mp3 in mp4.mp3", encoded("libmp3lame", "mp4"), "MP4"},
        {"mp2 in mp4.mp3", encoded("mp2", "mp4"), "MP4"},
        {"mp3 in matroska.mp3", encoded("libmp3lame", "matroska"), ""},
        {"x.ape",
         [](const QString& path) {
             const QString wav = wavFile(path + QStringLiteral(".wav"));
             return runProgram(QStringLiteral("java"),
                               {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/jmac.jar"),
                                QStringLiteral("c2"), wav, path}) == 0;
         },
         "MonkeysAudio"},
        // An ID3v2 tag in front of an OGG stream (some taggers do that): what
        // follows the tag decides.
        {"tagged.ogg",
         [](const QString& path) {
             const QString ogg = path + QStringLiteral(".plain.ogg");
             if (!ffmpeg({QStringLiteral("-c:a"), QStringLiteral("libvorbis"), ogg})) {
                 return false;
             }
             writeFile(path, tag(3, frame23("TIT2", QByteArray("\0Old", 4)), 100) + readFile(ogg));
             return true;
         },
         ""},
        {"notes.mp3",
         [](const QString& path) {
             writeFile(path, QByteArray("Shopping list\n").repeated(40));
             return true;
         },
         ""},
        {"empty.mp3",
         [](const QString& path) {
             writeFile(path, {});
             return true;
         },
         ""},
    };
}

} // namespace

TEST(ForeignFiles, TagsAreNeverWrittenIntoFilesThatAreNotMpegAudio) {
    ScopedProgramHome home;
    for (const ForeignFile& foreign : foreignFiles()) {
        SCOPED_TRACE(foreign.name);
        const QString path = home.scratch() + QLatin1Char('/') + QLatin1String(foreign.name);
        ASSERT_TRUE(foreign.make(path));
        const QByteArray before = readFile(path);
        for (const char* which : {"--v1", "--v2", "--both"}) {
            SCOPED_TRACE(which);
            const Outcome result =
                tags({QLatin1String(which), QStringLiteral("--set"), QStringLiteral("title=T"),
                      QStringLiteral("--set"), QStringLiteral("year=2001"), path});
            EXPECT_EQ(result.code, 1) << result.out << result.err;
            EXPECT_FALSE(result.out.contains(QStringLiteral("Done."))) << result.out;
            EXPECT_TRUE(result.err.contains(path + QStringLiteral(" is not a valid MP3 file")))
                << result.err;
            EXPECT_EQ(readFile(path), before);
        }
        if (*foreign.mutagenType) {
            EXPECT_EQ(mutagen(kMutagenType, path), QLatin1String(foreign.mutagenType));
        }
    }
}

TEST(ForeignFiles, TagClassesRefuseWithTheirOwnError) {
    ScopedProgramHome home;
    const QString ogg = home.scratch() + QStringLiteral("/x.ogg");
    ASSERT_TRUE(ffmpeg({QStringLiteral("-c:a"), QStringLiteral("libvorbis"), ogg}));
    const QByteArray before = readFile(ogg);
    cMP3ID3v2 v2;
    v2.setMP3File(ogg);
    v2.setTitle(QStringLiteral("T"));
    try {
        v2.Update();
        ADD_FAILURE() << "version 2 tag written into an OGG file";
    } catch (const Id3Error& error) {
        EXPECT_EQ(error.number(), kErrorNotValidMp3);
        EXPECT_EQ(error.description(),
                  ogg + QStringLiteral(" is not a valid MP3 file: it is an OGG file. Nothing was "
                                       "written."));
        EXPECT_TRUE(error.source().endsWith(QStringLiteral(".cMP3ID3v2")));
    }
    cMP3ID3v1 v1;
    v1.setMP3File(ogg);
    v1.setTitle(QStringLiteral("T"));
    EXPECT_THROW(v1.Update(), Id3Error);
    EXPECT_EQ(readFile(ogg), before);
}

// Every kind of MPEG audio still takes its tags: lame's files with their
// info frame at 44.1, 22.05 and 8 kHz (MPEG-1, 2 and 2.5), junk before the
// first frame, and a Layer II file named ".mp3".
TEST(ForeignFiles, MpegAudioOfEveryKindStillTakesTags) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    const QStringList paths{
        lameMp3(folder + QStringLiteral("/cd.mp3")),
        lameMp3(folder + QStringLiteral("/mpeg2.mp3"),
                {QStringLiteral("--resample"), QStringLiteral("22.05")}),
        lameMp3(folder + QStringLiteral("/mpeg25.mp3"),
                {QStringLiteral("--resample"), QStringLiteral("8"), QStringLiteral("-b"),
                 QStringLiteral("16")}),
        writeFile(folder + QStringLiteral("/junk.mp3"),
                  QByteArray(300, '\0') + readFile(lameMp3(folder + QStringLiteral("/j.mp3")))),
    };
    const QString layer2 = folder + QStringLiteral("/layer2.mp3");
    ASSERT_TRUE(ffmpeg({QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"),
                        QStringLiteral("mp2"), layer2}));
    for (const QString& path : paths + QStringList{layer2}) {
        SCOPED_TRACE(path.toStdString());
        const Outcome result = tags({QStringLiteral("--both"), QStringLiteral("--set"),
                                     QStringLiteral("title=Kept"), path});
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(frameText(rawFrames(path), "TIT2"), QStringLiteral("Kept"));
    }
}

// mutagen writes version 2.4 with the date in TDRC; we read its year, and a
// tag we rewrite stays version 2.4: the date back in TDRC, 2.4-only frames
// (TSOP) in a tag whose readers know them.
TEST(ForeignFiles, VersionTwoFourTagStaysVersionTwoFour) {
    ScopedProgramHome home;
    const QString path = lameMp3(home.scratch() + QStringLiteral("/dated.mp3"));
    ASSERT_EQ(runPython(QStringLiteral("import sys\n"
                                       "from mutagen.id3 import ID3, TDRC, TIT2, TSOP\n"
                                       "t = ID3()\n"
                                       "t.add(TIT2(encoding=3, text='Old'))\n"
                                       "t.add(TDRC(encoding=3, text='1997-06-02'))\n"
                                       "t.add(TSOP(encoding=3, text='Sorted'))\n"
                                       "t.save(sys.argv[1], v2_version=4)\n"),
                        {path}),
              0);
    cMP3ID3v2 tag;
    tag.setMP3File(path);
    EXPECT_EQ(tag.Year(), QStringLiteral("1997"));
    const Outcome shown = tags({path});
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Year:           1997\n"))) << shown.out;

    ASSERT_EQ(
        tags({QStringLiteral("--v2"), QStringLiteral("--set"), QStringLiteral("title=New"), path})
            .code,
        0);
    QJsonObject raw = rawFrames(path);
    EXPECT_EQ(raw[QStringLiteral("version")].toString(), QStringLiteral("2.4"));
    EXPECT_EQ(frameText(raw, "TDRC"), QStringLiteral("1997-06-02"));
    EXPECT_EQ(frameText(raw, "TYER"), QString()) << "a version 2.3 frame in a 2.4 tag";
    EXPECT_EQ(frameText(raw, "TDAT"), QString());
    EXPECT_EQ(frameText(raw, "TSOP"), QStringLiteral("Sorted"));
    EXPECT_EQ(frameText(raw, "TIT2"), QStringLiteral("New"));
    EXPECT_EQ(mutagen(kShownDate, path), QStringLiteral("1997-06-02"));

    ASSERT_EQ(tags({QStringLiteral("--v2"), QStringLiteral("--set"),
                    QStringLiteral("year=2020-01-31T08:15"), path})
                  .code,
              0);
    raw = rawFrames(path);
    EXPECT_EQ(raw[QStringLiteral("version")].toString(), QStringLiteral("2.4"));
    EXPECT_EQ(frameText(raw, "TDRC"), QStringLiteral("2020-01-31 08:15")); // as mutagen shows it
}

TEST(ForeignFiles, FullDateGoesToYearAndDayAndVersionOneSaysWhatItStored) {
    ScopedProgramHome home;
    const QString path = lameMp3(home.scratch() + QStringLiteral("/plain.mp3"));
    const Outcome result =
        tags({QStringLiteral("--both"), QStringLiteral("--set"), QStringLiteral("year=1997-06-02"),
              QStringLiteral("--set"), QStringLiteral("track=300"), path});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.err.contains(
        QStringLiteral("the ID3v1 year holds 4 characters: stored \"1997\" for \"1997-06-02\"")))
        << result.err;
    EXPECT_TRUE(result.err.contains(
        QStringLiteral("the ID3v1 track holds a number from 0 to 255: stored 255 for \"300\"")))
        << result.err;
    const QJsonObject raw = rawFrames(path);
    EXPECT_EQ(frameText(raw, "TYER"), QStringLiteral("1997"));
    EXPECT_EQ(frameText(raw, "TDAT"), QStringLiteral("0206"));
    EXPECT_EQ(frameText(raw, "TRCK"), QStringLiteral("300"));
    EXPECT_EQ(mutagen(kShownDate, path), QStringLiteral("1997-06-02"));
    const QByteArray block = readFile(path).right(128);
    ASSERT_TRUE(block.startsWith("TAG"));
    EXPECT_EQ(block.mid(93, 4), QByteArray("1997"));
    EXPECT_EQ(static_cast<quint8>(block.at(126)), 255);

    // A plain year and a track that fits say nothing.
    const Outcome quiet =
        tags({QStringLiteral("--v1"), QStringLiteral("--set"), QStringLiteral("year=2001"),
              QStringLiteral("--set"), QStringLiteral("track=7"), path});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("warning"))) << quiet.err;
}

TEST(ForeignFiles, PipeEndsAtOnceWithAnError) {
    ScopedProgramHome home;
    const QString fifo = home.scratch() + QStringLiteral("/pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QStringList& arguments :
         {QStringList{fifo}, QStringList{QStringLiteral("--v2"), QStringLiteral("--set"),
                                         QStringLiteral("title=T"), fifo}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome result = tags(arguments);
        EXPECT_EQ(result.code, 1);
        EXPECT_LT(result.elapsedMs, 5000) << "a pipe blocked the command";
        EXPECT_TRUE(result.err.contains(QStringLiteral("is not a regular file"))) << result.err;
    }
    // The classes themselves: opening a pipe would wait for a writer.
    cMP3ID3v1 v1;
    EXPECT_THROW(v1.setMP3File(fifo), Id3Error);
    cMP3ID3v2 v2;
    EXPECT_THROW(v2.setMP3File(fifo), Id3Error);
    v2.setTitle(QStringLiteral("T"));
    EXPECT_THROW(v2.Update(), Id3Error);
}

TEST(ForeignFiles, TerminalTakesDashNamesHelpAndSaysErrorsInWords) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    lameMp3(folder + QStringLiteral("/-x.mp3"));
    const Outcome shown = tags({QStringLiteral("--"), QStringLiteral("-x.mp3")}, folder);
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_TRUE(shown.out.contains(QStringLiteral("File: -x.mp3"))) << shown.out;
    const Outcome written =
        tags({QStringLiteral("--v2"), QStringLiteral("--set"), QStringLiteral("title=Dash"),
              QStringLiteral("--"), QStringLiteral("-x.mp3")},
             folder);
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(frameText(rawFrames(folder + QStringLiteral("/-x.mp3")), "TIT2"),
              QStringLiteral("Dash"));
    EXPECT_EQ(tags({QStringLiteral("-x.mp3")}, folder).code, 2) << "an option without --";

    const Outcome help = tags({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: vantrel-cli tags"))) << help.out;

    struct Case {
        QString path;
        QString words;
    };
    const Case cases[] = {
        {folder + QStringLiteral("/missing.mp3"), QStringLiteral("does not exist")},
        {folder, QStringLiteral("is a folder")},
        {writeFile(folder + QStringLiteral("/empty.mp3"), {}),
         QStringLiteral("is not a valid MP3 file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Outcome result = tags(
            {QStringLiteral("--v2"), QStringLiteral("--set"), QStringLiteral("title=T"), c.path});
        EXPECT_EQ(result.code, 1);
        EXPECT_TRUE(result.err.contains(c.words)) << result.err;
        EXPECT_FALSE(result.err.contains(QStringLiteral("cMP3ID3"))) << result.err;
        EXPECT_FALSE(result.err.contains(QLatin1Char('('))) << "an internal number: " << result.err;
    }
}

// What a tag edit replaces, read back by mutagen: a comment or lyrics replace
// only the frame of their language and description; a play count is a
// number; a plain year takes the old day and time with it; nothing of the
// old tag stays readable in the padding.
TEST(ForeignFiles, TagEditsReplaceOnlyWhatTheyName) {
    ScopedProgramHome home;
    const QString path = lameMp3(home.scratch() + QStringLiteral("/edit.mp3"));
    ASSERT_EQ(runPython(QStringLiteral(
                            "import sys\n"
                            "from mutagen.id3 import ID3, COMM, USLT, TYER, TDAT, TIME, TXXX\n"
                            "t = ID3()\n"
                            "t.add(COMM(encoding=0, lang='eng', desc='', text='OLDCOMMENTXYZ'))\n"
                            "t.add(COMM(encoding=0, lang='deu', desc='', text='Kommentar'))\n"
                            "t.add(COMM(encoding=0, lang='eng', desc='iTunNORM', text='norm'))\n"
                            "t.add(USLT(encoding=0, lang='eng', desc='', text='OLDLYRICSXYZ'))\n"
                            "t.add(USLT(encoding=0, lang='deu', desc='', text='Liedtext'))\n"
                            "t.add(TYER(encoding=0, text='2019'))\n"
                            "t.add(TDAT(encoding=0, text='0206'))\n"
                            "t.add(TIME(encoding=0, text='1030'))\n"
                            "t.add(TXXX(encoding=0, desc='note', text='x' * 200))\n"
                            "t.save(sys.argv[1], v2_version=3, padding=lambda info: 4000)\n"),
                        {path}),
              0);
    const Outcome result =
        tags({QStringLiteral("--v2"), QStringLiteral("--set"), QStringLiteral("comment=new"),
              QStringLiteral("--set"), QStringLiteral("lyrics=new words"), QStringLiteral("--set"),
              QStringLiteral("year=2020"), QStringLiteral("--set"), QStringLiteral("playcounter=5"),
              path});
    ASSERT_EQ(result.code, 0) << result.err;
    const QString shown = mutagen(R"PY(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
for f in sorted(t.getall("COMM"), key=lambda f: (f.lang, f.desc)):
    print("COMM", f.lang, repr(f.desc), str(f.text[0]))
for f in sorted(t.getall("USLT"), key=lambda f: f.lang):
    print("USLT", f.lang, repr(f.desc), f.text)
print("PCNT", t.getall("PCNT")[0].count)
print("TYER", t.getall("TYER")[0].text[0], "TDAT" in t, "TIME" in t)
print("version", "%d.%d" % t.version[:2])
)PY",
                                  path);
    EXPECT_EQ(shown, QStringLiteral("COMM deu '' Kommentar\n"
                                    "COMM eng '' new\n"
                                    "COMM eng 'iTunNORM' norm\n"
                                    "USLT deu '' Liedtext\n"
                                    "USLT eng '' new words\n"
                                    "PCNT 5\n"
                                    "TYER 2020 False False\n"
                                    "version 2.3"));
    EXPECT_EQ(mutagen(kShownDate, path), QStringLiteral("2020"));
    const QByteArray bytes = readFile(path);
    EXPECT_FALSE(bytes.contains("OLDCOMMENTXYZ")) << "the old comment stays in the padding";
    EXPECT_FALSE(bytes.contains("OLDLYRICSXYZ")) << "the old lyrics stay in the padding";

    // A play count that is no number is refused before anything is written.
    const QByteArray before = readFile(path);
    for (const char* bad : {"playcounter=five", "playcounter=-1", "playcounter=1e3"}) {
        SCOPED_TRACE(bad);
        const Outcome refused =
            tags({QStringLiteral("--both"), QStringLiteral("--set"), QStringLiteral("title=T"),
                  QStringLiteral("--set"), QLatin1String(bad), path});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("play counter is a whole number")))
            << refused.err;
        EXPECT_EQ(readFile(path), before);
    }
}

// A frame the program cannot decode (encrypted with a method it does not
// know) survives any edit byte for byte, in both versions.
TEST(ForeignFiles, EncryptedFramesSurviveAnEdit) {
    ScopedProgramHome home;
    const QByteArray secret("\x81secret bytes \x01\x02\x03", 18);
    struct Case {
        const char* name;
        quint8 major;
        QByteArray encrypted;
    };
    const Case cases[] = {
        {"2.3", 3, frame23("PRIV", secret, 0x0040)},
        {"2.4", 4, frame24("PRIV", secret, 0x0004)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString audio = lameMp3(home.scratch() + QStringLiteral("/audio.mp3"));
        const QByteArray frames = (c.major == 3 ? frame23("TIT2", QByteArray("\0Old", 4))
                                                : frame24("TIT2", QByteArray("\0Old", 4))) +
                                  c.encrypted;
        const QString path = writeFile(home.scratch() + QStringLiteral("/enc.mp3"),
                                       tag(c.major, frames, 200) + readFile(audio));
        const Outcome result = tags({QStringLiteral("--v2"), QStringLiteral("--set"),
                                     QStringLiteral("title=A much longer new title"), path});
        ASSERT_EQ(result.code, 0) << result.err;
        const QByteArray bytes = readFile(path);
        EXPECT_TRUE(bytes.contains(c.encrypted));
        EXPECT_EQ(static_cast<quint8>(bytes.at(3)), c.major);
        const QJsonObject raw = rawFrames(path);
        EXPECT_EQ(frameText(raw, "TIT2"), QStringLiteral("A much longer new title"));
    }
}

// Version 1 on a file of no more than one block: a file that is one short
// MPEG frame takes the block; one without audio is refused in words, never
// "Done." with nothing written.
TEST(ForeignFiles, VersionOneOnATinyFileWritesOrSaysWhyNot) {
    ScopedProgramHome home;
    // MPEG-2.5 Layer III, 8 kbit/s at 11025 Hz: one frame of 52 bytes.
    const QByteArray frame = QByteArray("\xFF\xE3\x10\x44", 4) + QByteArray(48, '\0');
    const QString tiny = writeFile(home.scratch() + QStringLiteral("/tiny.mp3"), frame);
    Outcome result =
        tags({QStringLiteral("--v1"), QStringLiteral("--set"), QStringLiteral("title=Tiny"), tiny});
    EXPECT_EQ(result.code, 0) << result.err;
    const QByteArray written = readFile(tiny);
    ASSERT_EQ(written.size(), 52 + 128);
    EXPECT_EQ(written.left(52), frame);
    EXPECT_TRUE(written.mid(52).startsWith("TAGTiny"));

    const QString text =
        writeFile(home.scratch() + QStringLiteral("/text.mp3"), QByteArray(100, 'x'));
    result =
        tags({QStringLiteral("--v1"), QStringLiteral("--set"), QStringLiteral("title=T"), text});
    EXPECT_EQ(result.code, 1);
    EXPECT_FALSE(result.out.contains(QStringLiteral("Done."))) << result.out;
    EXPECT_TRUE(result.err.contains(QStringLiteral("is not a valid MP3 file"))) << result.err;
    EXPECT_EQ(readFile(text), QByteArray(100, 'x'));
}
