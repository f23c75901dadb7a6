#pragma once

// Disc writers for what cannot run here: optical drives with fixed answers,
// and a drive that records every call a window or job makes.
#include "engines/discwriter/DiscWriterEngine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace vantrel::test {

// A writer with a fixed set of drives, each with its own speeds; media are
// always blank and writable, and nothing is ever written.
class FixedDrives : public engines::DiscWriterEngine {
public:
    FixedDrives() = default;
    FixedDrives(QStringList driveEntries, QHash<QChar, QList<int>> driveSpeeds)
        : drives(std::move(driveEntries)), speeds(std::move(driveSpeeds)) {}

    QStringList drives;
    QHash<QChar, QList<int>> speeds;

    void GetDrives(QStringList& out) override { out = drives; }
    void GetSpeeds(QChar letter, QList<int>& out) override { out = speeds.value(letter); }
    void SelectDrive(const QString&) override {}
    void AddFile(const QString&) override {}
    void RemoveFile(const QString&) override {}
    bool IsMediaBlank(QChar) override { return true; }
    bool IsMediaWritable(QChar) override { return true; }
    qint64 GetCapacity(QChar) override { return 0; }
    qint64 GetUsedSpace(QChar) override { return 0; }
    void Burn(QChar, int) override {}
    void Cancel() override {}
    void Eject(QChar) override {}
};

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
    // What KnownFreeSpace says: unknown, as an optical drive, unless set.
    qint64 knownFreeSpace = -1;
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
    qint64 KnownFreeSpace(QChar) override { return knownFreeSpace; }
    void Burn(QChar letter, int speed) override;
    void Cancel() override;
    void Eject(QChar letter) override { ejected.append(letter); }

private:
    bool m_running = false;
};

// A drive that takes its time over each media question, as a real drive
// with no disc or one that is not ready does (up to 2 s each). Each
// question waits until the thread that owns the job has handled an event
// (the test's timer sets `eventsHandled`), at most `patienceMs`, and counts
// the questions that saw it: with the questions on the job's own thread
// none can.
class SlowMediaWriter : public RecordingWriter {
    Q_OBJECT
public:
    std::atomic<int> eventsHandled{0};
    std::atomic<int> questions{0};
    std::atomic<int> questionsThatSawEvents{0};
    int patienceMs = 2000;

    bool IsMediaBlank(QChar letter) override;
    bool IsMediaWritable(QChar letter) override;
    qint64 GetCapacity(QChar letter) override;
    qint64 GetUsedSpace(QChar letter) override;

private:
    void waitLikeADrive();
};

} // namespace vantrel::test
