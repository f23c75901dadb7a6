/*
 * Builds and checks test material for the APE encoder. makeSignal makes deterministic interleaved
 * samples. encodeFile feeds them through ApeFileWriter in growing, uneven pieces. decodeWithFfmpeg
 * runs the ffmpeg program on the result to get packed PCM, which can be compared with packPcm of
 * the same samples. runCapture is the process helper behind that decode, and makeWav wraps packed
 * PCM in a 44-byte WAV header; every output follows from the seed, so a failing case reruns
 * exactly.
 */
#include "ApeTestSupport.h"

#include "engines/ape/ApeFileWriter.h"

#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace vantrel::ape::test {

std::vector<std::int32_t> makeSignal(Signal signal, const AudioFormat& format, std::int64_t blocks,
                                     std::uint32_t seed) {
    const int channels = format.channels;
    // The signed range of the sample width: 16 bits gives high 32767 and low -32768, and 24 bits
    // gives 8388607 and -8388608.
    const std::int32_t high = (1 << (format.bitsPerSample - 1)) - 1;
    const std::int32_t low = -high - 1;
    std::vector<std::int32_t> out(static_cast<std::size_t>(blocks * channels));
    // One generator serves both distributions, so the samples depend on the seed and on the order
    // of drawing: block by block, then channel by channel.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> full(low, high);
    std::normal_distribution<double> hiss(0.0, 0.01);
    const double rate = format.sampleRate;
    for (std::int64_t i = 0; i < blocks; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c) {
            std::int32_t v = 0;
            switch (signal) {
            case Signal::Silence:
                v = 0;
                break;
            case Signal::FullScaleNoise:
                v = full(random);
                break;
            case Signal::Impulses:
                // Every 997th block, starting at block 0, holds a full-scale spike: positive on
                // channel 0 and negative on every other channel. All other samples are zero.
                v = (i % 997 == 0) ? (c ? low : high) : 0;
                break;
            case Signal::Music:
            case Signal::SameChannels: {
                // A chord with harmonics under a slow envelope, and some hiss.
                const double envelope = 0.55 + 0.4 * std::sin(2 * std::numbers::pi * 0.7 * t);
                double s = 0;
                // Three fundamentals, each with harmonics 1 to 4 at amplitude 1/(3.5 h). Music
                // shifts each channel's phase by its index in radians; SameChannels uses no shift.
                for (const double f : {220.0, 277.18, 329.63}) {
                    for (int h = 1; h <= 4; ++h) {
                        s += std::sin(2 * std::numbers::pi * f * h * t +
                                      (signal == Signal::Music ? c : 0)) /
                             (h * 3.5);
                    }
                }
                // The sum can pass 1.0. The twelve partials add to at most 3 × (1 + 1/2 + 1/3 +
                // 1/4) / 3.5 ≈ 1.79, and with the envelope at 0.95 and the 0.8 gain that is about
                // 1.36, so the clamp below absorbs the overshoot.
                s = s * envelope * 0.8 + hiss(random);
                // Hiss is drawn before this check for every channel, so channel 1 still consumes a
                // random number before it copies channel 0's finished sample. Channels past 1 keep
                // their own hiss.
                if (signal == Signal::SameChannels && c == 1) {
                    v = out[static_cast<std::size_t>(i * channels)];
                    break;
                }
                v = std::clamp(static_cast<std::int32_t>(std::lround(s * high)), low, high);
                break;
            }
            }
            out[static_cast<std::size_t>(i * channels + c)] = v;
        }
    }
    return out;
}

QByteArray packPcm(const std::vector<std::int32_t>& samples, int bitsPerSample) {
    const int width = bitsPerSample / 8;
    // Width is bits / 8, so 8, 16 and 24 bits give 1, 2 and 3 bytes per sample.
    QByteArray out(static_cast<qsizetype>(samples.size()) * width, '\0');
    char* p = out.data();
    for (const std::int32_t v : samples) {
        // 8-bit samples are stored unsigned with a 128 offset (-128 becomes 0). Wider ones are
        // stored little-endian in two's complement, keeping the low `width` bytes.
        if (width == 1) {
            *p++ = static_cast<char>(v + 128);
        } else {
            for (int b = 0; b < width; ++b) {
                *p++ = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * b));
            }
        }
    }
    return out;
}

ApeResult encodeFile(const QString& path, const std::vector<std::int32_t>& samples,
                     const AudioFormat& format, CompressionLevel level, const ApeTags& tags,
                     std::int64_t expectedBlocks) {
    ApeFileWriter writer(path, format, level, expectedBlocks);
    if (ApeResult r = writer.open(); !r) {
        return r;
    }
    // Only whole blocks count: a trailing partial block is dropped by the division.
    const std::int64_t blocks = static_cast<std::int64_t>(samples.size()) / format.channels;
    std::int64_t done = 0;
    // Piece sizes run 1, 10, 73, 514, 3601 and so on, each 7 times the last plus 3; the final
    // piece is cut to what remains.
    std::int64_t piece = 1;
    while (done < blocks) {
        const std::int64_t n = std::min(piece, blocks - done);
        // The first failing write ends the encode and its result is returned; finish is not
        // called.
        if (ApeResult r = writer.write(samples.data() + done * format.channels, n); !r) {
            return r;
        }
        done += n;
        piece = piece * 7 + 3; // uneven pieces that cross frame ends
    }
    return writer.finish(tags);
}

int runCapture(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err,
               int timeoutMs) {
    QProcess process;
    process.start(program, args);
    // Failing to start, or not ending within timeoutMs, kills the process and waits for it before
    // returning -1.
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    // Outputs are read only after the process has ended. Either pointer may be null to discard
    // that stream.
    if (out) {
        *out = process.readAllStandardOutput();
    }
    if (err) {
        *err = process.readAllStandardError();
    }
    // A crash gives -1 rather than whatever exit code is stored.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

Decoded decodeWithFfmpeg(const QString& path, int bitsPerSample, const QStringList& inputOptions) {
    // Any width other than 8 or 16 decodes as 24-bit little-endian. 8-bit is unsigned, matching
    // packPcm.
    const QString sampleFormat = bitsPerSample == 8    ? QStringLiteral("u8")
                                 : bitsPerSample == 16 ? QStringLiteral("s16le")
                                                       : QStringLiteral("s24le");
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                     QStringLiteral("-err_detect"), QStringLiteral("crccheck")};
    args << inputOptions;
    args << QStringLiteral("-i") << path << QStringLiteral("-f") << sampleFormat
         << QStringLiteral("-c:a") << QStringLiteral("pcm_") + sampleFormat << QStringLiteral("-");
    Decoded decoded;
    // `ran` is true only for exit code 0, but the captured `pcm` and `errors` are kept either way.
    decoded.ran = runCapture(QStringLiteral("ffmpeg"), args, &decoded.pcm, &decoded.errors) == 0;
    return decoded;
}

QByteArray makeWav(const QByteArray& pcm, const AudioFormat& format) {
    QByteArray wav;
    auto le32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto le16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // Bytes per block: 16-bit stereo gives 4, so at 44100 Hz the byte-rate field is 176400.
    const int blockAlign = format.channels * format.bitsPerSample / 8;
    wav.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of fmt chunk and 8
    // of data chunk header make 36, plus the PCM.
    le32(static_cast<quint32>(36 + pcm.size()));
    wav.append("WAVEfmt ");
    le32(16);
    // Format tag 1 is integer PCM, following the 16-byte fmt chunk size just written.
    le16(1);
    le16(static_cast<quint16>(format.channels));
    le32(static_cast<quint32>(format.sampleRate));
    le32(static_cast<quint32>(format.sampleRate * blockAlign));
    le16(static_cast<quint16>(blockAlign));
    le16(static_cast<quint16>(format.bitsPerSample));
    wav.append("data");
    le32(static_cast<quint32>(pcm.size()));
    return wav + pcm;
}

} // namespace vantrel::ape::test
