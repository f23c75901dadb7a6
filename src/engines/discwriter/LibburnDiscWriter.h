#pragma once

#include "engines/discwriter/DiscWriterEngine.h"

#include <atomic>
#include <memory>
#include <thread>

namespace vantrel::engines::discwriter {

// The engine on libburn and libisofs. Optical drives are found by libburn;
// one more drive, the image-file writer, behaves like a blank CD-R and writes
// each disc as an .iso file into the folder its settings name. A write runs
// on a thread of its own; its reports reach the owner's thread as queued calls.
class LibburnDiscWriter : public DiscWriterEngine {
    Q_OBJECT

public:
    explicit LibburnDiscWriter(QObject* parent = nullptr);
    // Stops a running write and waits until the drive is released.
    ~LibburnDiscWriter() override;

    void GetDrives(QStringList& drives) override;
    void GetSpeeds(QChar driveLetter, QList<int>& speeds) override;
    void SelectDrive(const QString& driveEntry) override;
    void AddFile(const QString& path) override;
    void AddFileAs(const QString& path, const QString& discName) override;
    void RemoveFile(const QString& path) override;
    bool IsMediaBlank(QChar driveLetter) override;
    bool IsMediaWritable(QChar driveLetter) override;
    qint64 GetCapacity(QChar driveLetter) override;
    qint64 GetUsedSpace(QChar driveLetter) override;
    qint64 KnownFreeSpace(QChar driveLetter) override;
    void Burn(QChar driveLetter, int speedKBs) override;
    void Cancel() override;
    void Eject(QChar driveLetter) override;

private:
    struct Job {
        std::atomic<bool> cancel{false};
        std::thread thread;
    };

    static QString normalizedPath(const QString& path);
    bool opticalAddress(QChar letter, QString* address) const;
    void finishJob();
    void reportLater(std::function<void()> report);

    QStringList m_files;
    // Each file's name on the disc, empty for its own name.
    QStringList m_discNames;
    QString m_selectedEntry;
    std::unique_ptr<Job> m_job;
};

} // namespace vantrel::engines::discwriter
