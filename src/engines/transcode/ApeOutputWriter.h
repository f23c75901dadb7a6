#pragma once

#include "engines/common/AudioOutputWriter.h"

#include <QFile>

#include <memory>

namespace vantrel::ape {
class ApeEncoder;
}

namespace vantrel::engines {

// Monkey's Audio output through the project's own encoder. Lossless: the
// encoder gets the samples exactly as decoded (8-bit sources stay 8-bit,
// everything else arrives as 16-bit, at the source's rate, at most stereo).
class ApeOutputWriter final : public AudioOutputWriter {
public:
    // level: 0 "fast" ... 4 "too slow!"
    explicit ApeOutputWriter(int level);
    ~ApeOutputWriter() override;

    PcmFormat inputFormat(const PcmFormat& source) const override;
    bool open(const QString& path, const PcmFormat& format, const AudioTags& tags) override;
    bool write(const char* data, qint64 bytes) override;
    bool finish() override;
    void abort() override;

private:
    int m_level;
    QFile m_file;
    AudioTags m_tags;
    std::unique_ptr<ape::ApeEncoder> m_encoder;
};

} // namespace vantrel::engines
