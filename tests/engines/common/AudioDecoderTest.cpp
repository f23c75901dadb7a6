/*
 * Checks AudioDecoder against files made by the ffmpeg and jmac tools, with ffprobe as an
 * independent oracle for duration. A parameterized fixture makes one 3-second, 44.1 kHz stereo
 * tone per format in a temporary directory during SetUp. Each parameterized test then probes the
 * file, decodes it to a requested format, or seeks in it. The plain tests cover unreadable inputs,
 * an MP3 without its VBR header, a file damaged in the middle, and wide integer sources decoded at
 * 32 bits to match ffmpeg byte for byte.
 */
#include "engines/common/AudioDecoder.h"

#include "AudioFixtures.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vantrel::engines::AudioDecoder;
using vantrel::engines::PcmFormat;
using vantrel::engines::SampleFormat;
using namespace vantrel::test;

namespace {

// Latin, Cyrillic and CJK characters, so the title round trip shows whether tag text keeps its
// characters.
const QString kTitle = QStringLiteral("Tëst Тест 日本");

QStringList tagArguments(const QString& format) {
    QStringList arguments{QStringLiteral("-metadata"), QStringLiteral("title=") + kTitle,
                          QStringLiteral("-metadata"), QStringLiteral("artist=Some Artist"),
                          QStringLiteral("-metadata"), QStringLiteral("album=Some Album"),
                          QStringLiteral("-metadata"), QStringLiteral("track=7"),
                          QStringLiteral("-metadata"), QStringLiteral("genre=Jazz"),
                          QStringLiteral("-metadata"), QStringLiteral("comment=A comment")};
    // WMA gets its year under the WM/Year key and the other formats under date. Either way the
    // probe must report 1999.
    arguments << QStringLiteral("-metadata")
              << (format == QLatin1String("wma") ? QStringLiteral("WM/Year=1999")
                                                 : QStringLiteral("date=1999"));
    return arguments;
}

// Makes a 3 s stereo tone in the format; tags for all but APE, which jmac
// writes without any.
QString makeInput(const QTemporaryDir& dir, const QString& format) {
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    // For APE a WAV tone is made first and then converted by jmac. A failure at either step yields
    // an empty path.
    if (format == QLatin1String("ape")) {
        if (makeTone(wav, 3.0).isEmpty()) {
            return {};
        }
        return makeApe(wav, dir.filePath(QStringLiteral("tone.ape")));
    }
    QStringList codec;
    if (format == QLatin1String("mp3")) {
        codec = {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                 QStringLiteral("128k")};
    } else if (format == QLatin1String("ogg")) {
        codec = {QStringLiteral("-c:a"), QStringLiteral("libvorbis")};
    } else if (format == QLatin1String("wma")) {
        codec = {QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-b:a"),
                 QStringLiteral("128k")};
    }
    // WAV gets no codec arguments, which leaves the codec to ffmpeg's default for that extension.
    return makeTone(dir.filePath(QStringLiteral("tone.") + format), 3.0, 44100, 2,
                    codec + tagArguments(format));
}

class DecoderFormatTest : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir dir;
    QString path;
    void SetUp() override {
        // A failed ASSERT in SetUp aborts the test, so the test bodies use `path` without checking
        // it.
        ASSERT_TRUE(dir.isValid());
        path = makeInput(dir, QString::fromLatin1(GetParam()));
        ASSERT_FALSE(path.isEmpty()) << "could not make the input file";
    }
};

TEST_P(DecoderFormatTest, ProbeGivesDurationAndTags) {
    const auto info = AudioDecoder::probe(path);
    ASSERT_TRUE(info.valid) << info.error.toStdString();
    const ProbedAudio oracle = ffprobe(path);
    ASSERT_TRUE(oracle.ok);
    // Two bounds: within 50 ms of what ffprobe reads from the same file, and within 60 ms of the 3
    // s that was generated.
    EXPECT_NEAR(double(info.durationMs), oracle.durationSeconds * 1000.0, 50.0);
    EXPECT_NEAR(double(info.durationMs), 3000.0, 60.0);
    // Skipped for APE, whose file is written without tags.
    if (QString::fromLatin1(GetParam()) != QLatin1String("ape")) {
        EXPECT_EQ(info.tags.title, kTitle);
        EXPECT_EQ(info.tags.artist, QStringLiteral("Some Artist"));
        EXPECT_EQ(info.tags.album, QStringLiteral("Some Album"));
        EXPECT_EQ(info.tags.track, QStringLiteral("7"));
        EXPECT_EQ(info.tags.year, QStringLiteral("1999"));
        EXPECT_EQ(info.tags.genre, QStringLiteral("Jazz"));
        EXPECT_EQ(info.tags.comment, QStringLiteral("A comment"));
    }
}

TEST_P(DecoderFormatTest, DecodesWholeFileAtTheRequestedFormat) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path)) << decoder.errorString().toStdString();
    EXPECT_EQ(decoder.sourceFormat().sampleRate, 44100);
    EXPECT_EQ(decoder.sourceFormat().channels, 2);
    // 22050 Hz mono S16 is 2 bytes a frame, so `got / 2` is both the sample count and the frame
    // count.
    ASSERT_TRUE(decoder.setOutputFormat(PcmFormat{22050, 1, SampleFormat::S16}));

    // With 8193 bytes, a decoder that filled the whole buffer would return an odd count, which the
    // % 2 check below catches.
    std::vector<char> buffer(4096 * 2 + 1); // odd size: reads must stay frame-aligned
    qint64 frames = 0;
    double peak = 0.0;
    while (true) {
        const qint64 got = decoder.read(buffer.data(), qint64(buffer.size()));
        // A negative count is an error and stops the test; 0 marks the end.
        ASSERT_GE(got, 0) << decoder.errorString().toStdString();
        if (got == 0) {
            break;
        }
        ASSERT_EQ(got % 2, 0);
        const auto* samples = reinterpret_cast<const qint16*>(buffer.data());
        for (qint64 i = 0; i < got / 2; ++i) {
            peak = std::max(peak, std::abs(double(samples[i])));
        }
        frames += got / 2;
    }
    EXPECT_TRUE(decoder.atEnd());
    // Lossy codecs add their encoder delay; 60 ms covers it.
    EXPECT_NEAR(double(frames) / 22050.0 * 1000.0, 3000.0, 60.0);
    // A peak above 2000 shows the tone reached the output after resampling and downmixing, not
    // near-silence.
    EXPECT_GT(peak, 2000.0) << "the tone did not come through";
    // After reading to the end, the position must match the decoded frame count within 1 ms: 66150
    // frames at 22050 Hz is 3000 ms.
    EXPECT_NEAR(double(decoder.positionMs()), double(frames) * 1000.0 / 22050.0, 1.0);
}

TEST_P(DecoderFormatTest, SeekStartsExactlyAtThePosition) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path)) << decoder.errorString().toStdString();
    // The arithmetic below assumes this keeps the source's 44100 Hz stereo: 8 bytes a frame as two
    // 4-byte floats, and 44.1 frames per millisecond.
    ASSERT_TRUE(decoder.setOutputFormat(PcmFormat{0, 0, SampleFormat::Float}));
    std::vector<char> buffer(8 * 1024);
    // One read happens first, so the seek is made after decoding has begun rather than straight
    // after open.
    ASSERT_GT(decoder.read(buffer.data(), qint64(buffer.size())), 0);
    ASSERT_TRUE(decoder.seek(1500));
    // The position right after a seek must be exactly the requested one.
    EXPECT_EQ(decoder.positionMs(), 1500);
    qint64 frames = 0;
    for (qint64 got; (got = decoder.read(buffer.data(), qint64(buffer.size()))) > 0;) {
        frames += got / 8;
    }
    // From 1500 ms to the 3000 ms end is 1500 ms, about 66150 frames. A seek landing more than 60
    // ms off fails here.
    EXPECT_NEAR(double(frames) / 44.1, 1500.0, 60.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderFormatTest,
                         ::testing::Values("wav", "mp3", "wma", "ogg", "ape"));

TEST(AudioDecoderTest, UnreadableFilesGiveNoDurationAndAReason) {
    QTemporaryDir dir;
    QByteArray noise;
    // 20000 bytes of a fixed modular pattern, the same on every run, saved under an .mp3 name.
    for (int i = 0; i < 20000; ++i) {
        noise.append(char((i * 7919 + 13) % 251));
    }
    // Six inputs: patterned bytes, plain text, an empty file, a path that does not exist, a
    // directory, and a picture. If the picture cannot be made, the literal string is used as the
    // path, which must fail too.
    const QString cases[] = {
        writeFile(dir.filePath(QStringLiteral("noise.mp3")), noise),
        writeFile(dir.filePath(QStringLiteral("text.wav")), "just some words\n"),
        writeFile(dir.filePath(QStringLiteral("empty.ogg")), QByteArray()),
        dir.filePath(QStringLiteral("missing.wma")),
        dir.path(),
        // A picture opens fine in FFmpeg but holds no audio.
        runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32:d=1", "-frames:v", "1",
                   dir.filePath(QStringLiteral("picture.png"))})
            ? dir.filePath(QStringLiteral("picture.png"))
            : QStringLiteral("no picture could be made"),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const auto info = AudioDecoder::probe(path);
        EXPECT_FALSE(info.valid);
        EXPECT_EQ(info.durationMs, 0);
        EXPECT_FALSE(info.error.isEmpty());
        AudioDecoder decoder;
        EXPECT_FALSE(decoder.open(path));
        EXPECT_FALSE(decoder.errorString().isEmpty());
        char buffer[64];
        // A decoder whose open failed must refuse reads with -1 rather than return 0 as if at the
        // end.
        EXPECT_EQ(decoder.read(buffer, sizeof buffer), -1);
    }
}

TEST(AudioDecoderTest, VbrMp3WithoutXingHeaderHasItsRealLength) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noxing.mp3"));
    // Loud noise first, then silence: the bitrate of the first frames says
    // nothing about the rest, so a bitrate-based estimate is far off.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "anoisesrc=d=2:a=0.5:r=44100", "-f", "lavfi", "-i",
                           "anullsrc=r=44100:cl=mono", "-filter_complex",
                           "[1]atrim=duration=8[s];[0][s]concat=n=2:v=0:a=1", "-ac", "2", "-c:a",
                           "libmp3lame", "-q:a", "0", "-write_xing", "0", path}));
    // 2 s of noise plus 8 s of silence makes 10 s, and -write_xing 0 leaves out the header that
    // would state the frame count.
    const ProbedAudio estimate = ffprobe(path);
    ASSERT_TRUE(estimate.ok);
    // Guards the test itself: if ffprobe's estimate were within 1 s of 10 s, passing would not
    // show that the probe finds the real length.
    ASSERT_GT(std::abs(estimate.durationSeconds - 10.0), 1.0)
        << "ffmpeg guessed right; the file does not exercise the frame count";
    const auto info = AudioDecoder::probe(path);
    ASSERT_TRUE(info.valid);
    // Without a header the encoder delay and padding (up to ~55 ms) stay in.
    EXPECT_NEAR(double(info.durationMs), 10000.0, 80.0);
}

TEST(AudioDecoderTest, DamagedMiddleIsSkippedNotFatal) {
    QTemporaryDir dir;
    const QString path = makeTone(dir.filePath(QStringLiteral("tone.mp3")), 4.0, 44100, 2,
                                  {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    ASSERT_FALSE(path.isEmpty());
    QByteArray bytes = readFile(path);
    // 2000 bytes starting at the file's middle are overwritten with a pattern, so decoding meets a
    // damaged stretch partway through.
    for (int i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i) {
        bytes[i] = char(i * 37);
    }
    writeFile(path, bytes);
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path));
    std::vector<char> buffer(16384);
    qint64 total = 0;
    for (qint64 got; (got = decoder.read(buffer.data(), qint64(buffer.size()))) > 0;) {
        total += got;
    }
    // Reaching the end shows the damage did not stop the read loop with an error.
    EXPECT_TRUE(decoder.atEnd());
    // Dividing bytes by 4 and by 44100 assumes the default S16 stereo output at the source rate.
    // At least 3.5 of the 4 s must come through, so the damage may cost at most 0.5 s.
    EXPECT_GT(double(total) / 4 / 44100, 3.5);
}

} // namespace

// Integer sources wider than 16 bits are offered at their width (S32), so a
// lossless output can keep every bit; the output still starts as S16. S32
// output gives exactly the samples ffmpeg itself decodes.
TEST(DecoderSourceWidth, WideIntegerSourcesKeepTheirWidth) {
    QTemporaryDir dir;
    // Each case gives the output file name, the codec arguments for ffmpeg and the sample format
    // the decoder must report for the source.
    struct Case {
        const char* name;
        QStringList codec;
        SampleFormat width;
    } const cases[] = {
        {"s16.wav", {"-c:a", "pcm_s16le"}, SampleFormat::S16},
        {"s24.wav", {"-c:a", "pcm_s24le"}, SampleFormat::S32},
        {"s32.wav", {"-c:a", "pcm_s32le"}, SampleFormat::S32},
        {"s24.flac", {"-c:a", "flac", "-sample_fmt", "s32"}, SampleFormat::S32},
        {"f32.wav", {"-c:a", "pcm_f32le"}, SampleFormat::S16},
        {"u8.wav", {"-c:a", "pcm_u8"}, SampleFormat::S16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // end_sample=3001 gives 3001 stereo frames, an odd count that the 1000-frame reads below
        // never divide evenly.
        ASSERT_TRUE(runFfmpeg(QStringList{"-f", "lavfi", "-i", "anoisesrc=r=48000:a=0.5:seed=3",
                                          "-af", "atrim=end_sample=3001", "-ac", "2"} +
                              c.codec + QStringList{path}));
        AudioDecoder decoder;
        ASSERT_TRUE(decoder.open(path)) << decoder.errorString().toStdString();
        EXPECT_EQ(decoder.sourceFormat().sampleFormat, c.width);
        // Whatever the source, the output format starts as S16 until it is changed.
        EXPECT_EQ(decoder.outputFormat().sampleFormat, SampleFormat::S16);
        // Float and 8-bit sources stay at S16, so only the S32 cases go on to the byte comparison.
        if (c.width != SampleFormat::S32) {
            continue;
        }
        // Setting the output to the source format lets the bytes below be compared with ffmpeg's
        // s32le output.
        ASSERT_TRUE(decoder.setOutputFormat(decoder.sourceFormat()));
        QByteArray ours;
        std::vector<char> buffer(1000 * 8);
        qint64 got = 0;
        while ((got = decoder.read(buffer.data(), qint64(buffer.size()))) > 0) {
            ours.append(buffer.data(), got);
        }
        QByteArray theirs;
        runProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "s32le", "-"},
                   &theirs);
        // 3001 frames × 2 channels × 4 bytes = 24024 bytes.
        EXPECT_EQ(ours.size(), 3001 * 2 * 4);
        // Byte-for-byte equality with the ffmpeg program's own decode, not only equal length.
        EXPECT_TRUE(ours == theirs);
    }
}
