/*
 * Helpers for the burn tests: they build audio inputs with ffmpeg or a hand-written WAV header,
 * fill a TracksModel row the way the program does, point the image writer at a folder, and inspect
 * results through ffprobe JSON and xorriso listings. ScriptedQuestions stands in for the user,
 * answering from preset lists and logging each question in order so tests can compare the log.
 * External tools run through runProgram, and a failed run turns into an empty string, an empty
 * list or -1 rather than an error. waitUntil keeps the Qt event loop turning so asynchronous burn
 * jobs can progress while a test waits.
 */
#include "BurnTestSupport.h"

#include "TestEnvironment.h"

#include "engines/discwriter/ImageWriterSettings.h"
#include "settings/TempFolder.h"
#include "tracks/Functions.h"
#include "tracks/TracksModel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

namespace vantrel::test {

using tracks::TrackColumn;

// Each call records the drive letter and takes the next scripted answer; once the list runs out,
// every further request is refused.
bool ScriptedQuestions::InsertBlankDisc(QChar letter) {
    asked.append(QStringLiteral("blank ") + letter);
    return blankAnswers.isEmpty() ? false : blankAnswers.takeFirst();
}

bool ScriptedQuestions::ContinueOversize() {
    asked.append(QStringLiteral("oversize"));
    return oversizeAnswer;
}

// Logged as text such as "split 128 kbit/s 2 discs", so tests can match the exact figures the job
// offered.
bool ScriptedQuestions::SplitInstead(int floorKbps, int discs) {
    asked.append(QStringLiteral("split %1 kbit/s %2 discs").arg(floorKbps).arg(discs));
    return splitAnswer;
}

// Unlike the blank-disc answers, an empty list here means yes, so a multi-disc job keeps going
// unless a test scripts a refusal; logged like "next VOL 2/3".
bool ScriptedQuestions::NextBlankDisc(const QString& volumeId, int next, int writes) {
    asked.append(QStringLiteral("next %1 %2/%3").arg(volumeId).arg(next).arg(writes));
    return nextAnswers.isEmpty() ? true : nextAnswers.takeFirst();
}

QString makeTone(const QString& folder, const QString& name, double seconds, const QString& title,
                 const QString& artist) {
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // ffmpeg's lavfi sine source makes a 440 Hz, 44.1 kHz tone of the given length, and -ac 2
    // makes it stereo. -nostdin and -v error keep the run from waiting on input or printing more
    // than errors, and -y overwrites an earlier file of the same name.
    QStringList arguments{
        QStringLiteral("-nostdin"),
        QStringLiteral("-v"),
        QStringLiteral("error"),
        QStringLiteral("-y"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
        QStringLiteral("-ac"),
        QStringLiteral("2"),
        QStringLiteral("-metadata"),
        QStringLiteral("title=") + title,
        QStringLiteral("-metadata"),
        QStringLiteral("artist=") + artist};
    // Only ogg and mp3 get an explicit encoder; any other suffix leaves ffmpeg to pick the codec
    // from the output name.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("ogg")) {
        arguments << QStringLiteral("-c:a") << QStringLiteral("libvorbis");
    } else if (suffix == QLatin1String("mp3")) {
        arguments << QStringLiteral("-c:a") << QStringLiteral("libmp3lame")
                  << QStringLiteral("-b:a") << QStringLiteral("128k");
    }
    arguments << path;
    // Any nonzero exit gives an empty string, so callers check isEmpty rather than the file.
    return runProgram(QStringLiteral("ffmpeg"), arguments) == 0 ? path : QString();
}

QString makeEndlessWav(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    constexpr quint32 kRate = 44100;
    constexpr quint16 kChannels = 2;
    constexpr quint16 kBits = 16;
    // 4 bytes per stereo 16-bit frame.
    constexpr quint32 kBlock = kChannels * kBits / 8;
    // The largest whole number of frames the 32-bit RIFF size leaves room for.
    constexpr quint32 kDataBytes = (0xFFFFFFFFu - 36u) / kBlock * kBlock;
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // With 4-byte frames the data size is (4294967295 - 36) / 4 * 4 = 4294967256 bytes, so the
    // RIFF size written here is 4294967292, still within 32 bits.
    out << quint32(36 + kDataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk: 16-byte body, PCM format 1, channel count, sample rate, byte rate 44100 * 4 =
    // 176400, block align 4 and bits per sample, making the whole header 44 bytes.
    out << quint32(16) << quint16(1) << kChannels << kRate << kRate * kBlock << quint16(kBlock)
        << kBits;
    out.writeRawData("data", 4);
    out << kDataBytes;
    QFile file(path);
    // The header is written first, then resize extends the file to header plus data bytes without
    // writing any samples; the extension reads as zeros, which is silence for 16-bit PCM. Any
    // failing step returns an empty path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(header) != header.size() || !file.resize(header.size() + qint64(kDataBytes))) {
        return {};
    }
    return path;
}

int addTrack(tracks::TracksModel& tracks, const QString& path, bool decode,
             const QString& formatText) {
    // Fills the same columns the program's adding routine sets, so a burn job sees the row as it
    // would a user's. The decode flag goes both into the Info text and into SetDecodeMark, the tag
    // columns get fixed placeholder values, and the track number is the returned row index.
    const int row = tracks.AddRow();
    const QFileInfo file(path);
    tracks.SetCell(row, TrackColumn::FileName, file.fileName());
    tracks.SetCell(row, TrackColumn::COL_LEN_BYTES, file.size());
    tracks.SetCell(row, TrackColumn::Size, tracks::SizeText(file.size()));
    tracks.SetCell(row, TrackColumn::Info, decode ? QStringLiteral("1") : QStringLiteral("0"));
    tracks.SetDecodeMark(row, decode ? 1 : 0);
    tracks.SetCell(row, TrackColumn::Location, file.absoluteFilePath());
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SOURCE, file.absoluteFilePath());
    tracks.SetCell(row, TrackColumn::COL_FORMAT, formatText);
    tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, QStringLiteral("Row title ") + file.fileName());
    tracks.SetCell(row, TrackColumn::COL_TAG_ARTIST, QStringLiteral("Row artist"));
    tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, QStringLiteral("Row album"));
    tracks.SetCell(row, TrackColumn::COL_TAG_YEAR, QStringLiteral("2024"));
    tracks.SetCell(row, TrackColumn::COL_TAG_TRACK, QString::number(row));
    return row;
}

namespace {

// Runs ffprobe with JSON output for format and streams; a failed run and unparsable output both
// give an empty object, which the callers below treat as nothing found.
QJsonObject probe(const QString& path) {
    QByteArray out;
    if (runProgram(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                    QStringLiteral("json"), QStringLiteral("-show_format"),
                    QStringLiteral("-show_streams"), path},
                   &out) != 0) {
        return {};
    }
    return QJsonDocument::fromJson(out).object();
}

} // namespace

// All three must hold: the file name matches, the parent folder's name starts with the job-folder
// prefix, and that folder sits directly in tempFolder. cleanPath on both sides lets "/t" and "/t/"
// compare equal, since TempDir may carry a trailing slash. On a mismatch the text is meant for an
// EXPECT_EQ against path, so the failure shows where the file really went.
QString inJobFolder(const QString& path, const QString& tempFolder, const QString& name) {
    const QFileInfo file(path);
    const QFileInfo folder(file.path());
    const bool placed = file.fileName() == name &&
                        folder.fileName().startsWith(QLatin1String(settings::kJobFolderPrefix)) &&
                        QDir::cleanPath(folder.path()) == QDir::cleanPath(tempFolder);
    return placed ? path
                  : QStringLiteral("%1 (not %2 in a job folder of %3)").arg(path, name, tempFolder);
}

double probeDuration(const QString& path) {
    const QJsonObject info = probe(path);
    bool ok = false;
    const double seconds = info.value(QStringLiteral("format"))
                               .toObject()
                               .value(QStringLiteral("duration"))
                               .toString()
                               .toDouble(&ok);
    return ok ? seconds : -1;
}

QString probeTag(const QString& path, const QString& key) {
    const QJsonObject info = probe(path);
    // Keys are compared case-insensitively, so a tag matches whatever case the file stores it in.
    const auto find = [&key](const QJsonObject& tags) {
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
                return it.value().toString();
            }
        }
        return QString();
    };
    QString value = find(
        info.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject());
    // Falls back to the first stream's tags when the format level has no such key or an empty
    // value.
    if (value.isEmpty()) {
        const auto streams = info.value(QStringLiteral("streams")).toArray();
        if (!streams.isEmpty()) {
            value = find(streams.first().toObject().value(QStringLiteral("tags")).toObject());
        }
    }
    return value;
}

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // processEvents spends at most 50 ms per pass, so the limit is checked at least that often and
    // the wait can overrun it by about one pass.
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Deferred deletions are delivered explicitly so objects released with deleteLater are
        // destroyed during the wait too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // done is asked once more, so a condition that became true during the last pass still counts.
    return done();
}

void setImageWriter(const QString& folder, qint64 capacity) {
    QDir().mkpath(folder);
    engines::discwriter::ImageWriterSettings settings;
    settings.folder = folder;
    settings.capacity = capacity;
    // Saved to the settings store for the image writer to use as its target folder and emulated
    // disc size.
    engines::discwriter::saveImageWriterSettings(settings);
}

QStringList isoNames(const QString& image) {
    QByteArray out;
    // The exit code is ignored: a failed listing yields no output and so an empty list.
    runProgram(QStringLiteral("xorriso"),
               {QStringLiteral("-indev"), image, QStringLiteral("-lsl"), QStringLiteral("/")},
               &out);
    QStringList names;
    // Lines like: -rw-r--r--    1 0        0          12345 Jan  1 00:00 'song.wav.mp3'
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'\\s*$"));
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = quoted.match(line);
        if (match.hasMatch()) {
            names.append(match.captured(1));
        }
    }
    // Sorted so tests can compare against a fixed list whatever order the image lists its files
    // in.
    names.sort();
    return names;
}

QString isoVolumeId(const QString& image) {
    QByteArray out;
    runProgram(QStringLiteral("xorriso"),
               {QStringLiteral("-indev"), image, QStringLiteral("-pvd_info")}, &out);
    // MultilineOption lets ^ and $ match each line of the -pvd_info report; the captured rest of
    // the line is trimmed, and no match gives an empty string.
    static const QRegularExpression volume(QStringLiteral("^Volume Id\\s*:\\s*(.*)$"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = volume.match(QString::fromUtf8(out));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString isoExtract(const QString& image, const QString& name, const QString& folder) {
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + name;
    const int code =
        runProgram(QStringLiteral("xorriso"),
                   {QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"),
                    image, QStringLiteral("-extract"), QLatin1Char('/') + name, target});
    // Needs both a zero exit and the file on disk before the path is returned.
    return code == 0 && QFileInfo::exists(target) ? target : QString();
}

} // namespace vantrel::test
