/*
 * Builds, once per process, the list of WMA codecs and formats that FFmpeg accepts, by trying each
 * candidate format against each codec. It also names a format for display.
 */
#include "engines/transcode/WmaCatalog.h"

#include "engines/transcode/FfmpegFileWriter.h"

namespace vantrel::engines {

namespace {

// The usual choices of a WMA encoder, CD-quality stereo first (the list's
// first entry is the converter's default); whatever the encoder turns down is
// left out.
constexpr WmaFormat kCandidates[] = {
    {192, 44100, 2}, {160, 44100, 2}, {128, 44100, 2}, {96, 44100, 2},  {80, 44100, 2},
    {64, 44100, 2},  {48, 44100, 2},  {320, 44100, 2}, {256, 44100, 2}, {320, 48000, 2},
    {256, 48000, 2}, {192, 48000, 2}, {128, 48000, 2}, {64, 44100, 1},  {48, 44100, 1},
    {48, 32000, 2},  {40, 32000, 2},  {32, 32000, 2},  {32, 22050, 2},  {24, 22050, 2},
    {32, 22050, 1},  {24, 22050, 1},  {32, 16000, 1},  {24, 16000, 1},  {24, 11025, 1},
    {24, 8000, 1},
};

std::vector<WmaCodec> buildCatalog() {
    std::vector<WmaCodec> codecs = {
        {"wmav2", QStringLiteral("Windows Media Audio 2"), {}},
        {"wmav1", QStringLiteral("Windows Media Audio 1"), {}},
    };
    std::vector<WmaCodec> available;
    // Candidates keep their order and refused ones are dropped, so a format's index is its place
    // in the filtered list. A codec with no accepted format is left out entirely.
    for (WmaCodec& codec : codecs) {
        for (const WmaFormat& format : kCandidates) {
            if (FfmpegFileWriter::encoderAccepts(codec.encoder, format.sampleRate, format.channels,
                                                 qint64(format.bitrateKbps) * 1000)) {
                codec.formats.push_back(format);
            }
        }
        if (!codec.formats.empty()) {
            available.push_back(std::move(codec));
        }
    }
    return available;
}

} // namespace

QString WmaFormat::displayName() const {
    // The rate in kHz with up to six significant digits and no trailing zeros: 44100 gives "44.1",
    // and 48000 gives "48".
    const QString rate = QString::number(sampleRate / 1000.0, 'g', 6);
    return QStringLiteral("%1 kbit/s, %2 kHz, %3")
        .arg(bitrateKbps)
        .arg(rate, channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
}

const std::vector<WmaCodec>& wmaCodecs() {
    // Built on the first call. C++ guards the initialization of a function-local static, so
    // concurrent first calls still build it once.
    static const std::vector<WmaCodec> catalog = buildCatalog();
    return catalog;
}

} // namespace vantrel::engines
