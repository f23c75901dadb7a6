/*
 * Helpers for the browser tests. makeMp3 renders a 440 Hz sine tone with the ffmpeg program once
 * per length and copies that cached master to each requested path. ffprobeMilliseconds reads a
 * file's duration back through ffprobe, and loadEnglishTexts loads the English translation from
 * the source tree.
 */
#include "BrowserTestSupport.h"

#include "TestEnvironment.h"
#include "tracks/Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace vantrel::test {

bool makeMp3(const QString& path, int seconds) {
    // Both statics live for the whole process, so a length rendered for one test is only copied
    // for later ones; a failed render caches nothing.
    static QTemporaryDir cache;
    static QHash<int, QString> made;
    if (!made.contains(seconds)) {
        const QString master = cache.filePath(QStringLiteral("master%1.mp3").arg(seconds));
        const int code = runProgram(
            QStringLiteral("ffmpeg"),
            {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
             "-c:a", "libmp3lame", "-b:a", "64k", "-y", master});
        if (code != 0) {
            return false;
        }
        made.insert(seconds, master);
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    return QFile::copy(made.value(seconds), path);
}

qint64 ffprobeMilliseconds(const QString& path) {
    QByteArray out;
    if (runProgram(QStringLiteral("ffprobe"),
                   {"-v", "error", "-show_entries", "format=duration", "-of",
                    "default=noprint_wrappers=1:nokey=1", path},
                   &out) != 0) {
        return -1;
    }
    bool ok = false;
    const double seconds = out.trimmed().toDouble(&ok);
    // The duration is rounded to the nearest millisecond: 3.0005 seconds gives 3000.5 + 0.5, which
    // truncates to 3001.
    return ok ? qint64(seconds * 1000.0 + 0.5) : -1;
}

void loadEnglishTexts() {
    tracks::LoadTranslation(QStringLiteral(VANTREL_SOURCE_DIR "/resources/trans/eng.txt"));
}

} // namespace vantrel::test
