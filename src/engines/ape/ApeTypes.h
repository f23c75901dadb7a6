#pragma once

#include <QString>

namespace vantrel::ape {

// The five levels, numbered as the converter's level list ("fast" is 0).
enum class CompressionLevel { Fast = 0, Normal = 1, High = 2, ExtraHigh = 3, Insane = 4 };

// The PCM the caller feeds in.
struct AudioFormat {
    int sampleRate = 44100;
    int bitsPerSample = 16; // 8, 16 or 24
    int channels = 2;       // 1 or 2
};

// The text tags written into the file's APEv2 tag; empty ones are left out.
struct ApeTags {
    QString title;
    QString artist;
    QString album;
    QString track;
    QString year;
    QString genre;
    QString comment;
};

enum class ApeError {
    None,
    UnsupportedFormat, // sample width, channel count, rate or level out of range
    BadSamples,        // a sample outside the declared width, or a partial block
    NotWritable,       // the output cannot be written or is not seekable
    WriteFailed,       // writing or seeking failed on the way (disk full...)
    NoAudio,           // finish() without a single block: a file needs at least one
    NotOpen,           // write or finish after finish(), abort() or a failure
    Aborted,           // abort() was called
    TooLarge,          // more audio than the format can describe
};

// Outcome of an encoder call: an error code plus a sentence for the user.
struct ApeResult {
    ApeError error = ApeError::None;
    QString message;

    bool ok() const { return error == ApeError::None; }
    explicit operator bool() const { return ok(); }
    static ApeResult success() { return {}; }
};

ApeResult apeFailure(ApeError error, const QString& detail = QString());

} // namespace vantrel::ape
