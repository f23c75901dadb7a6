// Converts generated audio into every output format and reads the result back
// with ffprobe and mutagen.
#include "engines/transcode/TranscodeEngine.h"

#include "AudioFixtures.h"
#include "EngineEvents.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using vantrel::engines::createTranscodeEngine;
using vantrel::engines::TranscodeEngine;
using namespace vantrel::test;

namespace {

// The title mixes accented Latin, Cyrillic and CJK text, so every tag writer must carry characters
// outside Latin-1; expectTags and the MP3 and APE checks compare against it exactly.
const QString kTitle = QStringLiteral("Ünïcødé Тест 日本");

// What mutagen makes of an MP3 file.
QJsonObject mutagenMp3(const QString& path) {
    // The script prints one JSON object: mutagen's bitrate mode as its enum text (e.g.
    // "BitrateMode.CBR"), the bitrate in bit/s, the length in seconds, the ID3v2 minor version (3
    // for v2.3) and each frame under mutagen's key, e.g. "COMM::eng".
    const char* script = R"(
import json, sys
from mutagen.mp3 import MP3
f = MP3(sys.argv[1])
frames = {}
for key, frame in (f.tags.items() if f.tags else []):
    frames[key] = {"encoding": int(getattr(frame, "encoding", -1)),
                   "text": [str(t) for t in getattr(frame, "text", [])],
                   "lang": getattr(frame, "lang", ""), "desc": getattr(frame, "desc", "")}
print(json.dumps({"mode": str(f.info.bitrate_mode), "bitrate": f.info.bitrate,
                  "length": f.info.length, "version": f.tags.version[1] if f.tags else 0,
                  "rate": f.info.sample_rate, "frames": frames}))
)";
    QByteArray out;
    // The script goes in through -c and the file path becomes sys.argv[1]. A nonzero exit gives an
    // empty object, and so does output that is not a JSON object, so callers test isEmpty.
    if (runProgram(debianPython(), {QStringLiteral("-c"), QString::fromLatin1(script), path},
                   &out) != 0) {
        return {};
    }
    return QJsonDocument::fromJson(out).object();
}

// Each test gets its own temporary directory, engine and EngineEvents listener bound to that
// engine.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        engine = createTranscodeEngine();
        // The listener is built on *engine, so it must go before the engine is replaced; the APE
        // tests reset it first for that reason.
        events = std::make_unique<EngineEvents>(*engine);
    }

    // Every call writes the same tone.wav, so a later call overwrites the earlier tone.
    QString tone(double seconds = 3.0) {
        return makeTone(dir.filePath(QStringLiteral("tone.wav")), seconds);
    }

    void setTags() {
        // With source tags off, only the values below are written. In the MP3 test, track "5" and
        // genre "Jazz" also show up in the ID3v1 trailer as the bytes 5 and 8.
        engine->CopySourceTags = false;
        engine->TagTitle = kTitle;
        engine->TagArtist = QStringLiteral("The Artist");
        engine->TagAlbum = QStringLiteral("The Album");
        engine->TagTrack = QStringLiteral("5");
        engine->TagYear = QStringLiteral("2004");
        engine->TagGenre = QStringLiteral("Jazz");
        engine->TagComment = QStringLiteral("Comment – ünïcødé ✓");
    }

    // Converts and expects success.
    void convert(const QString& input, const QString& output, int format) {
        // Convert must end with exactly one end event, named ConvertDone, or the error text is
        // printed. Tests that convert again on the same engine clear events->finished and
        // events->names first, so earlier ends are not counted.
        engine->InputFile = input;
        engine->OutputFile = output;
        engine->OutputFormat = format;
        engine->Convert();
        ASSERT_TRUE(events->waitForEnd()) << "no end event";
        ASSERT_EQ(events->ends(), QStringList{QStringLiteral("ConvertDone")})
            << events->errorText.toStdString();
        ASSERT_TRUE(QFileInfo::exists(output));
    }

    // The year key defaults to "date"; the WMA test passes "wm/year", the key ffprobe reports for
    // the ASF year.
    void expectTags(const ProbedAudio& probed, const QString& yearKey = QStringLiteral("date")) {
        EXPECT_EQ(probed.tags.value(QStringLiteral("title")), kTitle);
        EXPECT_EQ(probed.tags.value(QStringLiteral("artist")), QStringLiteral("The Artist"));
        EXPECT_EQ(probed.tags.value(QStringLiteral("album")), QStringLiteral("The Album"));
        EXPECT_EQ(probed.tags.value(QStringLiteral("track")), QStringLiteral("5"));
        EXPECT_EQ(probed.tags.value(yearKey), QStringLiteral("2004"));
        EXPECT_EQ(probed.tags.value(QStringLiteral("genre")), QStringLiteral("Jazz"));
        EXPECT_EQ(probed.tags.value(QStringLiteral("comment")),
                  QStringLiteral("Comment – ünïcødé ✓"));
    }

    // Members are destroyed in reverse order: events, then engine, then the directory and its
    // files.
    QTemporaryDir dir;
    std::unique_ptr<TranscodeEngine> engine;
    std::unique_ptr<EngineEvents> events;
};

TEST_F(OutputTest, WavTakesRateBitsChannelsAndInfoTags) {
    // Eight-bit cases expect pcm_u8 and 16-bit cases pcm_s16le, the WAV convention of unsigned
    // 8-bit and signed 16-bit samples.
    struct Case {
        int rate;
        short bits;
        short channels;
        const char* codec;
    } const cases[] = {{22050, 8, 1, "pcm_u8"},
                       {44100, 16, 2, "pcm_s16le"},
                       {8000, 16, 1, "pcm_s16le"},
                       {11025, 8, 2, "pcm_u8"}};
    const QString input = tone();
    ASSERT_FALSE(input.isEmpty());
    setTags();
    // The run counter gives each case its own file, out0.wav to out3.wav.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        engine->WavSampleRate = c.rate;
        engine->WavBitsPerSample = c.bits;
        engine->WavChannels = c.channels;
        const QString output = dir.filePath(QStringLiteral("out%1.wav").arg(run++));
        // Clearing the events keeps the previous case's ConvertDone out of this case's check.
        events->finished = 0;
        events->names.clear();
        convert(input, output, TranscodeEngine::FormatWav);
        const ProbedAudio probed = ffprobe(output);
        ASSERT_TRUE(probed.ok);
        EXPECT_EQ(probed.codecName, QLatin1String(c.codec));
        EXPECT_EQ(probed.sampleRate, c.rate);
        EXPECT_EQ(probed.channels, c.channels);
        // The length must stay at 3.0 s within 0.05 s at every rate, 8000 Hz included.
        EXPECT_NEAR(probed.durationSeconds, 3.0, 0.05);
        expectTags(probed);
        // The WAV tags must sit in a LIST/INFO chunk inside the first 4096 bytes, with INAM as the
        // title entry.
        const QByteArray head = readFile(output).left(4096);
        EXPECT_TRUE(head.contains("LIST") && head.contains("INFO") && head.contains("INAM"));
    }
}

TEST_F(OutputTest, Mp3CbrHasInfoFrameId3v23WithCommAndId3v1) {
    const QString input = tone();
    setTags();
    engine->Mp3Vbr = false;
    engine->Mp3Bitrate = 192;
    const QString output = dir.filePath(QStringLiteral("out.mp3"));
    convert(input, output, TranscodeEngine::FormatMp3);

    const ProbedAudio probed = ffprobe(output);
    ASSERT_TRUE(probed.ok);
    EXPECT_EQ(probed.codecName, QLatin1String("mp3"));
    EXPECT_NEAR(probed.durationSeconds, 3.0, 0.05);
    EXPECT_EQ(probed.sampleRate, 44100);
    EXPECT_EQ(probed.channels, 2);
    expectTags(probed);

    const QJsonObject m = mutagenMp3(output);
    ASSERT_FALSE(m.isEmpty()) << "mutagen could not read the file";
    EXPECT_EQ(m.value(QStringLiteral("mode")).toString(), QStringLiteral("BitrateMode.CBR"));
    // Mutagen reports bit/s: 192000 / 1000 rounds to 192.
    EXPECT_EQ(qRound(m.value(QStringLiteral("bitrate")).toDouble() / 1000.0), 192);
    EXPECT_NEAR(m.value(QStringLiteral("length")).toDouble(), 3.0, 0.05);
    // A version of 3 means the tag is ID3v2.3.
    EXPECT_EQ(m.value(QStringLiteral("version")).toInt(), 3);
    const QJsonObject frames = m.value(QStringLiteral("frames")).toObject();
    const QJsonObject title = frames.value(QStringLiteral("TIT2")).toObject();
    // Encoding 1 in ID3v2.3 is UTF-16 with a byte order mark. It is the only Unicode encoding v2.3
    // has, so the Cyrillic and CJK title needs it.
    EXPECT_EQ(title.value(QStringLiteral("encoding")).toInt(), 1) << "UTF-16 expected";
    EXPECT_EQ(title.value(QStringLiteral("text")).toArray().first().toString(), kTitle);
    // The key "COMM::eng" is a comment frame with an empty description and the language eng.
    const QJsonObject comment = frames.value(QStringLiteral("COMM::eng")).toObject();
    EXPECT_EQ(comment.value(QStringLiteral("text")).toArray().first().toString(),
              QStringLiteral("Comment – ünïcødé ✓"));
    // Every tag must map to a standard frame; no user-defined TXXX frame is allowed.
    for (const QString& key : frames.keys()) {
        EXPECT_FALSE(key.startsWith(QLatin1String("TXXX"))) << key.toStdString();
    }

    const QByteArray bytes = readFile(output);
    // More than 128 bytes are needed so that right(128) is a whole trailer and not the full file.
    ASSERT_GT(bytes.size(), 128);
    // "ID3" followed by byte 3 is the header of an ID3v2.3 tag at the start of the file.
    EXPECT_TRUE(bytes.startsWith("ID3\x03"));
    // ID3v1 is the last 128 bytes: "TAG", a 30-byte title at offset 3, then a 30-byte artist at
    // 33. "The Artist" is exactly 10 bytes, so the padding after it is not compared.
    const QByteArray id3v1 = bytes.right(128);
    EXPECT_TRUE(id3v1.startsWith("TAG"));
    EXPECT_EQ(id3v1.mid(33, 10), QByteArray("The Artist"));
    // In the ID3v1.1 layout, byte 126 holds the track number and byte 127 the genre index.
    EXPECT_EQ(quint8(id3v1[126]), 5); // track
    EXPECT_EQ(quint8(id3v1[127]), 8); // Jazz
    // The LAME info frame ("Info" for CBR) sits in the first frame.
    EXPECT_TRUE(bytes.left(4096).contains("Info"));
    // LAME writes its encoder tag next to the "Info" marker, so both must appear within the first
    // 4096 bytes.
    EXPECT_TRUE(bytes.left(4096).contains("LAME"));
}

// A track whose format text has no bitrate (a fresh machine's defaults) still
// converts: LAME's default constant bitrate, 128 kbit/s.
TEST_F(OutputTest, Mp3WithoutAChosenBitrateUsesTheEncodersDefault) {
    engine->Mp3Vbr = false;
    // A bitrate of 0 stands for no chosen bitrate; the file must still be CBR at 128 kbit/s.
    engine->Mp3Bitrate = 0;
    const QString output = dir.filePath(QStringLiteral("default.mp3"));
    convert(tone(), output, TranscodeEngine::FormatMp3);
    const QJsonObject m = mutagenMp3(output);
    ASSERT_FALSE(m.isEmpty()) << "mutagen could not read the file";
    EXPECT_EQ(m.value(QStringLiteral("mode")).toString(), QStringLiteral("BitrateMode.CBR"));
    EXPECT_EQ(qRound(m.value(QStringLiteral("bitrate")).toDouble() / 1000.0), 128);
}

TEST_F(OutputTest, Mp3VbrIsCappedAndMarkedVbr) {
    // Loud noise would take about 300 kbit/s at the best quality; the cap
    // holds every frame at 128 kbit/s or below.
    const QString input = dir.filePath(QStringLiteral("noise.wav"));
    // Three seconds of noise at amplitude 0.6 and 44.1 kHz, made stereo, is written as WAV, the
    // format chosen from the extension.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "anoisesrc=d=3:a=0.6:r=44100", "-ac", "2", input}));
    engine->Mp3Vbr = true;
    engine->Mp3Quality = 0;
    engine->Mp3MaxVbrBitrate = 128;
    const QString output = dir.filePath(QStringLiteral("vbr.mp3"));
    convert(input, output, TranscodeEngine::FormatMp3);

    const ProbedAudio probed = ffprobe(output);
    ASSERT_TRUE(probed.ok);
    EXPECT_NEAR(probed.durationSeconds, 3.0, 0.05);
    const QJsonObject m = mutagenMp3(output);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.value(QStringLiteral("mode")).toString(), QStringLiteral("BitrateMode.VBR"));
    const QList<int> sizes = ffprobePacketSizes(output);
    ASSERT_GT(sizes.size(), 100);
    // The search starts at the second packet, so the first packet's size is never compared with
    // the cap.
    const int largest = *std::max_element(sizes.begin() + 1, sizes.end());
    // An MPEG-1 Layer III frame takes 144 × bitrate / rate bytes plus one padding byte: 144 ×
    // 128000 / 44100 is 417 in integer arithmetic, so the limit is 418.
    EXPECT_LE(largest, 144 * 128000 / 44100 + 1) << "a frame exceeds 128 kbit/s";

    // The same noise without the cap goes well above it: the cap did the work.
    engine->Mp3MaxVbrBitrate = 320;
    // The same engine converts again, so the previous end event is cleared first.
    events->finished = 0;
    events->names.clear();
    const QString uncapped = dir.filePath(QStringLiteral("uncapped.mp3"));
    convert(input, uncapped, TranscodeEngine::FormatMp3);
    const QList<int> freeSizes = ffprobePacketSizes(uncapped);
    // At least one uncapped frame must pass the same 418-byte limit, which shows that the cap
    // lowered the bitrate.
    EXPECT_GT(*std::max_element(freeSizes.begin() + 1, freeSizes.end()), 144 * 128000 / 44100 + 1);
}

TEST_F(OutputTest, OggQualityAndNominalBitrateWithStreamTags) {
    const QString input = tone();
    setTags();
    engine->OggMode = TranscodeEngine::OggModeQuality;
    // The quality value is passed as the engine takes it; the test checks only codec, length,
    // format and tags for it.
    engine->OggQuality = 50;
    const QString output = dir.filePath(QStringLiteral("q.ogg"));
    convert(input, output, TranscodeEngine::FormatOgg);
    ProbedAudio probed = ffprobe(output);
    ASSERT_TRUE(probed.ok);
    EXPECT_EQ(probed.codecName, QLatin1String("vorbis"));
    EXPECT_NEAR(probed.durationSeconds, 3.0, 0.05);
    EXPECT_EQ(probed.sampleRate, 44100);
    EXPECT_EQ(probed.channels, 2);
    expectTags(probed);

    // 32 kbit/s, the converter's first entry, is below Vorbis' floor for
    // stereo CD audio: the rate comes down instead of the conversion failing.
    for (const int kbps : {32, 128, 350}) {
        // Each rate gets its own file, n32.ogg, n128.ogg and n350.ogg. The header bitrate is read
        // in bit/s and must lie within 10% of the request, e.g. 115.2 to 140.8 for 128.
        SCOPED_TRACE(kbps);
        engine->OggMode = TranscodeEngine::OggModeNominalBitrate;
        engine->OggNominalBitrate = kbps;
        events->finished = 0;
        events->names.clear();
        const QString nominal = dir.filePath(QStringLiteral("n%1.ogg").arg(kbps));
        convert(input, nominal, TranscodeEngine::FormatOgg);
        probed = ffprobe(nominal);
        ASSERT_TRUE(probed.ok);
        EXPECT_NEAR(probed.durationSeconds, 3.0, 0.05);
        EXPECT_NEAR(double(probed.bitRate) / 1000.0, double(kbps), kbps * 0.1)
            << "nominal bitrate in the Vorbis header";
    }
}

// What mutagen reads from each ASF file: codec, rate, channels, length.
QMap<QString, QJsonObject> mutagenAsf(const QStringList& paths) {
    // The script reads every path in a single Python run and maps each path to its codec name,
    // rate, channels, length and first WM/Year value, with an empty string when there is no year.
    const char* script = R"(
import json, sys
from mutagen.asf import ASF
out = {}
for path in sys.argv[1:]:
    f = ASF(path)
    out[path] = {"codec": f.info.codec_type, "rate": f.info.sample_rate,
                 "channels": f.info.channels, "length": f.info.length,
                 "year": str(f.tags.get("WM/Year", [""])[0])}
print(json.dumps(out))
)";
    QByteArray out;
    QMap<QString, QJsonObject> result;
    // The paths follow the script, so they become sys.argv[1:].
    if (runProgram(debianPython(),
                   QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + paths,
                   &out) == 0) {
        // On a nonzero exit the map stays empty, and the caller's size check then fails.
        const QJsonObject all = QJsonDocument::fromJson(out).object();
        for (auto it = all.begin(); it != all.end(); ++it) {
            // The keys are the paths exactly as passed, so a lookup by the written path finds
            // them.
            result.insert(it.key(), it.value().toObject());
        }
    }
    return result;
}

TEST_F(OutputTest, EveryOfferedWmaFormatIsWritten) {
    const QString input = tone(0.5);
    setTags();
    const QStringList codecs = engine->GetWmaCodecs();
    ASSERT_GE(codecs.size(), 2);
    EXPECT_TRUE(codecs.contains(QStringLiteral("Windows Media Audio 2")));
    EXPECT_TRUE(codecs.contains(QStringLiteral("Windows Media Audio 1")));
    // An index equal to the codec count, or -1, is out of range and must give no formats.
    EXPECT_TRUE(engine->GetWmaFormats(short(codecs.size())).isEmpty());
    EXPECT_TRUE(engine->GetWmaFormats(-1).isEmpty());
    struct Written {
        QString path;
        QString codec;
        QString format;
    };
    QList<Written> written;
    // Every codec is paired with every format it offers, e.g. c0f0.wma, c0f1.wma and so on.
    for (int c = 0; c < codecs.size(); ++c) {
        const QStringList formats = engine->GetWmaFormats(short(c));
        ASSERT_FALSE(formats.isEmpty());
        for (int f = 0; f < formats.size(); ++f) {
            SCOPED_TRACE((codecs[c] + QStringLiteral(": ") + formats[f]).toStdString());
            engine->WmaCodecIndex = c;
            engine->WmaFormatIndex = f;
            events->finished = 0;
            events->names.clear();
            const QString output = dir.filePath(QStringLiteral("c%1f%2.wma").arg(c).arg(f));
            convert(input, output, TranscodeEngine::FormatWma);
            written.append({output, codecs[c], formats[f]});
        }
    }
    // One mutagen run reads them all; ffprobe checks the tags of one.
    const QMap<QString, QJsonObject> read = mutagenAsf([&written] {
        QStringList paths;
        for (const Written& w : written) {
            paths << w.path;
        }
        return paths;
    }());
    // One entry per file means each path was read, and read once.
    ASSERT_EQ(read.size(), written.size());
    for (const Written& w : written) {
        SCOPED_TRACE((w.codec + QStringLiteral(": ") + w.format).toStdString());
        const QJsonObject info = read.value(w.path);
        // "128 kbit/s, 44.1 kHz, stereo"
        const QStringList parts = w.format.split(QStringLiteral(", "));
        // Each format text must split into bitrate, rate and channel parts.
        ASSERT_EQ(parts.size(), 3);
        // The format tag: 0x161 for WMA 2, 0x160 for WMA 1.
        EXPECT_EQ(info.value(QStringLiteral("codec")).toString(),
                  w.codec.endsWith(QLatin1Char('2'))
                      ? QStringLiteral("Windows Media Audio 9 Standard")
                      : QStringLiteral("Windows Media Audio Standard"));
        // The rate part "44.1 kHz" gives 44.1 before the first space, and 44.1 × 1000 rounds to
        // 44100.
        EXPECT_EQ(info.value(QStringLiteral("rate")).toInt(),
                  qRound(parts[1].section(QLatin1Char(' '), 0, 0).toDouble() * 1000));
        // Only "mono" means one channel; every other channel text expects two.
        EXPECT_EQ(info.value(QStringLiteral("channels")).toInt(),
                  parts[2] == QLatin1String("mono") ? 1 : 2);
        EXPECT_NEAR(info.value(QStringLiteral("length")).toDouble(), 0.5, 0.1);
        EXPECT_EQ(info.value(QStringLiteral("year")).toString(), QStringLiteral("2004"));
    }
    // The tags are checked with ffprobe in only the first WMA file; mutagen checked the year in
    // all of them.
    const ProbedAudio probed = ffprobe(written.first().path);
    ASSERT_TRUE(probed.ok);
    expectTags(probed, QStringLiteral("wm/year"));
}

// APE is lossless: the decoded samples are the source's, bit for bit, at
// every level, and the tags come along.
TEST_F(OutputTest, ApeOutputDecodesToTheSourceSamplesWithTags) {
    const QString input = tone(1.5);
    // The lambda decodes to raw signed 16-bit samples on standard output. The exit status is not
    // checked, so a failed decode gives bytes that do not match the source.
    const auto pcm = [](const QString& path) {
        QByteArray out;
        runProgram(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                    QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")},
                   &out);
        return out;
    };
    const QByteArray source = pcm(input);
    ASSERT_FALSE(source.isEmpty());
    // Each APE level from 0 to 4 is converted and checked in turn.
    for (int level = 0; level <= 4; ++level) {
        // A fresh engine per level, so each conversion's events stand alone.
        events.reset();
        engine = createTranscodeEngine();
        events = std::make_unique<EngineEvents>(*engine);
        setTags();
        const QString output = dir.filePath(QStringLiteral("out%1.ape").arg(level));
        engine->ApeLevel = level;
        convert(input, output, TranscodeEngine::FormatApe);
        // The decoded bytes must equal the source's bytes exactly at every level.
        EXPECT_EQ(pcm(output), source) << "level " << level;
        const ProbedAudio probed = ffprobe(output);
        ASSERT_TRUE(probed.ok);
        EXPECT_EQ(probed.codecName, QStringLiteral("ape"));
        EXPECT_EQ(probed.tags.value(QStringLiteral("title")), kTitle);
        EXPECT_EQ(probed.tags.value(QStringLiteral("artist")), QStringLiteral("The Artist"));
    }
}

// Sources wider than 16 bits stay lossless: 24-bit mono and stereo noise of
// odd lengths (longer than one APE frame), from WAV and FLAC, decodes from
// every level's APE file to exactly the source's samples.
TEST_F(OutputTest, ApeOutputOfA24BitSourceKeepsEveryBit) {
    // Decoding to signed 32-bit little-endian places each 24-bit sample in the upper three bytes
    // of a 4-byte word.
    const auto pcm32 = [](const QString& path) {
        QByteArray out;
        runProgram(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                    QStringLiteral("-f"), QStringLiteral("s32le"), QStringLiteral("-")},
                   &out);
        return out;
    };
    struct Source {
        const char* name;
        int channels;
        int samples;
        // These are the ffmpeg arguments that pick each source's codec and sample format.
        QStringList codec;
    } const sources[] = {
        {"mono.wav", 1, 80001, {"-c:a", "pcm_s24le"}},
        {"stereo.wav", 2, 76543, {"-c:a", "pcm_s24le"}},
        {"stereo.flac", 2, 4097, {"-c:a", "flac", "-sample_fmt", "s32"}},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const QString input = dir.filePath(QString::fromLatin1(source.name));
        // The noise uses a fixed seed, so the same samples come out every run. atrim cuts exactly
        // the requested number of samples, e.g. 76543 per channel.
        ASSERT_TRUE(
            runFfmpeg(QStringList{"-f", "lavfi", "-i", "anoisesrc=r=44100:a=0.9:c=pink:seed=5",
                                  "-af", QStringLiteral("atrim=end_sample=%1").arg(source.samples),
                                  "-ac", QString::number(source.channels)} +
                      source.codec + QStringList{input}));
        const ProbedAudio probedSource = ffprobe(input);
        ASSERT_TRUE(probedSource.ok);
        const QByteArray expected = pcm32(input);
        // Each sample takes 4 bytes per channel: stereo 76543 × 2 × 4 = 612344 bytes.
        ASSERT_EQ(expected.size(), qsizetype(source.samples) * source.channels * 4);
        // Noise uses the low byte: a 16-bit path would lose it.
        bool lowBitsUsed = false;
        // Byte 1 of each little-endian 32-bit word is the lowest byte of the 24-bit sample. The
        // loop visits offsets 1, 5, 9 and so on, and stops at the first nonzero byte.
        for (qsizetype i = 1; i < expected.size() && !lowBitsUsed; i += 4) {
            lowBitsUsed = expected.at(i) != 0;
        }
        ASSERT_TRUE(lowBitsUsed);
        for (int level = 0; level <= 4; ++level) {
            events.reset();
            engine = createTranscodeEngine();
            events = std::make_unique<EngineEvents>(*engine);
            const QString output = dir.filePath(
                QStringLiteral("%1-%2.ape").arg(QLatin1String(source.name)).arg(level));
            engine->ApeLevel = level;
            convert(input, output, TranscodeEngine::FormatApe);
            EXPECT_TRUE(pcm32(output) == expected) << "level " << level;
            const ProbedAudio probed = ffprobe(output);
            EXPECT_EQ(probed.channels, source.channels);
            // The decoder must report planar 32-bit samples, the format that keeps all 24 bits.
            EXPECT_EQ(probed.sampleFormat, QStringLiteral("s32p")) << "level " << level;
        }
    }
}

// Every input format converts; the source's tags come along by default.
TEST_F(OutputTest, EveryInputFormatConvertsWithItsTags) {
    const QString wav = tone();
    // The same title, artist and comment go into every generated input, so the output tags can be
    // traced back to the source.
    const QStringList tagArguments = {"-metadata",  "title=" + kTitle, "-metadata",
                                      "artist=Src", "-metadata",       "comment=From the source"};
    struct Input {
        const char* name;
        QStringList codec;
    } const inputs[] = {
        {"in.mp3", {"-c:a", "libmp3lame"}},
        {"in.ogg", {"-c:a", "libvorbis"}},
        {"in.wma", {"-c:a", "wmav2"}},
        {"in.wav", {}},
    };
    QStringList paths;
    for (const Input& in : inputs) {
        const QString path = dir.filePath(QString::fromLatin1(in.name));
        ASSERT_TRUE(
            runFfmpeg(QStringList{"-i", wav} + in.codec + tagArguments + QStringList{path}));
        paths << path;
    }
    // An empty path means the APE file could not be made.
    const QString ape = makeApe(wav, dir.filePath(QStringLiteral("in.ape")));
    ASSERT_FALSE(ape.isEmpty()) << "jmac could not make an APE file";
    paths << ape;
    int run = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        events->finished = 0;
        events->names.clear();
        const QString output = dir.filePath(QStringLiteral("from%1.mp3").arg(run++));
        // Source tags are left at the engine's default here, and this test expects them to be
        // copied into the MP3.
        engine->Mp3Bitrate = 128;
        convert(path, output, TranscodeEngine::FormatMp3);
        const ProbedAudio probed = ffprobe(output);
        ASSERT_TRUE(probed.ok);
        // Lossy inputs bring their own encoder delay along.
        EXPECT_NEAR(probed.durationSeconds, 3.0, 0.08);
        // The APE input got no tag arguments, so its output is not checked for tags.
        if (!path.endsWith(QLatin1String(".ape"))) {
            EXPECT_EQ(probed.tags.value(QStringLiteral("title")), kTitle);
            EXPECT_EQ(probed.tags.value(QStringLiteral("artist")), QStringLiteral("Src"));
            EXPECT_EQ(probed.tags.value(QStringLiteral("comment")),
                      QStringLiteral("From the source"));
        }
    }
}

} // namespace
