// Inputs that other programs made, through the real engine and vantrel-cli:
// surround sources down-mixed without clipping, dates of OGG and WMA tags as
// ID3v2.3 readers expect them, pipes refused at once, and the terminal's
// arguments and messages. Checked with ffmpeg and mutagen.
#include "AudioFixtures.h"
#include "TestEnvironment.h"

#include "engines/common/AudioDecoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>

using namespace vantrel::test;

namespace {

// Path of the built command-line program, joined at compile time from the VANTREL_BINARY_DIR
// string literal.
const QString kCli = QStringLiteral(VANTREL_BINARY_DIR "/src/cli/vantrel-cli");

// Result of one cli() run: the exit code (-1 when the program did not exit normally or was
// killed), both output streams as UTF-8 text, and the wall time.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

// A run that has not ended after 20 s is killed and reported as code -1.
CliRun cli(const QStringList& arguments, const QString& folder = QDir::currentPath()) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QElapsedTimer clock;
    clock.start();
    process.start(kCli, arguments);
    CliRun result;
    // A program that fails to start also takes the else branch and keeps code -1.
    if (process.waitForStarted() && process.waitForFinished(20000)) {
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    } else {
        process.kill();
        process.waitForFinished();
    }
    result.elapsedMs = clock.elapsed();
    // Output is read after the process has ended or been killed, so whatever it wrote before then
    // is still returned.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The samples of a file as ffmpeg decodes it, 16-bit interleaved.
std::vector<qint16> decodedSamples(const QString& path) {
    QByteArray raw;
    EXPECT_EQ(
        runProgram(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                    QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                    QStringLiteral("-acodec"), QStringLiteral("pcm_s16le"), QStringLiteral("-")},
                   &raw),
        0);
    // ffmpeg writes raw little-endian 16-bit samples to standard output. The byte count is halved,
    // so an odd trailing byte is dropped.
    std::vector<qint16> samples(std::size_t(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

// The raw version 2.3 frames of an MP3, as mutagen reads them untranslated.
QJsonObject id3Frames(const QString& path) {
    // Only frames with text are kept, each keyed by its frame id with its first text value. A
    // failed run leaves out empty, which gives an empty object.
    QByteArray out;
    EXPECT_EQ(
        runProgram(debianPython(),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys, json\n"
                                   "from mutagen.id3 import ID3\n"
                                   "t = ID3(sys.argv[1], translate=False)\n"
                                   "print(json.dumps({k: str(f.text[0]) for k, f in t.items() "
                                   "if hasattr(f, 'text')}))\n"),
                    path},
                   &out),
        0);
    return QJsonDocument::fromJson(out).object();
}

} // namespace

// Every channel of a 5.1 source peaks at -1.2 dBFS and all are in phase, the
// worst case for a down-mix: FL + 0.707 FC + 0.707 BL is 2.4 times a channel.
TEST(ForeignInput, SurroundDownMixNeverClipsOrGetsLouder) {
    QTemporaryDir dir;
    // -1.2 dBFS as a linear gain: 10^(-1.2/20) ≈ 0.871.
    const double peak = std::pow(10.0, -1.2 / 20.0);
    const QString channel = QStringLiteral("%1*sin(2*PI*440*t)").arg(peak);
    const QString source = dir.filePath(QStringLiteral("surround.wav"));
    // The same expression for all six channels, joined with '|', makes them identical and in
    // phase, 5 s long at 44100 Hz.
    ASSERT_TRUE(
        runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("aevalsrc=") + QStringList(6, channel).join(QLatin1Char('|')) +
                       QStringLiteral(":c=5.1:s=44100:d=5"),
                   QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), source}));
    // 0.871 × 32767 ≈ 28539, so the bounds below come to about 30251 and 25685.
    const qint16 sourcePeak = qint16(peak * 32767);
    for (const QString& name : {QStringLiteral("stereo.mp3"), QStringLiteral("stereo.wav"),
                                QStringLiteral("stereo.ogg")}) {
        SCOPED_TRACE(name.toStdString());
        const QString output = dir.filePath(name);
        const CliRun run = cli({QStringLiteral("convert"), source, output});
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(ffprobe(output).channels, 2);
        const std::vector<qint16> samples = decodedSamples(output);
        // 5 s of stereo at 44100 Hz is 441000 samples, so fewer than 400000 shows a truncated
        // output.
        ASSERT_GT(samples.size(), std::size_t(400000));
        std::size_t clipped = 0;
        int loudest = 0;
        for (const qint16 sample : samples) {
            // Full scale in either direction counts as a clipped sample.
            clipped += sample >= 32767 || sample <= -32767 ? 1 : 0;
            loudest = std::max(loudest, std::abs(int(sample)));
        }
        EXPECT_EQ(clipped, 0u);
        // Lossy coding may overshoot a little; a plain sum is 7.7 dB louder.
        EXPECT_LT(loudest, sourcePeak * 1.06) << "loudest sample " << loudest;
        // Fails if the down-mix is more than about 10 percent quieter than one source channel.
        EXPECT_GT(loudest, sourcePeak * 0.9) << "loudest sample " << loudest;
    }
}

// OGG and WMA tags hold a full date; ID3v2.3's TYER takes only the year.
TEST(ForeignInput, FullDateOfTheSourceBecomesYearAndDayInTheMp3) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QStringList arguments;
    };
    // One source per tag dialect: an OGG Vorbis date comment and a WMA WM/Year, both holding
    // 1997-06-02.
    const Case cases[] = {
        {"dated.ogg",
         {QStringLiteral("-c:a"), QStringLiteral("libvorbis"), QStringLiteral("-metadata"),
          QStringLiteral("date=1997-06-02")}},
        {"dated.wma",
         {QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-metadata"),
          QStringLiteral("WM/Year=1997-06-02")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source =
            makeTone(dir.filePath(QLatin1String(c.name)), 1.0, 44100, 2, c.arguments);
        ASSERT_FALSE(source.isEmpty());
        const QString mp3 = source + QStringLiteral(".mp3");
        const CliRun run = cli({QStringLiteral("convert"), source, mp3});
        ASSERT_EQ(run.code, 0) << run.err;
        const QJsonObject frames = id3Frames(mp3);
        EXPECT_EQ(frames[QStringLiteral("TYER")].toString(), QStringLiteral("1997"));
        // TDAT holds the day, then the month, so 1997-06-02 gives "0206".
        EXPECT_EQ(frames[QStringLiteral("TDAT")].toString(), QStringLiteral("0206"));
        QFile file(mp3);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The ID3v1 block is the last 128 bytes of the file. Its year field starts at offset 93,
        // after the 3-byte header and three 30-byte fields.
        const QByteArray block = file.readAll().right(128);
        EXPECT_EQ(block.mid(93, 4), QByteArray("1997"));
    }
}

TEST(ForeignInput, PipeIsRefusedAtOnceEverywhere) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.wav"));
    // A named pipe. Opening it for reading would wait for a writer, so a program that opens it
    // before checking the file type blocks.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QStringList commands[] = {
        {QStringLiteral("info"), fifo},
        {QStringLiteral("convert"), fifo, dir.filePath(QStringLiteral("out.mp3"))},
        {QStringLiteral("convert"), fifo, dir.filePath(QStringLiteral("out.ogg"))},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        const CliRun run = cli(command);
        EXPECT_EQ(run.code, 1) << run.err;
        // A blocked run would only end at cli's 20 s kill; this bound names the cause.
        EXPECT_LT(run.elapsedMs, 5000) << "the pipe blocked the command";
        EXPECT_TRUE(run.err.contains(QStringLiteral("is not a regular file"))) << run.err;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out.mp3"))));
    // The decoder library refuses the pipe as well, through both probe and open.
    const vantrel::engines::AudioFileInfo info = vantrel::engines::AudioDecoder::probe(fifo);
    EXPECT_FALSE(info.valid);
    EXPECT_TRUE(info.error.contains(QStringLiteral("is not a regular file"))) << info.error;
    vantrel::engines::AudioDecoder decoder;
    EXPECT_FALSE(decoder.open(fifo));
}

TEST(ForeignInput, InfoTakesDashNamesAndSaysWhyAFileIsUnreadable) {
    QTemporaryDir dir;
    ASSERT_FALSE(makeTone(dir.filePath(QStringLiteral("-x.wma")), 1.0, 44100, 2,
                          {QStringLiteral("-c:a"), QStringLiteral("wmav2")})
                     .isEmpty());
    // -- ends option parsing, so "-x.wma" is read as a file name. It is found relative to the
    // working directory dir.
    const CliRun dashed =
        cli({QStringLiteral("info"), QStringLiteral("--"), QStringLiteral("-x.wma")}, dir.path());
    EXPECT_EQ(dashed.code, 0) << dashed.err;
    EXPECT_TRUE(dashed.out.startsWith(QStringLiteral("-x.wma\n  Duration:"))) << dashed.out;
    // The same name without -- exits with code 2, the code the out-of-range options below also
    // get.
    EXPECT_EQ(cli({QStringLiteral("info"), QStringLiteral("-x.wma")}, dir.path()).code, 2);
    EXPECT_EQ(cli({QStringLiteral("info"), QStringLiteral("--help")}).code, 0);

    struct Case {
        QString path;
        QString words;
    };
    // A missing path and a folder both fail with the general message plus their own cause.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.wav")), QStringLiteral("does not exist")},
        {dir.path(), QStringLiteral("is a folder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const CliRun run = cli({QStringLiteral("info"), c.path});
        EXPECT_EQ(run.code, 1);
        // Nothing is printed to standard output for a file that cannot be read.
        EXPECT_TRUE(run.out.isEmpty()) << run.out;
        EXPECT_TRUE(run.err.contains(QStringLiteral("not a readable audio file"))) << run.err;
        EXPECT_TRUE(run.err.contains(c.words)) << run.err;
    }
}

TEST(ForeignInput, QualitiesOutsideTheirRangeAreRefused) {
    QTemporaryDir dir;
    const QString input = makeTone(dir.filePath(QStringLiteral("in.wav")), 0.5);
    ASSERT_FALSE(input.isEmpty());
    struct Case {
        const char* output;
        const char* option;
        const char* value;
        const char* range;
    };
    // Values one past each end of the range. Each must be refused before any output file exists.
    const Case cases[] = {
        {"a.ogg", "--ogg-quality", "101", "from 0 to 100"},
        {"b.ogg", "--ogg-quality", "-1", "from 0 to 100"},
        {"c.mp3", "--mp3-quality", "9", "from 0 to 8"},
        {"d.mp3", "--mp3-quality", "-1", "from 0 to 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const QString output = dir.filePath(QLatin1String(c.output));
        const CliRun run = cli({QStringLiteral("convert"), input, output, QLatin1String(c.option),
                                QLatin1String(c.value)});
        // A value out of range ends with 2, not the 1 that unreadable inputs give.
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.option) + QStringLiteral(" must be ") +
                                     QLatin1String(c.range)))
            << run.err;
        EXPECT_FALSE(QFileInfo::exists(output));
    }
    // 100, the top of the OGG range, is accepted.
    const CliRun edge =
        cli({QStringLiteral("convert"), input, dir.filePath(QStringLiteral("e.ogg")),
             QStringLiteral("--ogg-quality"), QStringLiteral("100")});
    EXPECT_EQ(edge.code, 0) << edge.err;
}
