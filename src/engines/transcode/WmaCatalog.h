#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vantrel::engines {

struct WmaFormat {
    int bitrateKbps;
    int sampleRate;
    int channels;
    QString displayName() const;
};

struct WmaCodec {
    const char* encoder; // FFmpeg encoder name
    QString displayName;
    std::vector<WmaFormat> formats;
};

// The WMA codecs and formats FFmpeg really writes: each candidate is checked
// by opening the encoder once per process.
const std::vector<WmaCodec>& wmaCodecs();

} // namespace vantrel::engines
