#pragma once

#include "engines/ape/ApeEncoder.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel::ape {

// Writes an .ape file at a path atomically: the encoder writes a temporary
// file in the same folder, finish() renames it over the path, and abort(),
// a failure or destruction before finish() removes it, so a stopped or
// failed encoding never leaves a partial file behind nor harms an old one.
class ApeFileWriter {
public:
    ApeFileWriter(const QString& path, const AudioFormat& format, CompressionLevel level,
                  std::int64_t expectedBlocks = -1);
    ~ApeFileWriter();
    ApeFileWriter(const ApeFileWriter&) = delete;
    ApeFileWriter& operator=(const ApeFileWriter&) = delete;

    ApeResult open();
    ApeResult write(const std::int32_t* interleaved, std::int64_t blocks);
    ApeResult writePcm(const char* data, std::int64_t bytes);
    ApeResult finish(const ApeTags& tags = {});
    // Thread-safe request to stop: the next call (or the one running, at its
    // next frame) returns Aborted and the temporary file is removed.
    void abort();
    // Called on the writing thread after each frame; set before open().
    void setFrameObserver(std::function<void(std::uint32_t frames)> observer) {
        m_frameObserver = std::move(observer);
    }

private:
    ApeResult check(ApeResult result);
    void discard();

    QString m_path;
    AudioFormat m_format;
    CompressionLevel m_level;
    std::int64_t m_expectedBlocks;
    std::optional<platform::ReplacementFile> m_output;
    QFile m_file;
    std::unique_ptr<ApeEncoder> m_encoder;
    std::atomic<bool> m_stop{false};
    std::function<void(std::uint32_t)> m_frameObserver;
};

} // namespace vantrel::ape
