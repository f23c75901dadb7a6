#pragma once

#include <QJsonObject>
#include <QString>

namespace vantrel::test {

// Integrated loudness and true peak of a file as FFmpeg's own ebur128
// filter reads it (the ffmpeg program, not our meter).
struct OracleLoudness {
    bool ok = false;
    double lufs = 0.0;
    double truePeakDbtp = 0.0;
};
OracleLoudness ffmpegLoudness(const QString& path);

// A 16-bit WAV of `seconds` of the lavfi source, turned by FFmpeg's meter to
// `lufs`; "" on failure. The source decides the channels.
QString makeAtLoudness(const QString& path, const QString& lavfiSource, double lufs,
                       double seconds = 8.0);

// The TXXX frames of an MP3 file as mutagen reads them: description -> text.
QJsonObject mutagenUserTexts(const QString& path);

} // namespace vantrel::test
