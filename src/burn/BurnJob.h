#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel::tracks {
class TracksModel;
}
namespace vantrel::engines {
class DiscWriterEngine;
class TranscodeEngine;
} // namespace vantrel::engines

namespace vantrel::burn {

class BurnQuestions;

// Room the disc must keep free beyond the tracks themselves (the file system
// and the lead-out).
inline constexpr qint64 kCapacityMargin = 40000000;

enum class BurnState { Idle, Decoding, Preparing, Writing, Done };

// What the job reads from its window at the moment it needs it: the user may
// change the drive, the speed or the volume ID while tracks are decoded.
struct BurnChoices {
    std::function<QString()> driveEntry;
    std::function<int()> speed;
    std::function<QString()> volumeId;
};

// One burn job over the whole tracks list, in place: every track marked for
// decoding becomes an MP3 file in the temp folder (and its row points at that
// file from then on), then every track's file is written to the disc. Each
// step starts from the previous step's engine event, so the caller's event
// loop must run. The job says what happens through its signals; a window or a
// terminal shows them.
class BurnJob : public QObject {
    Q_OBJECT
public:
    BurnJob(tracks::TracksModel& tracks, engines::TranscodeEngine& transcoder,
            engines::DiscWriterEngine& writer, BurnQuestions& questions, BurnChoices choices,
            QObject* parent = nullptr);

    // Starts a job from the first row (rows decoded before are not decoded
    // again). Does nothing while a job runs.
    void Start();
    // Stops whichever engine runs; the engines then report how it ended.
    void Cancel();

    // The steps of the chain, public so that each can be driven on its own.
    void ConvertTracks();
    void ConvertToMP3(int row);
    // The decoded file of a row without its ".mp3" ending: the temp folder
    // followed by the row's "FileName".
    QString GetOutFile(int row) const;
    void SetTags(int row);
    void BurnTracks();

    BurnState State() const { return m_state; }
    bool Running() const {
        return m_state == BurnState::Decoding || m_state == BurnState::Preparing ||
               m_state == BurnState::Writing;
    }
    // Set when an engine reported an error during this job.
    bool ErrorFlag() const { return m_errorFlag; }
    int CurrentRow() const { return m_currentRow; }
    // Bytes of every track's file, as summed for the last capacity check.
    qint64 TotalBytes() const { return m_totalBytes; }
    QString StatusText() const { return m_status; }
    bool StatusBold() const { return m_statusBold; }

signals:
    void statusChanged(const QString& text, bool bold);
    void currentProgressChanged(int percent);
    void totalProgressChanged(int value, int maximum);
    void stateChanged(vantrel::burn::BurnState state);
    // The writer reported an error (the window makes Burn's caption bold).
    void writerFailed(int number, const QString& description);
    // The disc is written; "Finished" is showing and the state is Done.
    void finished();

private:
    void setStatus(const QString& text, bool bold);
    void setStatusText(const QString& text);
    void setTotal(int value, int maximum);
    void setTotalValue(int value);
    void setCurrent(int percent);
    void setState(BurnState state);
    void abortWrite();
    QChar driveLetter() const;

    void onConvertProgress(int percent);
    void onConvertDone();
    void onConvertStopped();
    void onConvertError(int number, const QString& description);
    void onBurnStarted();
    void onBurnProgress(int percent);
    void onDiscClosing();
    void onBurnDone();
    void onBurnError(int number, const QString& description);

    tracks::TracksModel& m_tracks;
    engines::TranscodeEngine& m_transcoder;
    engines::DiscWriterEngine& m_writer;
    BurnQuestions& m_questions;
    BurnChoices m_choices;

    BurnState m_state = BurnState::Idle;
    bool m_errorFlag = false;
    int m_currentRow = 1;
    qint64 m_totalBytes = 0;
    // Engine events count only for what this job started.
    bool m_converting = false;
    bool m_writing = false;
    QString m_status;
    bool m_statusBold = false;
    int m_totalValue = 0;
    int m_totalMaximum = 100;
};

} // namespace vantrel::burn
