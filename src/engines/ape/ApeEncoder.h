#pragma once

#include "engines/ape/ApeTypes.h"
#include "engines/ape/FrameEncoder.h"

#include <QCryptographicHash>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace vantrel::ape {

// Streams PCM into a Monkey's Audio file (version 3.99) on a device that is
// open for reading and writing and allows seeking (a QFile, a temporary file,
// a QBuffer). It holds one frame of input at a time, writes each frame as it
// fills, and at finish() writes the last frame, the header, the seek table
// and the APEv2 tag.
//
// "Blocks" are sample frames: one sample of every channel.
class ApeEncoder {
public:
    // `expectedBlocks`, when known, sizes the seek table up front; otherwise
    // (or when the guess is off) finish() moves the frames once to fit it.
    ApeEncoder(QIODevice& device, const AudioFormat& format, CompressionLevel level,
               std::int64_t expectedBlocks = -1);
    ~ApeEncoder();
    ApeEncoder(const ApeEncoder&) = delete;
    ApeEncoder& operator=(const ApeEncoder&) = delete;

    // Checks the format and the device and reserves the file's head.
    ApeResult start();

    // Interleaved signed samples within the sample width (8-bit centred on 0).
    ApeResult write(const std::int32_t* interleaved, std::int64_t blocks);
    // Packed PCM as a WAV file holds it: unsigned 8-bit, or little-endian
    // signed 16/24-bit. A partial block is kept for the next call.
    ApeResult writePcm(const char* data, std::int64_t bytes);

    // Completes the file. The device is left open at the file's end.
    ApeResult finish(const ApeTags& tags = {});

    // Stops at once; what was written to the device is not a valid file and is
    // the caller's to discard. Thread-safe; a running write() or finish()
    // returns Aborted at its next frame.
    void abort();

    std::int64_t blocksWritten() const { return m_totalBlocks; }

    // A second stop request to heed, owned by whoever drives the encoder and
    // set from any thread; it acts like abort(). Set before start().
    void setSharedAbort(const std::atomic<bool>* flag);
    // Called on the encoding thread after each frame is stored, with the
    // number of frames so far.
    void setFrameObserver(std::function<void(std::uint32_t frames)> observer);

private:
    enum class State { Idle, Open, Done, Failed };

    bool aborted() const;
    ApeResult fail(const ApeResult& result);
    ApeResult flushFrame();
    ApeResult storeWords(bool padLastWord);
    ApeResult writeBytes(const char* data, std::int64_t size);
    ApeResult relocateFrames(std::int64_t from, std::int64_t to, std::int64_t size);
    QByteArray headBytes(const QByteArray& md5) const;
    std::uint32_t headSize(std::uint32_t frames) const;

    QIODevice& m_device;
    AudioFormat m_format;
    int m_level;
    std::int64_t m_expectedBlocks;
    std::uint32_t m_blocksPerFrame;
    std::unique_ptr<FrameEncoder> m_frameEncoder;

    State m_state = State::Idle;
    std::atomic<bool> m_abort{false};
    const std::atomic<bool>* m_sharedAbort = nullptr;
    std::function<void(std::uint32_t)> m_frameObserver;
    std::int64_t m_origin = 0;          // where the file starts on the device
    std::uint32_t m_reservedFrames = 0; // seek table entries the head has room for
    std::vector<std::int32_t> m_frame;  // the frame being filled
    std::int64_t m_frameBlocks = 0;
    std::vector<std::uint8_t> m_coded;         // stream bytes not yet stored
    std::vector<std::uint32_t> m_frameOffsets; // from the first frame's start
    std::uint64_t m_dataBytes = 0;             // stored so far
    std::int64_t m_totalBlocks = 0;
    std::uint32_t m_lastFrameBlocks = 0;
    QByteArray m_partial; // bytes of an incomplete block from writePcm
    QCryptographicHash m_md5{QCryptographicHash::Md5};
};

} // namespace vantrel::ape
