#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// Generates audio with the ffmpeg command-line tool: a 440 Hz tone of the
// given length; extra arguments go before the output name (codec, tags...).
// Returns the path, or an empty string when ffmpeg failed.
QString makeTone(const QString& path, double seconds, int sampleRate = 44100, int channels = 2,
                 const QStringList& extraArguments = {});

// Runs ffmpeg with the arguments (after -y -v error); true on success.
bool runFfmpeg(const QStringList& arguments);

// Monkey's Audio file made by Debian's jmac encoder from a WAV file.
QString makeApe(const QString& wavPath, const QString& apePath, const QString& level = "c2");

// What ffprobe says about a file: the independent check of our output.
struct ProbedAudio {
    bool ok = false;
    QString formatName;
    QString codecName;
    double durationSeconds = 0.0;
    int sampleRate = 0;
    int channels = 0;
    QString sampleFormat;
    qint64 bitRate = 0;
    QMap<QString, QString> tags; // keys lower-cased, stream tags over container tags
};
ProbedAudio ffprobe(const QString& path);

// Sizes in bytes of every packet of the first audio stream (MP3: the frames).
QList<int> ffprobePacketSizes(const QString& path);

} // namespace vantrel::test
