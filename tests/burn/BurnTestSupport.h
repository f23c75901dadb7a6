#pragma once

#include "FakeDiscWriters.h"
#include "burnjob/BurnQuestions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel::tracks {
class TracksModel;
}

namespace vantrel::test {

// Answers the job's questions from lists and records what was asked.
class ScriptedQuestions : public burn::BurnQuestions {
public:
    QList<bool> blankAnswers;
    bool oversizeAnswer = false;
    bool splitAnswer = false;
    // Answers of NextBlankDisc, taken in turn; yes when none is left.
    QList<bool> nextAnswers;
    QStringList asked;

    bool InsertBlankDisc(QChar letter) override;
    void DriveNotReady() override { asked.append(QStringLiteral("not ready")); }
    bool ContinueOversize() override;
    bool SplitInstead(int floorKbps, int discs) override;
    bool NextBlankDisc(const QString& volumeId, int next, int writes) override;
};

// An audio file made by ffmpeg from a sine tone, with a title and an artist.
// `extension` decides the format (wav, ogg, mp3). Returns the path, or "" on
// failure.
QString makeTone(const QString& folder, const QString& name, double seconds,
                 const QString& title = QStringLiteral("Tone"),
                 const QString& artist = QStringLiteral("Tester"));

// A WAV of silence as long as its header can say (about 6 h 45 min), written
// sparse so it costs no disk. Converting it takes minutes of processor time,
// more than any test waits for a job, so a test that needs a track still
// decoding when something else happens (an error, a Cancel) gets that in
// every run instead of racing a short track's end. Returns the path or "".
QString makeEndlessWav(const QString& folder, const QString& name);

// One track row as the adding routine makes it, with the given decode flag
// and format text.
int addTrack(tracks::TracksModel& tracks, const QString& path, bool decode,
             const QString& formatText = QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n128\r\n"));

// Where a burn job puts a decoded file: the job's own folder inside the temp
// folder. Returns `path` when it is `name` in such a folder of `tempFolder`,
// otherwise a text that says what it is instead (for the failure message).
QString inJobFolder(const QString& path, const QString& tempFolder, const QString& name);

// Seconds of an audio file by ffprobe; -1 when it cannot be read.
double probeDuration(const QString& path);
// One tag of an audio file by ffprobe (format or first stream), "" when absent.
QString probeTag(const QString& path, const QString& key);

// Lets the event loop run until `done` or the limit passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int limitMs = 60000);

// Points the image-file writer at `folder` with an emulated disc of `capacity`.
void setImageWriter(const QString& folder, qint64 capacity);

// The names in the root of an ISO image, by xorriso.
QStringList isoNames(const QString& image);
// The volume ID of an ISO image, by xorriso.
QString isoVolumeId(const QString& image);
// Copies one file out of an ISO image; returns the copy's path or "".
QString isoExtract(const QString& image, const QString& name, const QString& folder);

} // namespace vantrel::test
