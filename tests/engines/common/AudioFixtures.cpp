/*
 * Wraps the ffmpeg, ffprobe and java command-line programs for the tests. runFfmpeg adds the
 * common flags; makeTone and makeApe create inputs on disk and return their path. ffprobe and
 * ffprobePacketSizes parse what ffprobe reports, giving tests a measurement independent of the
 * decoder. Every helper goes through runProgram and treats a nonzero exit code as failure,
 * returning an empty string, a not-ok result or an empty list.
 */
#include "AudioFixtures.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantrel::test {

bool runFfmpeg(const QStringList& arguments) {
    QByteArray out;
    // -y lets an existing output be overwritten, and -nostdin keeps ffmpeg from reading the
    // terminal. Only exit code 0 counts as success.
    return runProgram(QStringLiteral("ffmpeg"),
                      QStringList{QStringLiteral("-y"), QStringLiteral("-v"),
                                  QStringLiteral("error"), QStringLiteral("-nostdin")} +
                          arguments,
                      &out) == 0;
}

QString makeTone(const QString& path, double seconds, int sampleRate, int channels,
                 const QStringList& extraArguments) {
    // Creates the output's folder first, so nested paths under a temporary directory work.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The first arg fills %1 with the length and the second fills %2 with the rate: 3.0 s at 44100
    // gives "sine=frequency=440:duration=3:sample_rate=44100".
    const QString source = QStringLiteral("sine=frequency=440:duration=%1:sample_rate=%2")
                               .arg(seconds)
                               .arg(sampleRate);
    QStringList arguments{QStringLiteral("-f"),  QStringLiteral("lavfi"),
                          QStringLiteral("-i"),  source,
                          QStringLiteral("-ac"), QString::number(channels)};
    arguments += extraArguments;
    // The output path comes last, after the extra arguments, because ffmpeg applies output options
    // to the file that follows them.
    arguments << path;
    return runFfmpeg(arguments) ? path : QString();
}

QString makeApe(const QString& wavPath, const QString& apePath, const QString& level) {
    QByteArray out;
    const int code = runProgram(QStringLiteral("java"),
                                {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/jmac.jar"),
                                 level, wavPath, apePath},
                                &out);
    // Besides exit code 0, the APE file must exist with a nonzero size.
    return code == 0 && QFileInfo(apePath).size() > 0 ? apePath : QString();
}

ProbedAudio ffprobe(const QString& path) {
    ProbedAudio result;
    QByteArray out;
    if (runProgram(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                    QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"),
                    path},
                   &out) != 0) {
        return result;
    }
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    QJsonObject stream;
    // Only the first audio stream is used. A file with none, such as a picture, yields ok ==
    // false.
    for (const QJsonValue& value : root.value(QStringLiteral("streams")).toArray()) {
        if (value.toObject().value(QStringLiteral("codec_type")).toString() ==
            QLatin1String("audio")) {
            stream = value.toObject();
            break;
        }
    }
    if (stream.isEmpty()) {
        return result;
    }
    result.ok = true;
    result.formatName = format.value(QStringLiteral("format_name")).toString();
    result.codecName = stream.value(QStringLiteral("codec_name")).toString();
    // ffprobe's JSON gives duration, sample rate and bit rate as strings, hence the toString
    // conversions; channels is a JSON number.
    result.durationSeconds = format.value(QStringLiteral("duration")).toString().toDouble();
    result.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    result.channels = stream.value(QStringLiteral("channels")).toInt();
    result.sampleFormat = stream.value(QStringLiteral("sample_fmt")).toString();
    result.bitRate = stream.value(QStringLiteral("bit_rate")).toString().toLongLong();
    // When the stream reports no bit rate, the container's overall figure is used instead.
    if (result.bitRate == 0) {
        result.bitRate = format.value(QStringLiteral("bit_rate")).toString().toLongLong();
    }
    // Format tags go in first and stream tags second, so for the same lower-cased key the stream's
    // value overwrites the container's.
    for (const QJsonObject& tags : {format.value(QStringLiteral("tags")).toObject(),
                                    stream.value(QStringLiteral("tags")).toObject()}) {
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            result.tags.insert(it.key().toLower(), it.value().toString());
        }
    }
    return result;
}

QList<int> ffprobePacketSizes(const QString& path) {
    QByteArray out;
    QList<int> sizes;
    if (runProgram(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"),
                    QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                    QStringLiteral("-show_entries"), QStringLiteral("packet=size"),
                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                   &out) != 0) {
        return sizes;
    }
    // csv=p=0 prints one bare size per line. Blank lines, such as the trailing one, are skipped.
    for (const QByteArray& line : out.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            sizes << line.trimmed().toInt();
        }
    }
    return sizes;
}

} // namespace vantrel::test
