#pragma once

#include "burnjob/BurnPlan.h"
#include "burnjob/ConversionCache.h"
#include "burnjob/DecodedFiles.h"
#include "engines/loudness/LevelGain.h"
#include "settings/DiscProfiles.h"
#include "settings/TempFolder.h"
#include "tracks/DiscPlan.h"
#include "tracks/TracksModel.h"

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
class QThread;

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

// The disc a list is weighed against before decoding when the drive cannot
// say without being asked (an optical drive): a blank 700 MB CD-R, 360,000
// blocks of 2048 bytes. After decoding the disc itself is asked.
inline constexpr qint64 kAssumedDiscBytes = 737280000;

enum class BurnState { Idle, Decoding, Preparing, Writing, Done };

// What a job is doing, for whoever shows it: each front-end words it its
// own way. A phase of one track names the track's id.
enum class Phase {
    Measuring, // measuring the loudness of the tracks to decode, before any is
    Scanning,  // looking at a track: is it to be decoded?
    Decoding,  // decoding a track (the lowest in the list, when several decode)
    Checking,  // asking the drive about its disc and the room on it
    Writing,   // writing the disc
    Closing,   // closing the disc's session
    Verifying, // reading the disc back
    Done,      // the disc is written
    Error,     // the job ended on a failure (the report's text says which)
    Cancelled, // the job was stopped, or the user gave it up at a question
};

struct PhaseReport {
    Phase phase = Phase::Scanning;
    // The track of a Scanning or Decoding phase (0 for the others).
    tracks::TrackId track = 0;
    // That track's "FileName" at Burn.
    QString trackName;
    // For Error and Cancelled: what happened, in the burn window's words.
    QString text;
};

// The most conversions a job runs at once, whatever a user asks for.
inline constexpr int kMaxParallelJobs = 64;

// How many tracks a job decodes at once for a user's setting: the setting
// when it is positive (at most kMaxParallelJobs), otherwise the number of
// cores this process may run on.
int ParallelJobCount(int setting);

// How the list is laid out on discs, chosen for one job.
struct DiscLayoutChoice {
    // Fit to disc: when the list does not fit, its decoded tracks are made
    // at the highest MP3 bit rate (at most their own, at least floorKbps)
    // with which it does. The list's own formats stay as they are.
    bool fitToDisc = false;
    int floorKbps = 96;
    // Split: a list that does not fit, or has more files than the profile's
    // players read, is written over the fewest discs, in list order.
    bool split = false;
    // Each disc is written this many times; the tracks are decoded once.
    int copies = 1;
};

// The lowest floor fit to disc takes: below it MP3 is no longer music.
inline constexpr int kLowestFitFloorKbps = 32;
inline constexpr int kDefaultFitFloorKbps = 96;
inline constexpr int kMaxCopies = 99;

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
    // Fit, split and copies, read at Start; no function means none of them.
    std::function<DiscLayoutChoice()> layout = {};
};

// One disc of a job: the tracks it holds (plan positions from 1), its
// volume ID and its names. A job without a split has one.
struct PlannedDisc {
    QList<int> positions;
    QString volumeId; // empty: the volume ID the window shows when writing
    tracks::DiscPlan plan;
};

// One burn job over the whole tracks list. At Start it takes the list's
// BurnPlan and from then on works on that plan alone: every track marked for
// decoding becomes an MP3 file in the temp folder (unless the MP3 an earlier
// burn made still matches), then every track's file is written to the disc.
// A track keeps its source and its decode flag; the MP3 is recorded beside
// them by track id (TracksModel::SetDecoded), for the tracks still listed.
// Each step starts from the previous step's event (an engine's, or the end
// of the drive's answers about its disc), so the caller's event loop must
// run; nothing waits in a nested loop. The job says what happens through its
// signals (typed phases, and the burn window's status texts); a window or a
// terminal shows them.
//
// Up to ParallelJobs() tracks are decoded at once, each on its own
// TranscodeEngine: the one handed in, and further ones the job makes through
// engines::createTranscodeEngine() and owns. Tracks start in plan order, the
// next as soon as a conversion ends; a track's MP3 is recorded when its own
// conversion ends, and the disc always gets the files in plan order. What the
// job shows (status line, current bar, selected row) follows the first track
// of the plan still decoding. With one job at a time it runs exactly as a
// plain chain.
//
// In this class's interface a "position" is a track's place in the plan,
// from 1: the row it had at Burn.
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
    // The gain the track at a position gets, once the job has measured it.
    std::optional<engines::LevelGain> LevelOf(int position) const;

    // Takes the plan of the list, checks the disc it makes against the
    // profile and starts the job from its first track (tracks whose earlier
    // MP3 still matches are not decoded again). Does nothing while a job runs.
    void Start();
    // Stops every running conversion and the writer; the engines then report
    // how it ended. A conversion stopped this way leaves its row marked.
    void Cancel();

    // The plan the job works on (empty before the first Start).
    const BurnPlan& Plan() const { return m_plan; }
    // The decoded file of a planned track without its ".mp3" ending: the
    // plan's temp folder followed by the track's "FileName". The file a track
    // decodes to is this with ".mp3", or " (2).mp3" and so on when another
    // track or running job uses that (DecodedFiles).
    QString GetOutFile(int position) const;

    BurnState State() const { return m_state; }
    bool Running() const {
        return m_state == BurnState::Decoding || m_state == BurnState::Preparing ||
               m_state == BurnState::Writing;
    }
    // Set when an engine reported an error during this job.
    bool ErrorFlag() const { return m_errorFlag; }
    // The first position still decoding, or else the next position to scan.
    int CurrentRow() const;
    // Positions decoding at this moment, lowest first.
    QList<int> DecodingRows() const;
    // The ids of the tracks decoding at this moment, in the same order.
    QList<tracks::TrackId> DecodingTracks() const;
    // The MP3 files being written at this moment, in the same order.
    QStringList DecodingFiles() const;
    // Bytes of every track's file, as summed for the last capacity check.
    qint64 TotalBytes() const { return m_totalBytes; }
    // The disc as the last Start checked it: names, findings, playlists.
    const tracks::DiscPlan& CheckedDisc() const { return m_disc; }
    // The bit rate fit to disc chose at the last Start (0: none was needed
    // or asked for).
    int FittedBitrate() const { return m_fitKbps; }
    // The discs of the last Start, in the order they are written.
    const std::vector<PlannedDisc>& Discs() const { return m_discs; }
    // Tracks of the last Start whose MP3 came from the conversion cache.
    int FromCache() const { return m_fromCache; }
    // The size of each track and of the disc, as the last Start worked it
    // out before decoding.
    const tracks::DiscSize& EstimatedDisc() const { return m_size; }
    QString StatusText() const { return m_status; }
    bool StatusBold() const { return m_statusBold; }
    Phase CurrentPhase() const { return m_phase.phase; }

    // The end status after a write whose read-back matched.
    static QString VerifiedText();

signals:
    // The job entered a phase, or a Decoding phase moved to another track.
    void phaseChanged(const vantrel::burn::PhaseReport& report);
    void statusChanged(const QString& text, bool bold);
    void currentProgressChanged(int percent);
    void totalProgressChanged(int value, int maximum);
    void stateChanged(vantrel::burn::BurnState state);
    // The writer reported an error (the window makes Burn's caption bold).
    void writerFailed(int number, const QString& description);
    // The disc is written; "Finished" (or VerifiedText() after a read-back
    // that matched) is showing and the state is Done.
    void finished();
    // Start checked the list against the profile, before anything is
    // decoded; errors in the plan mean the job did not start.
    void discChecked(const vantrel::tracks::DiscPlan& plan);
    // Start worked out the size of the disc before decoding (after
    // discChecked, before the size question).
    void discSized(const vantrel::tracks::DiscSize& size);
    // Before the first track is decoded: how many of the tracks to decode
    // go on the disc with an MP3 from the conversion cache, of how many.
    void cacheCounted(int fromCache, int toDecode);
    // Fit to disc chose a bit rate for the tracks it decodes.
    void bitrateFitted(int kbps);
    // The list goes on `count` discs (only sent when more than one).
    void discsSplit(int count);
    // A disc (or a copy) was written and the next one follows once the
    // user has put a blank disc in: `written` of `writes`.
    void discWritten(int written, int writes);
    // With levelling on, before the write: how many of the disc's tracks
    // were levelled and how many are written as they were.
    void loudnessCounted(int levelled, int left);
    // The track at a position was decoded with a gain; `text` names its file
    // and says which gain, and whether the peak ceiling kept it short of the
    // target.
    void trackLevelled(int position, const engines::LevelGain& level, const QString& text);

private:
    // One engine and the track it decodes (row 0: free; a row is a position
    // in the plan).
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
    // Works out the disc's size and, when tracks are still to be decoded and
    // it will not fit, asks the size question now; false when the user gives
    // the job up.
    bool checkSize();
    // What decoding adds to each track's format: the profile, levelling, and
    // the MP3 settings the engine keeps for a format text that leaves one out.
    tracks::DecodeRules decodeRules() const;
    // Fixes how each track to decode is made now that the profile and the
    // gains are known, and so which earlier MP3s are still good.
    void settleDecoding();
    void announceCache();
    // Spreads the list over discs (split) or keeps it on one; false with
    // the reason shown when it cannot be split.
    bool planDiscs(qint64 room, bool split);
    const PlannedDisc& currentDisc() const { return m_discs[m_discIndex]; }
    int writesInAll() const { return static_cast<int>(m_discs.size()) * m_copies; }
    int writesDone() const { return static_cast<int>(m_discIndex) * m_copies + m_copy - 1; }
    // After a write: the next disc or copy, when there is one.
    bool writeNextDisc();
    void addPlaylists();
    void dropPlaylists();
    void setStatus(const QString& text, bool bold);
    void setStatusText(const QString& text);
    void setTotal(int value, int maximum);
    void setTotalValue(int value);
    void setCurrent(int percent);
    void setState(BurnState state);
    void setPhase(Phase phase, int position = 0, const QString& text = {});
    void abortWrite();
    // Ends the preparing stage when Cancel came while the drive was asked
    // about its disc; true when it did.
    bool stopIfCancelled();
    // The drive's answers for one check, asked once each on a worker thread
    // (a drive without a ready disc may take seconds per question); the job
    // goes on in onMediaChecked when they are in, and this thread's events
    // (painting, Cancel) run meanwhile.
    struct MediaCheck {
        bool blankAndWritable = false;
        qint64 capacity = -1; // asked only for a blank, writable disc
        qint64 used = 0;
    };
    void startMediaCheck();
    void onMediaChecked();
    void stopMediaCheck();
    QChar driveLetter() const;

    // The chain's steps: start marked tracks while a conversion is free, or
    // with nothing left to decode the disc write; one track's conversion;
    // the write, which first asks the drive about its disc.
    void ConvertTracks();
    void ConvertToMP3(int position);
    void BurnTracks();
    const PlannedTrack& planned(int position) const {
        return m_plan.tracks[static_cast<std::size_t>(position - 1)];
    }
    PlannedTrack& planned(int position) {
        return m_plan.tracks[static_cast<std::size_t>(position - 1)];
    }
    int plannedCount() const { return static_cast<int>(m_plan.tracks.size()); }
    // The files the plan's other tracks use (sources and MP3s).
    QStringList filesOfOtherTracks(int position) const;

    void addEngine(engines::TranscodeEngine& engine);
    void setTags(engines::TranscodeEngine& engine, int position) const;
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
    BurnPlan m_plan;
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
    // The next position to scan for decoding.
    int m_currentRow = 1;
    PhaseReport m_phase;
    // The drive's answers being asked, and the files given to the writer.
    std::unique_ptr<QThread> m_mediaThread;
    std::shared_ptr<MediaCheck> m_media;
    QStringList m_discFiles;
    qint64 m_totalBytes = 0;
    // Engine events count only for what this job started (a busy
    // Conversion, or this flag for the writer).
    bool m_writing = false;
    bool m_verified = false; // this write reads the disc back
    // Cancel pressed while the job was preparing the write.
    bool m_cancelAsked = false;
    QString m_status;
    bool m_statusBold = false;
    int m_totalValue = 0;
    int m_totalMaximum = 100;
    // The tracks' decoded files, reserved while the job runs.
    DecodedFiles m_decoded;
    tracks::DiscPlan m_disc;
    tracks::DiscSize m_size;
    std::optional<ConversionCache> m_cache;
    int m_fromCache = 0;
    int m_fitKbps = 0;
    std::vector<PlannedDisc> m_discs;
    std::size_t m_discIndex = 0;
    // The copy of the current disc being written, from 1.
    int m_copy = 1;
    int m_copies = 1;
    // The playlists written for this job, until it ends.
    std::unique_ptr<QTemporaryDir> m_playlistFolder;
    QStringList m_playlistFiles;
    engines::LoudnessMode m_loudnessMode = engines::LoudnessMode::Off;
    double m_loudnessTarget = engines::kDefaultLoudnessTargetLufs;
    std::unique_ptr<engines::LoudnessSurvey> m_survey;
    // The positions the survey measures, in its order.
    std::vector<int> m_measuredRows;
    std::map<int, engines::LevelGain> m_levels;
    // Keeps the temp folder from being emptied while the job runs.
    std::unique_ptr<settings::TempFolderInUse> m_tempInUse;
};

} // namespace vantrel::burn
