#pragma once

#include "engines/common/AudioOutputWriter.h"

#include <QFile>

#include <cstdint>
#include <memory>
#include <vector>

namespace vantrel::ape {
class ApeEncoder;
}

namespace vantrel::engines {

// Monkey's Audio output through the project's own encoder. Lossless: the
// encoder gets the samples exactly as decoded, at the source's rate, at most
// stereo: 16-bit sources stay 16-bit, sources wider than 16 bits become
// 24-bit files (a 32-bit source loses its lowest 8 bits: the format holds no
// more), float sources are written as 16-bit.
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
    bool writeWide(const char* data, qint64 bytes);

    int m_level;
    int m_channels = 0;
    SampleFormat m_sampleFormat = SampleFormat::S16;
    std::vector<std::int32_t> m_wide;
    QFile m_file;
    AudioTags m_tags;
    std::unique_ptr<ape::ApeEncoder> m_encoder;
};

} // namespace vantrel::engines
