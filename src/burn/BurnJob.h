#pragma once

#include "burn/DecodedFiles.h"
#include "settings/DiscProfiles.h"
#include "engines/loudness/LevelGain.h"
#include "settings/TempFolder.h"
#include "tracks/DiscPlan.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace vantrel::tracks {
class TracksModel;
}
namespace vantrel::engines {
class DiscWriterEngine;
class LoudnessSurvey;
class TranscodeEngine;
} // namespace vantrel::engines

namespace vantrel::burn {

class BurnQuestions;

// Room the disc must keep free beyond the tracks themselves (the file system
// and the lead-out).
inline constexpr qint64 kCapacityMargin = 40000000;

enum class BurnState { Idle, Decoding, Preparing, Writing, Done };

// The most conversions a job runs at once, whatever a user asks for.
inline constexpr int kMaxParallelJobs = 64;

// How many tracks a job decodes at once for a user's setting: the setting
// when it is positive (at most kMaxParallelJobs), otherwise the number of
// cores this process may run on.
int ParallelJobCount(int setting);

// What the job reads from its window at the moment it needs it: the user may
// change the drive, the speed or the volume ID while tracks are decoded.
struct BurnChoices {
    std::function<QString()> driveEntry;
    std::function<int()> speed;
    std::function<QString()> volumeId;
    // Read the disc back after writing it; no function means no.
    std::function<bool()> verify = {};
    // The players the disc is made for; no function means computers.
    std::function<settings::DiscProfile()> profile = {};
};

// One burn job over the whole tracks list, in place: every track marked for
// decoding becomes an MP3 file in the temp folder (and its row points at that
// file from then on), then every track's file is written to the disc. Each
// step starts from the previous step's engine event, so the caller's event
// loop must run. The job says what happens through its signals; a window or a
// terminal shows them.
//
// Up to ParallelJobs() tracks are decoded at once, each on its own
// TranscodeEngine: the one handed in, and further ones the job makes through
// engines::createTranscodeEngine() and owns. Tracks start in list order, the
// next as soon as a conversion ends; a row is updated when its own conversion
// ends, and the disc always gets the files in list order. What the job shows
// (status line, current bar, selected row) follows the lowest-numbered track
// still decoding. With one job at a time it runs exactly as a plain chain.
class BurnJob : public QObject {
    Q_OBJECT
public:
    BurnJob(tracks::TracksModel& tracks, engines::TranscodeEngine& transcoder,
            engines::DiscWriterEngine& writer, BurnQuestions& questions, BurnChoices choices,
            QObject* parent = nullptr);

    ~BurnJob() override;

    // How many tracks are decoded at once, from 1 to kMaxParallelJobs (1
    // until set). A change counts from the next track started.
    void SetParallelJobs(int count);
    int ParallelJobs() const { return m_parallelJobs; }

    // Loudness levelling of the tracks this job decodes (off until set): with
    // it on, the job first measures every track to decode (on ParallelJobs()
    // threads), then gives each conversion its track's or its album's gain.
    // Tracks written as they are (not marked for decoding) are never changed.
    void SetLoudness(engines::LoudnessMode mode, double targetLufs);
    engines::LoudnessMode LoudnessMode() const { return m_loudnessMode; }
    // The gain a row gets, once the job has measured it.
    std::optional<engines::LevelGain> LevelOf(int row) const;

    // Starts a job from the first row (rows decoded before are not decoded
    // again). Does nothing while a job runs.
    void Start();
    // Stops every running conversion and the writer; the engines then report
    // how it ended. A conversion stopped this way leaves its row marked.
    void Cancel();

    // The steps of the chain, public so that each can be driven on its own.
    // Starts marked rows from the current row on while a conversion is free,
    // or, with nothing left to decode and nothing decoding, the disc write.
    void ConvertTracks();
    // Starts the row's conversion on a free engine; does nothing when all
    // ParallelJobs() engines are busy.
    void ConvertToMP3(int row);
    // The decoded file of a row without its ".mp3" ending: the temp folder
    // followed by the row's "FileName". The file a row decodes to is this
    // with ".mp3", or " (2).mp3" and so on when another row or running job
    // uses that (DecodedFiles).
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
    // The lowest-numbered row still decoding, or else the next row to scan.
    int CurrentRow() const;
    // Rows decoding at this moment, lowest first.
    QList<int> DecodingRows() const;
    // The MP3 files being written at this moment, in the same order.
    QStringList DecodingFiles() const;
    // Bytes of every track's file, as summed for the last capacity check.
    qint64 TotalBytes() const { return m_totalBytes; }
    // The disc as the last Start planned it: names, findings, playlists.
    const tracks::DiscPlan& Plan() const { return m_plan; }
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
    // Start checked the list against the profile, before anything is
    // decoded; errors in the plan mean the job did not start.
    void discChecked(const vantrel::tracks::DiscPlan& plan);
    // With levelling on, before the write: how many of the disc's tracks
    // were levelled and how many are written as they were.
    void loudnessCounted(int levelled, int left);
    // A row was decoded with a gain; `text` names its file and says which
    // gain, and whether the peak ceiling kept it short of the target.
    void trackLevelled(int row, const engines::LevelGain& level, const QString& text);

private:
    // One engine and the track it decodes (row 0: free).
    struct Conversion {
        engines::TranscodeEngine* engine = nullptr;
        int row = 0;
        // Where this conversion writes, fixed when it starts.
        QString outFile;
        int percent = 0;
    };
    // Why the decoding stage is winding down while conversions still end.
    enum class Ending { None, Cancelled, Failed };

    // Plans the disc and checks it against the profile; false when the job
    // must not go on (an error, or warnings the user would not burn with).
    bool checkDisc();
    void addPlaylists();
    void dropPlaylists();
    void setStatus(const QString& text, bool bold);
    void setStatusText(const QString& text);
    void setTotal(int value, int maximum);
    void setTotalValue(int value);
    void setCurrent(int percent);
    void setState(BurnState state);
    void abortWrite();
    // Ends the preparing stage when Cancel came while the drive was asked
    // about its disc; true when it did.
    bool stopIfCancelled();
    // The drive's answers for one check, asked once each on a worker thread
    // (a drive without a ready disc may take seconds per question) while
    // this thread's event loop keeps the window painting.
    struct MediaCheck {
        bool blankAndWritable = false;
        qint64 capacity = -1; // asked only for a blank, writable disc
        qint64 used = 0;
    };
    MediaCheck checkMedia(QChar letter);
    QChar driveLetter() const;

    void addEngine(engines::TranscodeEngine& engine);
    void setTags(engines::TranscodeEngine& engine, int row) const;
    Conversion* freeConversion();
    const Conversion* lowestConversion() const;
    std::vector<const Conversion*> runningConversions() const;
    bool anyConverting() const;
    bool canStartAnother() const;
    bool outFileInUse(const QString& outFile) const;
    void showDecoding();
    void endWhenAllStopped();

    void measureLoudness();
    void onLoudnessMeasured();
    void countLevelledTracks();

    void onConvertProgress(std::size_t slot, int percent);
    void onConvertDone(std::size_t slot);
    void onConvertStopped(std::size_t slot);
    void onConvertError(std::size_t slot, int number, const QString& description);
    void onBurnStarted();
    void onBurnProgress(int percent);
    void onDiscClosing();
    void onVerifyProgress(int percent);
    void onBurnDone();
    void onBurnError(int number, const QString& description);

    tracks::TracksModel& m_tracks;
    engines::TranscodeEngine& m_transcoder;
    std::vector<std::unique_ptr<engines::TranscodeEngine>> m_ownEngines;
    // The first one runs on m_transcoder.
    std::vector<Conversion> m_conversions;
    // MP3 settings a format text leaves out stay as the last started
    // conversion had them, whichever engine runs the next one.
    const engines::TranscodeEngine* m_lastStarted = nullptr;
    int m_parallelJobs = 1;
    Ending m_ending = Ending::None;
    engines::DiscWriterEngine& m_writer;
    BurnQuestions& m_questions;
    BurnChoices m_choices;

    BurnState m_state = BurnState::Idle;
    bool m_errorFlag = false;
    // The next row to scan for decoding.
    int m_currentRow = 1;
    qint64 m_totalBytes = 0;
    // Engine events count only for what this job started (a busy
    // Conversion, or this flag for the writer).
    bool m_writing = false;
    // Cancel pressed while the job was preparing the write.
    bool m_cancelAsked = false;
    QString m_status;
    bool m_statusBold = false;
    int m_totalValue = 0;
    int m_totalMaximum = 100;
    // The rows' decoded files, reserved while the job runs.
    DecodedFiles m_decoded;
    tracks::DiscPlan m_plan;
    // The playlists written for this job, until it ends.
    std::unique_ptr<QTemporaryDir> m_playlistFolder;
    QStringList m_playlistFiles;
    engines::LoudnessMode m_loudnessMode = engines::LoudnessMode::Off;
    double m_loudnessTarget = engines::kDefaultLoudnessTargetLufs;
    std::unique_ptr<engines::LoudnessSurvey> m_survey;
    // The rows the survey measures, in its order.
    std::vector<int> m_measuredRows;
    std::map<int, engines::LevelGain> m_levels;
    // Decoded files that got a gain, so that a track decoded by an earlier
    // attempt still counts as levelled.
    QSet<QString> m_levelledFiles;
    // Keeps the temp folder from being emptied while the job runs.
    std::unique_ptr<settings::TempFolderInUse> m_tempInUse;
};

} // namespace vantrel::burn
