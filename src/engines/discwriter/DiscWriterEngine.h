#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vantrel::engines {

// The speed handed to Burn for "as fast as the drive can".
inline constexpr int kMaximumWriteSpeed = 65535;

// Error numbers of BurnError. 6 and 7 carry a meaning the burn window relies on;
// the others tell the user what went wrong through their description.
namespace DiscWriterError {
inline constexpr int kNoDrive = 1;          // the letter names no drive
inline constexpr int kDriveUnavailable = 2; // the drive cannot be opened
inline constexpr int kSourceFile = 3;       // a file to write cannot be read
inline constexpr int kImageBuild = 4;       // the disc's file system cannot be built
inline constexpr int kDiscTooSmall = 5;     // the files do not fit on the disc
inline constexpr int kNoBlankDisc = 6;      // no blank, writable disc in the drive
inline constexpr int kCancelled = 7;        // the write was cancelled
inline constexpr int kWriteFailed = 8;      // the drive or the image file refused the data
inline constexpr int kImageFile = 9;        // the image file cannot be created or kept
inline constexpr int kBusy = 10;            // a write is running already
inline constexpr int kSourceChanged = 11;   // a file changed while it was written
inline constexpr int kNothingToWrite = 12;
inline constexpr int kVerifyFailed = 13; // the disc does not read back as written
} // namespace DiscWriterError

// The file system a disc is written with: what the players it is meant for
// can read. The default is the most a computer reads.
struct DiscFormat {
    // ISO 9660 interchange level: 1 gives 8.3 names, 2 names of 31
    // characters, 3 the same and files larger than 4 GiB.
    int isoLevel = 3;
    // The longest Joliet name in UTF-16 units: the standard's 64, or up to
    // 103, which libisofs writes on request and Windows and Linux read.
    int jolietNameUnits = 103;
    friend bool operator==(const DiscFormat&, const DiscFormat&) = default;
};

// Writes a list of files to a blank disc as a data disc. A drive is named by
// its entry in the list GetDrives gives; every other call takes the entry's
// first character, the drive letter. Burn returns at once; the write reports
// through the signals, which always arrive on the thread that owns the engine.
class DiscWriterEngine : public QObject {
    Q_OBJECT

public:
    explicit DiscWriterEngine(QObject* parent = nullptr);
    ~DiscWriterEngine() override;

    // Fills an empty list with one entry per writer drive, each starting with
    // its letter.
    virtual void GetDrives(QStringList& drives) = 0;
    // Fills an empty list with the drive's write speeds in KB/s.
    virtual void GetSpeeds(QChar driveLetter, QList<int>& speeds) = 0;
    virtual void SelectDrive(const QString& driveEntry) = 0;
    virtual void AddFile(const QString& path) = 0;
    // Adds a file that the disc names `discName` (a name, or a path below the
    // root with "/" between folders) instead of its own name. An engine that
    // cannot rename files adds it under its own name.
    virtual void AddFileAs(const QString& path, const QString& discName) {
        Q_UNUSED(discName);
        AddFile(path);
    }
    virtual void RemoveFile(const QString& path) = 0;
    virtual bool IsMediaBlank(QChar driveLetter) = 0;
    virtual bool IsMediaWritable(QChar driveLetter) = 0;
    // Bytes; -1 when the drive is not ready.
    virtual qint64 GetCapacity(QChar driveLetter) = 0;
    virtual qint64 GetUsedSpace(QChar driveLetter) = 0;
    // The free space of the disc when the engine knows it without asking the
    // drive (the image writer's disc); -1 otherwise. A job weighs its list
    // against it before anything is decoded.
    virtual qint64 KnownFreeSpace(QChar driveLetter) {
        Q_UNUSED(driveLetter);
        return -1;
    }

    // The disc's identification texts, kept until the next write.
    virtual QString PublisherID() const { return m_publisherId; }
    virtual void PublisherID(const QString& text) { m_publisherId = text; }
    virtual QString ApplicationID() const { return m_applicationId; }
    virtual void ApplicationID(const QString& text) { m_applicationId = text; }
    virtual QString SystemID() const { return m_systemId; }
    virtual void SystemID(const QString& text) { m_systemId = text; }
    virtual QString VolumeID() const { return m_volumeId; }
    virtual void VolumeID(const QString& text) { m_volumeId = text; }
    // True makes the next write a test run: the drive goes through the motions
    // and the disc (or the image folder) stays as it was.
    virtual bool BurnFlag() const { return m_burnFlag; }
    virtual void BurnFlag(bool simulate) { m_burnFlag = simulate; }
    // True makes every write read the disc back once it is closed and compare
    // each file with the checksum recorded for it, reporting VerifyProgress;
    // a difference ends the write in BurnError kVerifyFailed. Off by default.
    virtual bool Verify() const { return m_verify; }
    virtual void Verify(bool verify) { m_verify = verify; }
    // The file system of the next write; kept until changed.
    virtual DiscFormat Format() const { return m_format; }
    virtual void Format(const DiscFormat& format) { m_format = format; }

    // speedKBs: KB/s, or kMaximumWriteSpeed.
    virtual void Burn(QChar driveLetter, int speedKBs) = 0;
    virtual void Cancel() = 0;
    virtual void Eject(QChar driveLetter) = 0;

signals:
    void BurnStarted();
    void BurnProgress(int percent);
    void DiscClosing();
    // After DiscClosing while the disc is read back (Verify on): 0 first,
    // then each percent of the files' data read, once.
    void VerifyProgress(int percent);
    void BurnDone();
    void BurnError(int number, const QString& description);

private:
    QString m_publisherId;
    QString m_applicationId;
    QString m_systemId;
    QString m_volumeId;
    bool m_burnFlag = false;
    bool m_verify = false;
    DiscFormat m_format;
};

// Every window creates its own engine through this call, so tests can hand in
// a recording fake.
using DiscWriterEngineFactory = std::function<std::unique_ptr<DiscWriterEngine>()>;

std::unique_ptr<DiscWriterEngine> createDiscWriterEngine();
// Installs the factory createDiscWriterEngine uses and returns the previous
// one; an empty factory brings back the real engine.
DiscWriterEngineFactory setDiscWriterEngineFactory(DiscWriterEngineFactory factory);

} // namespace vantrel::engines
