/*
 * Uses FFmpeg's ebur128 filter as the reference loudness meter and builds test files at a chosen
 * loudness with it. makeAtLoudness depends on ffmpegLoudness: it renders the source, measures it,
 * then applies the difference as a gain. mutagenUserTexts separately reads back an MP3's user text
 * frames through Python's mutagen.
 */
#include "LoudnessOracle.h"

#include "AudioFixtures.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

namespace vantrel::test {

OracleLoudness ffmpegLoudness(const QString& path) {
    QProcess ffmpeg;
    // The filter's report goes to the log output, so both streams are merged into one buffer to
    // search.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-i"),
                  path, QStringLiteral("-af"), QStringLiteral("ebur128=peak=true:framelog=verbose"),
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    // There is no separate start check: a program that cannot start also fails waitForFinished,
    // giving the empty, not-ok result.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    const QString output = QString::fromUtf8(ffmpeg.readAll());
    // The summary at the end: "I:  -16.0 LUFS" ... "Peak:  -1.2 dBFS".
    static const QRegularExpression integrated(QStringLiteral("I:\\s+(-?[0-9.]+|-inf) LUFS"));
    static const QRegularExpression peak(QStringLiteral("Peak:\\s+(-?[0-9.]+|-inf) dBFS"));
    // With framelog=verbose, per-frame lines also contain "I:", so matching starts at the last
    // "Summary:" to read only the final totals.
    const qsizetype summary = output.lastIndexOf(QStringLiteral("Summary:"));
    if (summary < 0) {
        return {};
    }
    const auto i = integrated.match(output, summary);
    const auto p = peak.match(output, summary);
    if (!i.hasMatch() || !p.hasMatch()) {
        return {};
    }
    OracleLoudness result;
    result.ok = true;
    result.lufs = i.captured(1).toDouble();
    result.truePeakDbtp = p.captured(1).toDouble();
    return result;
}

QString makeAtLoudness(const QString& path, const QString& lavfiSource, double lufs,
                       double seconds) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString raw = path + QStringLiteral(".raw.wav");
    if (!runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"),
                    QString::number(seconds), QStringLiteral("-i"), lavfiSource,
                    QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), raw})) {
        return {};
    }
    const OracleLoudness measured = ffmpegLoudness(raw);
    if (!measured.ok) {
        return {};
    }
    // A gain shifts integrated loudness by about the same number of dB. Measured -18.40 with a
    // target of -23 gives "volume=-4.60dB", printed with two decimals.
    const QString volume = QStringLiteral("volume=%1dB").arg(lufs - measured.lufs, 0, 'f', 2);
    if (!runFfmpeg({QStringLiteral("-i"), raw, QStringLiteral("-af"), volume,
                    QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path})) {
        return {};
    }
    // The float intermediate is removed only on success; on failure it stays beside the output.
    QFile::remove(raw);
    return path;
}

QJsonObject mutagenUserTexts(const QString& path) {
    const char* script = R"(
import json, sys
from mutagen.id3 import ID3
tags = ID3(sys.argv[1])
print(json.dumps({f.desc: str(f.text[0]) for f in tags.getall("TXXX")}))
)";
    QByteArray out;
    // The script prints one JSON object mapping each TXXX description to its first text value. A
    // failed run gives an empty object.
    if (runProgram(debianPython(), {QStringLiteral("-c"), QString::fromLatin1(script), path},
                   &out) != 0) {
        return {};
    }
    return QJsonDocument::fromJson(out).object();
}

} // namespace vantrel::test
