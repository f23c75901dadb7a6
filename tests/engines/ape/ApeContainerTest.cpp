/*
 * Tests the APE container and the file writer around the encoder. FFmpeg, ffprobe and a Python tag
 * reader check seeking, stream facts and tags. Other tests require byte-identical output however
 * the seek-table size is guessed or the PCM is sliced, and check aborts, refused requests and
 * encoding into memory. Each test makes its own ScopedProgramHome, so every file lands in a
 * temporary scratch folder, and makeSignal gets a fixed seed, so runs repeat exactly.
 */
#include "ApeTestSupport.h"

#include "TestEnvironment.h"
#include "engines/ape/ApeEncoder.h"
#include "engines/ape/ApeFileWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

namespace vantrel::ape::test {
namespace {

// 16-bit stereo at 44100 Hz, which packs to 4 bytes per block.
const AudioFormat kCd{44100, 16, 2};

// Joins name onto the default scratch subfolder, which scratch() creates if needed.
QString scratchPath(const vantrel::test::ScopedProgramHome& home, const QString& name) {
    return QDir(home.scratch()).filePath(name);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Seeking goes through the seek table to a frame in the middle of the file;
// the samples from there on must be the input's.
TEST(ApeContainer, FfmpegSeeksIntoTheMiddleOfAMultiFrameFile) {
    vantrel::test::ScopedProgramHome home;
    // 296146 blocks, about 6.7 seconds, so both seek points below lie inside the audio.
    const std::int64_t blocks = 4 * 73728 + 1234; // five frames at the fast level
    const auto samples = makeSignal(Signal::Music, kCd, blocks, 3);
    const QString path = scratchPath(home, QStringLiteral("seek.ape"));
    ASSERT_TRUE(encodeFile(path, samples, kCd, CompressionLevel::Fast).ok());

    // The whole input as packed 16-bit PCM, the reference each decoded tail is compared with.
    const QByteArray all = packPcm(samples, 16);
    for (const int second : {2, 5}) {
        const Decoded decoded =
            decodeWithFfmpeg(path, 16, {QStringLiteral("-ss"), QString::number(second)});
        ASSERT_TRUE(decoded.ran) << decoded.errors.toStdString();
        EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
        // ffmpeg's trimming may round the start by a block; the decoded rest
        // must be the input's from there on.
        const qsizetype rest = decoded.pcm.size();
        const qsizetype skipped = all.size() - rest;
        // Skipped bytes must be second × 44100 blocks × 4 bytes, give or take two blocks: from
        // second 2 that is 352800 bytes, with 352792 to 352808 accepted.
        EXPECT_LE(std::abs(skipped - qsizetype{second} * 44100 * 4), 2 * 4) << "from " << second;
        // right(rest) lines the decoded output up with the input's tail, wherever the decoder
        // started.
        EXPECT_TRUE(decoded.pcm == all.right(rest)) << "from second " << second;
    }
}

TEST(ApeContainer, FfprobeReadsTheTagsAndTheStreamFacts) {
    vantrel::test::ScopedProgramHome home;
    // 22050 Hz, 8-bit mono differs from kCd, so the stream facts checked below must come from the
    // file rather than from a default.
    const AudioFormat format{22050, 8, 1};
    const auto samples = makeSignal(Signal::Music, format, 30000, 4);
    const QString path = scratchPath(home, QStringLiteral("tags.ape"));
    ApeTags tags;
    // Accented letters and a dash check that non-ASCII text comes back unchanged through both
    // readers.
    tags.title = QStringLiteral("Ça va — déjà vu");
    tags.artist = QStringLiteral("Zoë");
    tags.album = QStringLiteral("Album");
    tags.track = QStringLiteral("7");
    tags.year = QStringLiteral("1999");
    tags.genre = QStringLiteral("Jazz");
    tags.comment = QStringLiteral("a comment");
    ASSERT_TRUE(encodeFile(path, samples, format, CompressionLevel::High, tags).ok());

    QByteArray out;
    QByteArray err;
    ASSERT_EQ(runCapture(QStringLiteral("ffprobe"),
                         {QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                          QStringLiteral("-of"), QStringLiteral("json"), path},
                         &out, &err),
              0)
        << err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    const QJsonObject stream = root.value(QStringLiteral("streams")).toArray().at(0).toObject();
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("ape"));
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("22050"));
    EXPECT_EQ(stream.value(QStringLiteral("channels")).toInt(), 1);
    // duration_ts must equal the 30000 blocks written.
    EXPECT_EQ(stream.value(QStringLiteral("duration_ts")).toInt(), 30000);

    QVariantMap found;
    const QJsonObject formatTags =
        root.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    // Keys are lowercased so the lookups below hold whatever case ffprobe reports them in.
    for (auto it = formatTags.begin(); it != formatTags.end(); ++it) {
        found.insert(it.key().toLower(), it.value().toString());
    }
    EXPECT_EQ(found.value(QStringLiteral("title")).toString(), tags.title);
    EXPECT_EQ(found.value(QStringLiteral("artist")).toString(), tags.artist);
    EXPECT_EQ(found.value(QStringLiteral("album")).toString(), tags.album);
    EXPECT_EQ(found.value(QStringLiteral("track")).toString(), tags.track);
    EXPECT_EQ(found.value(QStringLiteral("year")).toString(), tags.year);
    EXPECT_EQ(found.value(QStringLiteral("genre")).toString(), tags.genre);
    EXPECT_EQ(found.value(QStringLiteral("comment")).toString(), tags.comment);

    // A second, independent reader of the tag.
    QByteArray mutagen;
    // The script prints the seven values joined by '|' in a fixed order; trimmed() below drops the
    // newline print adds.
    const QString script =
        QStringLiteral("import sys, mutagen.apev2\n"
                       "t = mutagen.apev2.APEv2(sys.argv[1])\n"
                       "print('|'.join(str(t[k]) for k in "
                       "['Title','Artist','Album','Track','Year','Genre','Comment']))\n");
    ASSERT_EQ(runCapture(vantrel::test::debianPython(), {QStringLiteral("-c"), script, path},
                         &mutagen, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(mutagen).trimmed(),
              QStringLiteral("Ça va — déjà vu|Zoë|Album|7|1999|Jazz|a comment"));
}

// Whatever the size guess for the seek table, the file comes out the same:
// the frames are moved up or down once and a shrunk file is cut to size.
TEST(ApeContainer, TheSeekTableGuessDoesNotChangeTheFile) {
    vantrel::test::ScopedProgramHome home;
    // 221189 blocks, well past one frame of the fast level.
    const std::int64_t blocks = 3 * 73728 + 5;
    const auto samples = makeSignal(Signal::Music, kCd, blocks, 5);
    QByteArray reference;
    // The guesses are exact, -1, 1 and forty times too large. The first, exact guess sets the
    // reference and is decoded against the input, and each later file must match it byte for byte.
    for (const std::int64_t guess : {blocks, std::int64_t{-1}, std::int64_t{1}, blocks * 40}) {
        const QString path = scratchPath(home, QStringLiteral("guess%1.ape").arg(guess));
        ASSERT_TRUE(encodeFile(path, samples, kCd, CompressionLevel::Normal, {}, guess).ok());
        const QByteArray bytes = fileBytes(path);
        if (reference.isEmpty()) {
            reference = bytes;
            const Decoded decoded = decodeWithFfmpeg(path, 16);
            EXPECT_TRUE(decoded.pcm == packPcm(samples, 16));
        } else {
            EXPECT_EQ(bytes.size(), reference.size()) << "guess " << guess;
            EXPECT_TRUE(bytes == reference) << "guess " << guess;
        }
    }
}

// Packed PCM cut anywhere, even inside a sample, gives the same file as
// whole blocks.
TEST(ApeContainer, PackedPcmInOddPiecesMatchesBlocks) {
    vantrel::test::ScopedProgramHome home;
    // 24-bit stereo packs 6 bytes per block, so most piece sizes below end inside a block, many
    // inside a sample.
    const AudioFormat format{48000, 24, 2};
    const auto samples = makeSignal(Signal::Music, format, 80001, 6);
    const QString byBlocks = scratchPath(home, QStringLiteral("blocks.ape"));
    ASSERT_TRUE(encodeFile(byBlocks, samples, format, CompressionLevel::Normal).ok());

    const QString byBytes = scratchPath(home, QStringLiteral("bytes.ape"));
    // 80001 blocks × 6 bytes = 480006 bytes.
    const QByteArray pcm = packPcm(samples, 24);
    ApeFileWriter writer(byBytes, format, CompressionLevel::Normal);
    ASSERT_TRUE(writer.open().ok());
    qsizetype done = 0;
    qsizetype piece = 1;
    while (done < pcm.size()) {
        // The last piece is clipped to what remains.
        const qsizetype n = std::min(piece, pcm.size() - done);
        ASSERT_TRUE(writer.writePcm(pcm.constData() + done, n).ok());
        done += n;
        // Piece sizes run 1, 4, 13, 40, 121 and so on, so the first pieces split samples and later
        // ones carry many blocks at once.
        piece = piece * 3 + 1;
    }
    ASSERT_TRUE(writer.finish().ok());
    EXPECT_TRUE(fileBytes(byBytes) == fileBytes(byBlocks));
}

// Stopping leaves nothing behind, and an older file of the same name stays.
TEST(ApeContainer, AbortLeavesNoFileAndKeepsTheOldOne) {
    vantrel::test::ScopedProgramHome home;
    const QString folder = home.scratch(QStringLiteral("abort"));
    const QString path = QDir(folder).filePath(QStringLiteral("song.ape"));
    // The older file that must survive both unfinished writes.
    vantrel::test::writeFile(path, "old content");
    const auto samples = makeSignal(Signal::Music, kCd, 200000, 8);
    {
        ApeFileWriter writer(path, kCd, CompressionLevel::Fast);
        ASSERT_TRUE(writer.open().ok());
        // Half the signal goes in first, so the writer has stored audio before the abort.
        ASSERT_TRUE(writer.write(samples.data(), 100000).ok());
        writer.abort();
        // The second half: offset 200000 samples is block 100000 in stereo. It must be refused as
        // Aborted, with a message.
        const ApeResult r = writer.write(samples.data() + 200000, 100000);
        EXPECT_EQ(r.error, ApeError::Aborted);
        EXPECT_FALSE(r.message.isEmpty());
        // finish() after abort() also reports Aborted rather than producing a file.
        EXPECT_EQ(writer.finish().error, ApeError::Aborted);
    }
    {
        ApeFileWriter writer(path, kCd, CompressionLevel::Fast);
        ASSERT_TRUE(writer.open().ok());
        ASSERT_TRUE(writer.write(samples.data(), 150000).ok());
        // Destroyed without finish(): the same.
    }
    EXPECT_EQ(fileBytes(path), QByteArray("old content"));
    // Hidden files are listed too, so any leftover file from either writer would raise the count
    // above one.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// abort() from another thread ends a running write at the next frame: the
// stop comes while the third frame is being stored, wherever the machine's
// speed puts that moment, and no fourth frame follows.
TEST(ApeContainer, AbortFromAnotherThreadStopsARunningWrite) {
    vantrel::test::ScopedProgramHome home;
    const QString folder = home.scratch(QStringLiteral("thread"));
    const QString path = QDir(folder).filePath(QStringLiteral("long.ape"));
    // A long write, so the abort at the third frame comes well before the end.
    const std::int64_t blocks = 40 * 73728;
    // Every sample is 5; only the length matters here.
    const std::vector<std::int32_t> samples(static_cast<std::size_t>(blocks * 2), 5);
    ApeFileWriter writer(path, kCd, CompressionLevel::Normal);
    std::uint32_t framesSeen = 0;
    // The observer receives the running frame count; at 3 it calls abort() on a new thread and
    // joins it, so the abort has surely happened before the writer goes on.
    writer.setFrameObserver([&writer, &framesSeen](std::uint32_t frames) {
        framesSeen = frames;
        if (frames == 3) {
            std::thread([&writer] { writer.abort(); }).join();
        }
    });
    ASSERT_TRUE(writer.open().ok());
    const ApeResult r = writer.write(samples.data(), blocks);
    EXPECT_EQ(r.error, ApeError::Aborted);
    // framesSeen stays 3, so no further frame reached the observer.
    EXPECT_EQ(framesSeen, 3u);
    // The partly written file is gone as well, hidden files included.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ApeContainer, BadRequestsGetClearErrors) {
    vantrel::test::ScopedProgramHome home;
    const QString folder = home.scratch(QStringLiteral("errors"));
    const auto path = [&folder](const char* name) {
        return QDir(folder).filePath(QString::fromLatin1(name));
    };

    // 12 and 32 bits, three channels and a zero sample rate must each be refused at open().
    const AudioFormat unsupported[] = {{44100, 12, 2}, {44100, 32, 2}, {44100, 16, 3}, {0, 16, 2}};
    for (const AudioFormat& format : unsupported) {
        ApeFileWriter writer(path("bad.ape"), format, CompressionLevel::Fast);
        const ApeResult r = writer.open();
        EXPECT_EQ(r.error, ApeError::UnsupportedFormat) << format.bitsPerSample;
        EXPECT_FALSE(r.message.isEmpty());
    }
    {
        // 5 lies one past Insane, which the peer test casts from 4.
        ApeFileWriter writer(path("bad.ape"), kCd, static_cast<CompressionLevel>(5));
        EXPECT_EQ(writer.open().error, ApeError::UnsupportedFormat);
    }
    {
        // A sample wider than 16 bits is refused, not wrapped.
        ApeFileWriter writer(path("wide.ape"), kCd, CompressionLevel::Fast);
        ASSERT_TRUE(writer.open().ok());
        // 40000 exceeds the 16-bit maximum of 32767.
        const std::int32_t block[] = {40000, 0};
        EXPECT_EQ(writer.write(block, 1).error, ApeError::BadSamples);
        // After the refused write the writer is no longer open, so finish() reports NotOpen.
        EXPECT_EQ(writer.finish().error, ApeError::NotOpen);
    }
    {
        ApeFileWriter writer(path("empty.ape"), kCd, CompressionLevel::Fast);
        ASSERT_TRUE(writer.open().ok());
        // Opened but never written to, so there is nothing to finish.
        EXPECT_EQ(writer.finish().error, ApeError::NoAudio);
    }
    {
        ApeFileWriter writer(path("twice.ape"), kCd, CompressionLevel::Fast);
        ASSERT_TRUE(writer.open().ok());
        const std::int32_t block[] = {1, 2};
        ASSERT_TRUE(writer.write(block, 1).ok());
        ASSERT_TRUE(writer.finish().ok());
        // A finished writer takes no more samples.
        EXPECT_EQ(writer.write(block, 1).error, ApeError::NotOpen);
    }
    // Only the one finished file exists; every refused or empty writer left nothing in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"twice.ape"});

    // A file where a folder should be.
    vantrel::test::writeFile(path("plain"), "x");
    // plain is a file, so a path beneath it cannot be created.
    ApeFileWriter writer(path("plain") + QStringLiteral("/x.ape"), kCd, CompressionLevel::Fast);
    EXPECT_EQ(writer.open().error, ApeError::NotWritable);

    // The encoder needs a device it can read back and seek.
    QBuffer writeOnly;
    writeOnly.open(QIODevice::WriteOnly);
    // A write-only QBuffer cannot be read back, so start() refuses it.
    ApeEncoder encoder(writeOnly, kCd, CompressionLevel::Fast);
    EXPECT_EQ(encoder.start().error, ApeError::NotWritable);
}

// The encoder works on any random-access device, here memory.
TEST(ApeContainer, EncodesIntoABuffer) {
    vantrel::test::ScopedProgramHome home;
    const AudioFormat format{8000, 16, 1};
    const auto samples = makeSignal(Signal::Music, format, 90000, 9);
    QBuffer buffer;
    // ReadWrite gives the encoder the read-back and seeking it needs.
    buffer.open(QIODevice::ReadWrite);
    ApeEncoder encoder(buffer, format, CompressionLevel::ExtraHigh, 10);
    ASSERT_TRUE(encoder.start().ok());
    ASSERT_TRUE(encoder.write(samples.data(), 90000).ok());
    ASSERT_TRUE(encoder.finish().ok());
    // blocksWritten counts blocks: 90000 mono blocks here, the same as the sample count.
    EXPECT_EQ(encoder.blocksWritten(), 90000);
    const QString path =
        vantrel::test::writeFile(scratchPath(home, QStringLiteral("buf.ape")), buffer.data());
    const Decoded decoded = decodeWithFfmpeg(path, 16);
    EXPECT_TRUE(decoded.pcm == packPcm(samples, 16)) << decoded.errors.toStdString();
}

} // namespace
} // namespace vantrel::ape::test
