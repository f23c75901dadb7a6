// ape_wav_encode LEVEL IN.wav OUT.ape
// Encodes a PCM WAV file (8/16/24-bit, mono or stereo) with levels 0 (fast)
// to 4 (insane) and prints the encoding time in seconds.
#include "engines/ape/ApeFileWriter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <cstring>

using namespace vantrel::ape;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ape_wav_encode LEVEL IN.wav OUT.ape\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, and the value is cast straight to
    // CompressionLevel when the writer is built.
    const int level = std::atoi(argv[1]);
    QFile in(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    // A RIFF header is 12 bytes: "RIFF", a 32-bit size that is not checked here, then "WAVE" at
    // offset 8.
    QByteArray riff = in.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        std::fprintf(stderr, "not a WAV file\n");
        return 1;
    }
    AudioFormat format;
    qint64 dataBytes = -1;
    // Each chunk header is a 4-byte id plus a little-endian 32-bit size, and a chunk with an odd
    // size is followed by one pad byte; for example, size 17 reads or skips 18 bytes.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(8);
        if (chunk.size() != 8) {
            break;
        }
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = in.read(size + (size & 1));
            // Fields in the fmt chunk: channels at offset 2, sample rate at 4, bits per sample at
            // 14; the format tag at offset 0 is not read.
            format.channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
            format.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(fmt.constData() + 4));
            format.bitsPerSample = qFromLittleEndian<quint16>(fmt.constData() + 14);
        } else if (chunk.startsWith("data")) {
            // Stopping at the data header leaves the file positioned on the first sample byte,
            // which the write loop below relies on.
            dataBytes = size;
            break;
        } else {
            in.skip(size + (size & 1));
        }
    }
    if (dataBytes < 0) {
        std::fprintf(stderr, "no data chunk\n");
        return 1;
    }
    // Bytes per sample frame: stereo 16-bit gives 2 * 16 / 8 = 4, so dataBytes / blockBytes is the
    // frame count handed to the writer.
    const int blockBytes = format.channels * format.bitsPerSample / 8;
    QElapsedTimer timer;
    timer.start();
    ApeFileWriter writer(QString::fromLocal8Bit(argv[3]), format,
                         static_cast<CompressionLevel>(level), dataBytes / blockBytes);
    ApeResult r = writer.open();
    QByteArray buffer;
    qint64 left = dataBytes;
    while (r && left > 0) {
        // Reads at most 1 MiB per call; the loop ends when the writer reports an error, the data
        // chunk is used up, or the file ends early.
        buffer = in.read(std::min<qint64>(left, 1 << 20));
        if (buffer.isEmpty()) {
            break;
        }
        left -= buffer.size();
        r = writer.writePcm(buffer.constData(), buffer.size());
    }
    if (r) {
        r = writer.finish();
    }
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    std::printf("%.3f\n", static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return 0;
}
