#pragma once

#include "engines/common/AudioTags.h"
#include "engines/common/PcmFormat.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace vantrel::engines {

// What can be learnt about an audio file without decoding it.
struct AudioFileInfo {
    bool valid = false; // false: not readable or no audio stream
    qint64 durationMs = 0;
    int sampleRate = 0; // 0 when the container does not say
    int channels = 0;
    qint64 bitRate = 0; // bit/s, 0 when unknown
    QString codecName;  // FFmpeg's short codec name, e.g. "mp3"
    AudioTags tags;
    CoverArt cover; // empty when the file carries no picture
    QString error;  // why valid is false
};

// Streams one audio file (WAV, MP3, WMA, OGG, APE and whatever else FFmpeg
// reads) as interleaved PCM in the format the caller asks for. Decoding is
// lazy: memory stays flat whatever the length of the file. One instance is
// used by one thread at a time; separate instances run in parallel freely.
// A damaged stretch of a file is skipped as players do; read() fails only
// when nothing decodable follows.
class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Reads duration and tags only (fast: no decoder is opened).
    static AudioFileInfo probe(const QString& path);

    // Opens the file and its first audio stream. On failure errorString()
    // says why. The output format starts as the source's, in S16.
    bool open(const QString& path);
    void close();
    bool isOpen() const;

    const AudioFileInfo& info() const;
    // The source's own rate and channel count, taken from its first frame, and
    // its sample width: S32 for integer sources wider than 16 bits, else S16.
    PcmFormat sourceFormat() const;

    // Fields left at 0 keep the source's rate or channel count. Takes effect
    // for the next read(); call before the first read or right after seek().
    bool setOutputFormat(const PcmFormat& format);
    PcmFormat outputFormat() const;

    // Fills up to maxBytes (rounded down to whole frames; room for at least
    // one frame is needed). Returns the bytes written, 0 at the end of the
    // stream, -1 on an error that ends decoding (errorString() says which).
    qint64 read(char* data, qint64 maxBytes);
    bool atEnd() const;

    // Moves to a position in milliseconds from the start; the next read()
    // begins exactly there (samples before it are dropped).
    bool seek(qint64 positionMs);
    // Position of the next frame read() delivers.
    qint64 positionMs() const;
    // How far the demuxer is through the file, 0 to 1; useful as a progress
    // measure when the duration is unknown.
    double inputProgress() const;

    QString errorString() const;
    void clearError();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrel::engines
