#pragma once

#include "engines/common/AudioOutputWriter.h"
#include "platform/PosixFile.h"

#include <vector>

struct lame_global_struct;

namespace vantrel::engines {

struct Mp3Settings {
    bool vbr = false;
    int bitrateKbps = 128;       // constant bitrate
    int quality = 2;             // VBR quality, 0 best ... 9
    int maxVbrBitrateKbps = 320; // VBR cap
    int sampleRate = 0;          // Hz; 0 keeps the source's
    bool id3v1 = true;           // the ID3v1 block at the end
};

// MP3 through LAME itself: FFmpeg's wrapper cannot cap a variable bitrate.
// The file gets an ID3v2.3 tag, the audio with a Xing/LAME info frame (so
// players know the exact length), and an ID3v1 block.
class LameMp3Writer final : public AudioOutputWriter {
public:
    explicit LameMp3Writer(const Mp3Settings& settings);
    ~LameMp3Writer() override;

    PcmFormat inputFormat(const PcmFormat& source) const override;
    // TXXX frames of the ID3v2 tag (ReplayGain values of a levelled file).
    void setUserTexts(std::vector<std::pair<QString, QString>> texts) override;
    bool open(const QString& path, const PcmFormat& format, const AudioTags& tags) override;
    // Goes into the ID3v2 tag as the front cover (APIC).
    void setCoverArt(const CoverArt& cover) override { m_cover = cover; }
    bool write(const char* data, qint64 bytes) override;
    bool finish() override;
    void abort() override;

private:
    bool writeEncoded(int bytes);
    bool writeFailed();

    Mp3Settings m_settings;
    lame_global_struct* m_lame = nullptr;
    platform::PosixFile m_file;
    QString m_path;
    PcmFormat m_format;
    AudioTags m_tags;
    std::vector<std::pair<QString, QString>> m_userTexts;
    std::int64_t m_audioStart = 0;
    std::vector<unsigned char> m_buffer;
    CoverArt m_cover;
};

} // namespace vantrel::engines
