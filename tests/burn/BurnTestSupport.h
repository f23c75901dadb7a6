#pragma once

#include "burn/BurnQuestions.h"
#include "engines/discwriter/DiscWriterEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel::app {
class TracksModel;
}

namespace vantrel::test {

// A writer drive that cannot exist here: media states and write outcomes an
// image file cannot produce, and a record of every call the job makes.
class RecordingWriter : public engines::DiscWriterEngine {
    Q_OBJECT
public:
    enum class Outcome { Done, Error, ErrorThenDone, Hang };

    QStringList drives{QStringLiteral("F: Recording writer")};
    QList<int> speeds{1764, 7056};
    // Answers of IsMediaBlank, taken in turn; the last one repeats.
    QList<bool> blankAnswers{true};
    qint64 capacity = 737280000;
    qint64 used = 0;
    Outcome outcome = Outcome::Done;
    int errorNumber = 8;

    QStringList files;
    QStringList calls;
    QString selected;
    int burns = 0;
    QChar burnLetter;
    int burnSpeed = 0;
    QStringList burnedFiles;
    QString burnedIds; // volume|system|publisher|application|flag
    QList<QChar> ejected;

    void GetDrives(QStringList& out) override { out = drives; }
    void GetSpeeds(QChar, QList<int>& out) override { out = speeds; }
    void SelectDrive(const QString& entry) override { selected = entry; }
    void AddFile(const QString& path) override;
    void RemoveFile(const QString& path) override;
    bool IsMediaBlank(QChar) override;
    bool IsMediaWritable(QChar) override { return true; }
    qint64 GetCapacity(QChar) override { return capacity; }
    qint64 GetUsedSpace(QChar) override { return used; }
    void Burn(QChar letter, int speed) override;
    void Cancel() override;
    void Eject(QChar letter) override { ejected.append(letter); }

private:
    bool m_running = false;
};

// Answers the job's questions from lists and records what was asked.
class ScriptedQuestions : public burn::BurnQuestions {
public:
    QList<bool> blankAnswers;
    bool oversizeAnswer = false;
    QStringList asked;

    bool InsertBlankDisc(QChar letter) override;
    void DriveNotReady() override { asked.append(QStringLiteral("not ready")); }
    bool ContinueOversize() override;
};

// An audio file made by ffmpeg from a sine tone, with a title and an artist.
// `extension` decides the format (wav, ogg, mp3). Returns the path, or "" on
// failure.
QString makeTone(const QString& folder, const QString& name, double seconds,
                 const QString& title = QStringLiteral("Tone"),
                 const QString& artist = QStringLiteral("Tester"));

// One track row as the adding routine makes it, with the given decode flag
// and format text.
int addTrack(app::TracksModel& tracks, const QString& path, bool decode,
             const QString& formatText = QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n128\r\n"));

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
