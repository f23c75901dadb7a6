#pragma once

#include "engines/ape/ApeTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vantrel::ape::test {

enum class Signal { Music, Silence, FullScaleNoise, SameChannels, Impulses };

// Deterministic interleaved PCM of `blocks` blocks in the format's range.
std::vector<std::int32_t> makeSignal(Signal signal, const AudioFormat& format, std::int64_t blocks,
                                     std::uint32_t seed = 1);

// The samples packed as a WAV file's data chunk holds them.
QByteArray packPcm(const std::vector<std::int32_t>& samples, int bitsPerSample);

// Encodes into `path` through ApeFileWriter, feeding uneven pieces.
ApeResult encodeFile(const QString& path, const std::vector<std::int32_t>& samples,
                     const AudioFormat& format, CompressionLevel level, const ApeTags& tags = {},
                     std::int64_t expectedBlocks = -1);

struct Decoded {
    bool ran = false;
    QByteArray pcm;    // packed like packPcm
    QByteArray errors; // ffmpeg's error output
};
// Decodes with the ffmpeg program into packed PCM of the given width; extra
// arguments go before the input (e.g. "-ss").
Decoded decodeWithFfmpeg(const QString& path, int bitsPerSample,
                         const QStringList& inputOptions = {});

// Runs a program, returning its exit code (-1 when it failed to run) and
// both outputs.
int runCapture(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err,
               int timeoutMs = 120000);

// A canonical 44-byte WAV file around packed PCM.
QByteArray makeWav(const QByteArray& pcm, const AudioFormat& format);

} // namespace vantrel::ape::test
