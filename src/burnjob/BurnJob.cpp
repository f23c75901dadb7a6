#include "burnjob/BurnJob.h"

#include "burnjob/BurnQuestions.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/LoudnessSurvey.h"
#include "engines/transcode/TranscodeEngine.h"
#include "platform/Identity.h"
#include "settings/ConversionCacheConfig.h"
#include "settings/ProgramOptions.h"
#include "tracks/DefaultFormat.h"
#include "tracks/DiscSplit.h"
#include "tracks/Functions.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>

#include <sched.h>

namespace vantrel::burn {

namespace {

QString errorText(int number, const QString& description) {
    return QStringLiteral("Error: ") + description + QLatin1Char('(') + QString::number(number) +
           QLatin1Char(')');
}

// The cores this process may run on: its affinity mask, which a container or
// `taskset` can make smaller than the machine.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    return std::max(QThread::idealThreadCount(), 1);
}

} // namespace

int ParallelJobCount(int setting) {
    const int count = setting > 0 ? setting : usableCores();
    return std::clamp(count, 1, kMaxParallelJobs);
}

BurnJob::BurnJob(tracks::TracksModel& tracks, engines::TranscodeEngine& transcoder,
                 engines::DiscWriterEngine& writer, BurnQuestions& questions, BurnChoices choices,
                 QObject* parent)
    : QObject(parent), m_tracks(tracks), m_transcoder(transcoder), m_writer(writer),
      m_questions(questions), m_choices(std::move(choices)) {
    using engines::DiscWriterEngine;
    addEngine(m_transcoder);
    connect(&m_writer, &DiscWriterEngine::BurnStarted, this, &BurnJob::onBurnStarted);
    connect(&m_writer, &DiscWriterEngine::BurnProgress, this, &BurnJob::onBurnProgress);
    connect(&m_writer, &DiscWriterEngine::DiscClosing, this, &BurnJob::onDiscClosing);
    connect(&m_writer, &DiscWriterEngine::VerifyProgress, this, &BurnJob::onVerifyProgress);
    connect(&m_writer, &DiscWriterEngine::BurnDone, this, &BurnJob::onBurnDone);
    connect(&m_writer, &DiscWriterEngine::BurnError, this, &BurnJob::onBurnError);
}

BurnJob::~BurnJob() {
    // The drive's answers are awaited here rather than read by a thread
    // that outlives the job.
    stopMediaCheck();
    // The engines this job made go with it; no event of theirs follows.
    for (const auto& engine : m_ownEngines) {
        engine->Shutdown();
    }
}

void BurnJob::SetParallelJobs(int count) {
    m_parallelJobs = std::clamp(count, 1, kMaxParallelJobs);
}

void BurnJob::SetLoudness(engines::LoudnessMode mode, double targetLufs) {
    m_loudnessMode = mode;
    m_loudnessTarget = targetLufs;
}

std::optional<engines::LevelGain> BurnJob::LevelOf(int position) const {
    const auto found = m_levels.find(position);
    return found == m_levels.end() ? std::nullopt : std::optional(found->second);
}

void BurnJob::addEngine(engines::TranscodeEngine& engine) {
    using engines::TranscodeEngine;
    const std::size_t slot = m_conversions.size();
    m_conversions.push_back(Conversion{&engine, 0, {}, 0});
    connect(&engine, &TranscodeEngine::Progress, this,
            [this, slot](int percent) { onConvertProgress(slot, percent); });
    connect(&engine, &TranscodeEngine::ConvertDone, this, [this, slot] { onConvertDone(slot); });
    connect(&engine, &TranscodeEngine::ConvertStopped, this,
            [this, slot] { onConvertStopped(slot); });
    connect(&engine, &TranscodeEngine::ConvertError, this,
            [this, slot](int number, const QString& description) {
                onConvertError(slot, number, description);
            });
}

BurnJob::Conversion* BurnJob::freeConversion() {
    // Engines are used in the order they were made, so a job of one track
    // at a time never makes a second one.
    for (std::size_t slot = 0; slot < m_conversions.size(); ++slot) {
        if (slot >= std::size_t(m_parallelJobs)) {
            return nullptr;
        }
        if (m_conversions[slot].row == 0) {
            return &m_conversions[slot];
        }
    }
    if (m_conversions.size() >= std::size_t(m_parallelJobs)) {
        return nullptr;
    }
    m_ownEngines.push_back(engines::createTranscodeEngine());
    addEngine(*m_ownEngines.back());
    return &m_conversions.back();
}

const BurnJob::Conversion* BurnJob::lowestConversion() const {
    const Conversion* lowest = nullptr;
    for (const Conversion& conversion : m_conversions) {
        if (conversion.row != 0 && (!lowest || conversion.row < lowest->row)) {
            lowest = &conversion;
        }
    }
    return lowest;
}

bool BurnJob::canStartAnother() const {
    const auto busy =
        std::count_if(m_conversions.begin(), m_conversions.end(),
                      [](const Conversion& conversion) { return conversion.row != 0; });
    return busy < m_parallelJobs;
}

bool BurnJob::anyConverting() const {
    return lowestConversion() != nullptr;
}

bool BurnJob::outFileInUse(const QString& outFile) const {
    const QString wanted = QDir::cleanPath(QFileInfo(outFile).absoluteFilePath());
    return std::any_of(
        m_conversions.begin(), m_conversions.end(), [&wanted](const Conversion& conversion) {
            return conversion.row != 0 &&
                   QDir::cleanPath(QFileInfo(conversion.outFile).absoluteFilePath()) == wanted;
        });
}

int BurnJob::CurrentRow() const {
    const Conversion* lowest = lowestConversion();
    return lowest ? lowest->row : m_currentRow;
}

std::vector<const BurnJob::Conversion*> BurnJob::runningConversions() const {
    std::vector<const Conversion*> running;
    for (const Conversion& conversion : m_conversions) {
        if (conversion.row != 0) {
            running.push_back(&conversion);
        }
    }
    std::sort(running.begin(), running.end(),
              [](const Conversion* a, const Conversion* b) { return a->row < b->row; });
    return running;
}

QList<int> BurnJob::DecodingRows() const {
    QList<int> rows;
    for (const Conversion* conversion : runningConversions()) {
        rows.append(conversion->row);
    }
    return rows;
}

QList<tracks::TrackId> BurnJob::DecodingTracks() const {
    QList<tracks::TrackId> ids;
    for (const Conversion* conversion : runningConversions()) {
        ids.append(planned(conversion->row).id);
    }
    return ids;
}

QStringList BurnJob::DecodingFiles() const {
    QStringList files;
    for (const Conversion* conversion : runningConversions()) {
        files.append(conversion->outFile);
    }
    return files;
}

void BurnJob::setStatus(const QString& text, bool bold) {
    m_status = text;
    m_statusBold = bold;
    emit statusChanged(m_status, m_statusBold);
}

void BurnJob::setStatusText(const QString& text) {
    setStatus(text, m_statusBold);
}

void BurnJob::setTotal(int value, int maximum) {
    m_totalMaximum = maximum;
    m_totalValue = value;
    emit totalProgressChanged(m_totalValue, m_totalMaximum);
}

void BurnJob::setTotalValue(int value) {
    setTotal(value, m_totalMaximum);
}

void BurnJob::setCurrent(int percent) {
    emit currentProgressChanged(percent);
}

void BurnJob::setPhase(Phase phase, int position, const QString& text) {
    PhaseReport report;
    report.phase = phase;
    if (position >= 1 && position <= plannedCount()) {
        report.track = planned(position).id;
        report.trackName = planned(position).name;
    }
    report.text = text;
    if (report.phase == m_phase.phase && report.track == m_phase.track &&
        report.text == m_phase.text) {
        return;
    }
    m_phase = report;
    emit phaseChanged(m_phase);
}

void BurnJob::setState(BurnState state) {
    if (state == BurnState::Idle || state == BurnState::Done) {
        dropPlaylists();
        m_decoded.release();
        m_tempInUse.reset();
    } else if (!m_tempInUse) {
        m_tempInUse = std::make_unique<settings::TempFolderInUse>();
    }
    if (m_state != state) {
        m_state = state;
        emit stateChanged(m_state);
    }
}

QChar BurnJob::driveLetter() const {
    const QString entry = m_choices.driveEntry ? m_choices.driveEntry() : QString();
    return entry.isEmpty() ? QChar() : entry.front();
}

void BurnJob::Start() {
    if (Running()) {
        return;
    }
    if (m_choices.driveEntry) {
        m_writer.SelectDrive(m_choices.driveEntry());
    }
    m_errorFlag = false;
    setStatus(m_status, false);
    // The one place the job reads the list: what it burns is decided here.
    m_plan = TakeBurnPlan(m_tracks, settings::ProgramOptions.TempDir);
    m_phase = PhaseReport{};
    m_phase.phase = Phase::Done; // so that the first Scanning is reported
    m_currentRow = 1;
    m_ending = Ending::None;
    m_writing = false;
    m_cancelAsked = false;
    // Gains belong to the job that measured them: with levelling now off, no
    // track may get the last one's.
    m_levels.clear();
    m_fitKbps = 0;
    m_discs.clear();
    m_discIndex = 0;
    m_copy = 1;
    m_copies = 1;
    if (!checkDisc()) {
        return;
    }
    setTotal(m_totalValue, 2 * plannedCount());
    setState(BurnState::Decoding);
    if (m_loudnessMode != engines::LoudnessMode::Off) {
        measureLoudness();
        return;
    }
    settleDecoding();
    ConvertTracks();
}

bool BurnJob::checkDisc() {
    const settings::DiscProfile profile =
        m_choices.profile ? m_choices.profile() : settings::computerProfile();
    m_disc = tracks::planDisc(DiscCheckTracks(m_plan), profile,
                              m_choices.volumeId ? m_choices.volumeId() : QString());
    emit discChecked(m_disc);
    const DiscLayoutChoice layout = m_choices.layout ? m_choices.layout() : DiscLayoutChoice{};
    // More files than the players read is what a split mends.
    const bool blocked = std::any_of(
        m_disc.findings.begin(), m_disc.findings.end(), [&layout](const tracks::DiscFinding& f) {
            return f.level == tracks::DiscFinding::Level::Error && !(layout.split && f.fileLimit);
        });
    if (blocked) {
        setStatus(QStringLiteral("Not burnt: the disc breaks its profile (see the findings)."),
                  true);
        setPhase(Phase::Error, 0, m_status);
        return false;
    }
    if (m_disc.hasWarnings() && !m_questions.BurnDespiteWarnings(m_disc)) {
        setStatus(QStringLiteral("Canceled"), true);
        setPhase(Phase::Cancelled, 0, m_status);
        return false;
    }
    // MP3s the profile's players could not play as they are are decoded too.
    for (int position = 1; position <= plannedCount(); ++position) {
        if (m_disc.decode.value(position - 1)) {
            planned(position).decode = true;
        }
    }
    return checkSize();
}

tracks::DecodeRules BurnJob::decodeRules() const {
    tracks::DecodeRules rules;
    rules.sampleRate = m_disc.profile.sampleRate;
    rules.constantBitrate = m_disc.profile.constantBitrate;
    rules.id3v1 = m_disc.profile.id3v1;
    rules.coverMaxBytes = m_disc.profile.coverMaxBytes;
    rules.coverMaxPixels = m_disc.profile.coverMaxPixels;
    rules.levelled = m_loudnessMode != engines::LoudnessMode::Off;
    rules.vbr = m_transcoder.Mp3Vbr;
    rules.bitrateKbps = m_transcoder.Mp3Bitrate;
    rules.maxVbrBitrateKbps = m_transcoder.Mp3MaxVbrBitrate;
    rules.quality = m_transcoder.Mp3Quality;
    return rules;
}

bool BurnJob::checkSize() {
    const DiscLayoutChoice layout = m_choices.layout ? m_choices.layout() : DiscLayoutChoice{};
    m_copies = std::clamp(layout.copies, 1, kMaxCopies);
    const QList<tracks::TrackSizing> sizing = SizeTracks(m_plan, decodeRules());
    m_size = tracks::measureDisc(sizing, m_disc);
    const bool decodes = std::any_of(m_plan.tracks.begin(), m_plan.tracks.end(),
                                     [](const PlannedTrack& track) { return track.decode; });
    const qint64 known = m_writer.KnownFreeSpace(driveLetter());
    const qint64 room = known >= 0 ? known : kAssumedDiscBytes;
    // The same rule as the check after decoding, so that a list asked about
    // now is the list asked about then; and the whole disc must fit.
    bool fits = tracks::discFits(m_size, room, kCapacityMargin);
    bool split = layout.split && (!fits || m_disc.tooManyFiles);
    if (!fits && layout.fitToDisc && decodes && !m_disc.tooManyFiles) {
        const int floor = std::max(layout.floorKbps, kLowestFitFloorKbps);
        const int rate = tracks::fitBitrate(sizing, m_disc, room, kCapacityMargin, floor);
        if (rate > 0) {
            // The list's own formats stay: only this job's MP3s change.
            m_fitKbps = rate;
            for (qsizetype index = 0; index < sizing.size(); ++index) {
                PlannedTrack& track = planned(static_cast<int>(index + 1));
                if (track.decode) {
                    track.fitKbps = tracks::fittedBitrate(sizing[index].mp3, rate);
                }
            }
            m_size = tracks::measureDisc(sizing, m_disc, rate);
            fits = true;
            split = false;
            emit bitrateFitted(rate);
        } else if (!split) {
            const tracks::DiscSplit offer =
                tracks::splitDiscs(m_size, m_disc.fileSystemBytes, room, kCapacityMargin,
                                   m_disc.profile.maxFiles, int(m_disc.playlists.size()));
            if (!offer.error.isEmpty() ||
                !m_questions.SplitInstead(floor, int(offer.discs.size()))) {
                setStatus(
                    QStringLiteral("The list does not fit the disc, even at %1 kbit/s.").arg(floor),
                    true);
                setPhase(Phase::Cancelled, 0, m_status);
                return false;
            }
            split = true;
        }
    }
    emit discSized(m_size);
    if (!planDiscs(room, split)) {
        return false;
    }
    // Each disc of a split holds what fits; with nothing to decode the check
    // after decoding comes at once, with the real sizes.
    if (m_discs.size() > 1 || !decodes || fits || m_questions.ContinueOversize()) {
        return true;
    }
    setStatus(QStringLiteral("Remove some tracks then try again..."), true);
    setPhase(Phase::Cancelled, 0, m_status);
    return false;
}

bool BurnJob::planDiscs(qint64 room, bool split) {
    m_discs.clear();
    QList<int> all;
    for (int position = 1; position <= plannedCount(); ++position) {
        all.append(position);
    }
    if (!split) {
        m_discs.push_back(PlannedDisc{all, QString(), m_disc});
        return true;
    }
    const tracks::DiscSplit parts =
        tracks::splitDiscs(m_size, m_disc.fileSystemBytes, room, kCapacityMargin,
                           m_disc.profile.maxFiles, int(m_disc.playlists.size()));
    if (!parts.error.isEmpty()) {
        setStatus(QStringLiteral("Not burnt: ") + parts.error, true);
        setPhase(Phase::Error, 0, m_status);
        return false;
    }
    if (parts.discs.size() <= 1) {
        m_discs.push_back(PlannedDisc{all, QString(), m_disc});
        return true;
    }
    const QString base = m_choices.volumeId ? m_choices.volumeId() : QString();
    const QList<tracks::PlanTrack> checked = DiscCheckTracks(m_plan);
    for (qsizetype number = 0; number < parts.discs.size(); ++number) {
        PlannedDisc disc;
        QList<tracks::PlanTrack> tracksOfDisc;
        for (const int index : parts.discs[number]) {
            disc.positions.append(index + 1);
            tracksOfDisc.append(checked[index]);
        }
        disc.volumeId = tracks::splitVolumeId(base, int(number + 1));
        disc.plan = tracks::planDisc(tracksOfDisc, m_disc.profile, disc.volumeId);
        if (disc.plan.fileSystemBytes < 0) {
            setStatus(
                QStringLiteral("Not burnt: the names of disc %1 cannot be made.").arg(number + 1),
                true);
            setPhase(Phase::Error, 0, m_status);
            return false;
        }
        m_discs.push_back(std::move(disc));
    }
    emit discsSplit(int(m_discs.size()));
    return true;
}

void BurnJob::settleDecoding() {
    const settings::DiscProfile& profile = m_disc.profile;
    const QString profileRules = QStringLiteral("rate %1 cbr %2 id3v1 %3 cover %4 %5")
                                     .arg(profile.sampleRate)
                                     .arg(int(profile.constantBitrate))
                                     .arg(int(profile.id3v1))
                                     .arg(profile.coverMaxBytes)
                                     .arg(profile.coverMaxPixels);
    const auto number = [](double value) {
        return QString::number(value, 'g', 17);
    };
    m_cache.emplace(m_plan.tempFolder, settings::ConversionCacheConfig::read().limitBytes());
    m_fromCache = 0;
    for (int position = 1; position <= plannedCount(); ++position) {
        PlannedTrack& track = planned(position);
        if (!track.decode) {
            continue;
        }
        // An MP3 made with another gain, or none, is not this track's MP3;
        // nor one made at another bit rate to fit the disc.
        QString rules = profileRules;
        if (track.fitKbps > 0) {
            rules += QStringLiteral(" fit %1").arg(track.fitKbps);
        }
        const std::optional<engines::LevelGain> level = LevelOf(position);
        if (level) {
            rules += QStringLiteral(" gain ") + number(level->gainDb) + QLatin1Char(' ') +
                     number(level->trackLufs) + QLatin1Char(' ') + number(level->trackPeak) +
                     QLatin1Char(' ') + number(level->albumLufs.value_or(0.0)) + QLatin1Char(' ') +
                     number(level->albumPeak.value_or(0.0));
        }
        SettleDecoding(track, rules);
        if (track.decodedFile.isEmpty()) {
            // Another list, or another run, may have made this very MP3.
            track.cacheKey = ConversionCache::keyOf(track.source, track.recipe);
            const QString cached = m_cache->find(track.cacheKey);
            if (!cached.isEmpty()) {
                track.decodedFile = cached;
                track.fromCache = true;
                ++m_fromCache;
                m_tracks.SetDecoded(track.id, RecordDecoded(track, cached));
            }
        }
        if (level && !track.decodedFile.isEmpty()) {
            emit trackLevelled(position, *level,
                               tracks::FileNamePart(track.decodedFile) + QStringLiteral(": ") +
                                   engines::describeLevel(*level, m_loudnessTarget));
        }
    }
    announceCache();
}

void BurnJob::announceCache() {
    int toDecode = 0;
    for (const PlannedTrack& track : m_plan.tracks) {
        toDecode += track.decode ? 1 : 0;
    }
    emit cacheCounted(m_fromCache, toDecode);
}

void BurnJob::addPlaylists() {
    dropPlaylists();
    const tracks::DiscPlan& disc = currentDisc().plan;
    if (disc.playlists.isEmpty()) {
        return;
    }
    const QString temp = settings::ProgramOptions.TempDir;
    m_playlistFolder = std::make_unique<QTemporaryDir>(
        QDir(temp.isEmpty() ? QDir::tempPath() : temp).filePath(QStringLiteral("playlist-XXXXXX")));
    if (!m_playlistFolder->isValid()) {
        m_playlistFolder = std::make_unique<QTemporaryDir>();
    }
    for (qsizetype index = 0; index < disc.playlists.size(); ++index) {
        const bool utf8 = disc.playlists[index].endsWith(QStringLiteral(".m3u8"));
        const QString path = m_playlistFolder->filePath(QStringLiteral("%1.%2").arg(index).arg(
            utf8 ? QStringLiteral("m3u8") : QStringLiteral("m3u")));
        QFile file(path);
        // A missing playlist fails the write on its own ("cannot be read").
        if (file.open(QIODevice::WriteOnly)) {
            file.write(disc.playlistBytes(utf8));
            file.close();
        }
        m_writer.AddFileAs(path, disc.discName(disc.trackCount() + index));
        m_playlistFiles.append(path);
    }
}

void BurnJob::dropPlaylists() {
    // The writer keeps its list for a next attempt, which writes its own.
    for (const QString& path : std::as_const(m_playlistFiles)) {
        m_writer.RemoveFile(path);
    }
    m_playlistFiles.clear();
    m_playlistFolder.reset();
}

void BurnJob::measureLoudness() {
    m_levels.clear();
    m_measuredRows.clear();
    std::vector<engines::ConversionSettings> conversions;
    for (int position = 1; position <= plannedCount(); ++position) {
        if (!planned(position).decode) {
            continue;
        }
        engines::ConversionSettings conversion;
        conversion.inputFile = planned(position).source;
        conversion.outputFormat = engines::TranscodeEngine::FormatMp3;
        conversions.push_back(conversion);
        m_measuredRows.push_back(position);
    }
    if (!m_survey) {
        m_survey = std::make_unique<engines::LoudnessSurvey>();
        connect(m_survey.get(), &engines::LoudnessSurvey::Progress, this,
                [this](int percent) { setCurrent(percent); });
        connect(m_survey.get(), &engines::LoudnessSurvey::Finished, this,
                &BurnJob::onLoudnessMeasured);
    }
    setPhase(Phase::Measuring);
    setStatusText(QStringLiteral("Measuring loudness..."));
    setCurrent(0);
    m_survey->Start(std::move(conversions), m_parallelJobs);
}

void BurnJob::onLoudnessMeasured() {
    if (m_survey->Stopped()) {
        m_ending = Ending::None;
        setStatus(QStringLiteral("Canceled"), true);
        setPhase(Phase::Cancelled, 0, m_status);
        setCurrent(0);
        setTotalValue(0);
        setState(BurnState::Idle);
        return;
    }
    // A track that could not be measured gets no gain here; its conversion
    // then reports what is wrong with it.
    const auto& entries = m_survey->Entries();
    std::vector<engines::LevelInput> inputs;
    for (std::size_t i = 0; i < m_measuredRows.size(); ++i) {
        const PlannedTrack& track = planned(m_measuredRows[i]);
        const bool measured =
            entries[i].outcome.outcome == engines::ConversionResult::Outcome::Done;
        inputs.push_back(engines::LevelInput{measured ? &entries[i].measurement : nullptr,
                                             track.tags.album,
                                             QFileInfo(track.source).absolutePath()});
    }
    const auto levels = engines::decideLevels(inputs, m_loudnessMode, m_loudnessTarget);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i]) {
            m_levels[m_measuredRows[i]] = *levels[i];
        }
    }
    setCurrent(0);
    settleDecoding();
    ConvertTracks();
}

void BurnJob::countLevelledTracks() {
    if (m_loudnessMode == engines::LoudnessMode::Off) {
        return;
    }
    // A levelled track's MP3 was made with its gain (the recipe says so),
    // whether this job or an earlier one wrote it.
    int levelled = 0;
    for (int position = 1; position <= plannedCount(); ++position) {
        if (planned(position).decode && m_levels.count(position) != 0) {
            ++levelled;
        }
    }
    emit loudnessCounted(levelled, plannedCount() - levelled);
}

void BurnJob::Cancel() {
    // No further track starts; each running one reports how it ended.
    if (anyConverting() && m_ending == Ending::None) {
        m_ending = Ending::Cancelled;
    }
    // The drive's answers about its disc keep the window live: a Cancel then
    // must stop the write that would follow them.
    if (m_state == BurnState::Preparing) {
        m_cancelAsked = true;
    }
    if (m_survey && m_survey->Running()) {
        m_survey->Stop();
    }
    // Every engine and the writer, every time: whichever runs reports.
    for (const Conversion& conversion : m_conversions) {
        conversion.engine->Stop();
    }
    m_writer.Cancel();
}

void BurnJob::ConvertTracks() {
    setState(BurnState::Decoding);
    if (m_ending != Ending::None) {
        return;
    }
    // Tracks are scanned only while a conversion is free, so that with one
    // at a time the scan goes on from where the last track started.
    while (m_currentRow <= plannedCount() && canStartAnother()) {
        const int row = m_currentRow;
        const PlannedTrack& track = planned(row);
        // While a track decodes the status line stays on it.
        if (!anyConverting()) {
            setPhase(Phase::Scanning, row);
            setStatusText(QStringLiteral("Scan files to decode:") + track.name);
            setTotalValue(row);
        }
        // A track whose earlier MP3 still matches goes on the disc with it.
        if (track.decode && track.decodedFile.isEmpty()) {
            // Tracks start in list order: a row waits for a free engine, and
            // for the end of a running conversion that writes the same file
            // (two rows of one file name), so that its own file name is
            // chosen once that file exists.
            if (outFileInUse(GetOutFile(row) + QStringLiteral(".mp3"))) {
                showDecoding();
                return;
            }
            ConvertToMP3(row);
        }
        ++m_currentRow;
    }
    if (anyConverting()) {
        showDecoding();
        return;
    }
    m_currentRow = plannedCount() + 1;
    setTotal(100, 200);
    setCurrent(0);
    setStatusText(QStringLiteral("Preparing to Burn..."));
    setState(BurnState::Preparing);
    BurnTracks();
}

QString BurnJob::GetOutFile(int position) const {
    if (position < 1 || position > plannedCount()) {
        return {};
    }
    return m_plan.tempFolder + planned(position).name;
}

QStringList BurnJob::filesOfOtherTracks(int position) const {
    QStringList files;
    for (int other = 1; other <= plannedCount(); ++other) {
        if (other != position) {
            const PlannedTrack& track = planned(other);
            files << track.source << track.earlier.file << track.decodedFile;
        }
    }
    return files;
}

void BurnJob::setTags(engines::TranscodeEngine& engine, int position) const {
    const engines::AudioTags& tags = planned(position).tags;
    engine.TagAlbum = tags.album;
    engine.TagArtist = tags.artist;
    engine.TagComment = tags.comment;
    engine.TagGenre = tags.genre;
    engine.TagYear = tags.year;
    engine.TagTitle = tags.title;
    engine.TagTrack = tags.track;
}

void BurnJob::ConvertToMP3(int row) {
    Conversion* const conversion = freeConversion();
    if (!conversion) {
        return;
    }
    engines::TranscodeEngine& engine = *conversion->engine;
    if (m_lastStarted && m_lastStarted != &engine) {
        engine.Mp3Vbr = m_lastStarted->Mp3Vbr;
        engine.Mp3MaxVbrBitrate = m_lastStarted->Mp3MaxVbrBitrate;
        engine.Mp3Quality = m_lastStarted->Mp3Quality;
        engine.Mp3Bitrate = m_lastStarted->Mp3Bitrate;
    }

    // Each track gets a decoded file of its own, even when tracks share a name.
    const QString outFile = m_decoded.reserve(row, GetOutFile(row), filesOfOtherTracks(row));
    engine.OutputFormat = engines::TranscodeEngine::FormatMp3;
    engine.OutputFile = outFile;
    engine.InputFile = planned(row).source;

    // A format text without a readable first line copies the source's tags;
    // settings the text does not give stay as the engine last had them.
    const tracks::FormatSettings format = tracks::ReadFormatText(planned(row).formatText);
    engine.CopySourceTags = format.copyTags.value_or(true);
    if (!engine.CopySourceTags) {
        setTags(engine, row);
    }
    engine.Mp3Vbr = format.vbr.value_or(engine.Mp3Vbr);
    engine.Mp3MaxVbrBitrate = format.maxVbrBitrate.value_or(engine.Mp3MaxVbrBitrate);
    engine.Mp3Quality = format.quality.value_or(engine.Mp3Quality);
    engine.Mp3Bitrate = format.bitrate.value_or(engine.Mp3Bitrate);
    // What the profile's players need, whatever the track's format says.
    engine.Mp3SampleRate = m_disc.profile.sampleRate;
    engine.Mp3Id3v1 = m_disc.profile.id3v1;
    engine.CoverMaxBytes = m_disc.profile.coverMaxBytes;
    engine.CoverMaxPixels = m_disc.profile.coverMaxPixels;
    if (m_disc.profile.constantBitrate) {
        engine.Mp3Vbr = false;
    }
    if (planned(row).fitKbps > 0) {
        engine.Mp3Vbr = false;
        engine.Mp3Bitrate = planned(row).fitKbps;
    }
    // The gain was worked out for the whole disc before the first track.
    engine.LevelLoudness = false;
    engine.LevelPreset = LevelOf(row);
    // A temp folder the user named but that is gone is made again rather
    // than failing every track.
    QDir().mkpath(QFileInfo(outFile).absolutePath());
    conversion->row = row;
    conversion->outFile = outFile;
    conversion->percent = 0;
    m_lastStarted = &engine;
    engine.Convert();
    showDecoding();
}

void BurnJob::showDecoding() {
    const Conversion* lowest = lowestConversion();
    if (!lowest) {
        return;
    }
    const int row = lowest->row;
    // The list shows the track being decoded where it is now, if it is
    // still listed.
    if (const int listed = m_tracks.RowOfId(planned(row).id);
        listed != 0 && m_tracks.SelectedRow() != listed) {
        m_tracks.SetSelectedRow(listed);
    }
    setPhase(Phase::Decoding, row);
    const QString text = QStringLiteral("Decoding - ") + planned(row).name;
    if (text != m_status) {
        setStatusText(text);
    }
    setCurrent(lowest->percent);
    if (m_totalValue != row) {
        setTotalValue(row);
    }
}

void BurnJob::onConvertProgress(std::size_t slot, int percent) {
    Conversion& conversion = m_conversions[slot];
    if (conversion.row == 0) {
        return;
    }
    conversion.percent = percent;
    if (m_ending == Ending::None && lowestConversion() == &conversion) {
        setCurrent(percent);
    }
}

void BurnJob::onConvertDone(std::size_t slot) {
    Conversion& conversion = m_conversions[slot];
    if (conversion.row == 0) {
        return;
    }
    const int row = conversion.row;
    const QString written = conversion.outFile;
    conversion.row = 0;
    conversion.outFile.clear();
    // A track that got to its end keeps its MP3, even when the job is
    // stopping: the next burn uses it while it still matches. The track
    // keeps its source and flag; the MP3 is recorded beside them, if the
    // track is still listed.
    PlannedTrack& track = planned(row);
    track.decodedFile = written;
    m_tracks.SetDecoded(track.id, RecordDecoded(track, written));
    if (m_cache && !track.cacheKey.isEmpty()) {
        QStringList keep;
        for (const PlannedTrack& other : m_plan.tracks) {
            keep << other.decodedFile;
        }
        m_cache->store(track.cacheKey, written, keep);
    }
    if (const auto level = conversion.engine->AppliedLevel()) {
        emit trackLevelled(row, *level,
                           tracks::FileNamePart(written) + QStringLiteral(": ") +
                               engines::describeLevel(*level, m_loudnessTarget));
    }
    if (m_ending != Ending::None) {
        endWhenAllStopped();
        return;
    }
    ConvertTracks();
}

void BurnJob::onConvertStopped(std::size_t slot) {
    Conversion& conversion = m_conversions[slot];
    if (conversion.row == 0) {
        return;
    }
    conversion.row = 0;
    conversion.outFile.clear();
    if (m_ending == Ending::None) {
        // Stopped by someone else than Cancel: the others stop too.
        m_ending = Ending::Cancelled;
        for (const Conversion& other : m_conversions) {
            if (other.row != 0) {
                other.engine->Stop();
            }
        }
    }
    endWhenAllStopped();
}

void BurnJob::onConvertError(std::size_t slot, int number, const QString& description) {
    Conversion& conversion = m_conversions[slot];
    if (conversion.row == 0) {
        return;
    }
    conversion.row = 0;
    conversion.outFile.clear();
    m_errorFlag = true;
    if (m_ending != Ending::Failed) {
        // The first error is the one shown; the tracks still decoding stop.
        m_ending = Ending::Failed;
        setStatus(errorText(number, description), true);
        for (const Conversion& other : m_conversions) {
            if (other.row != 0) {
                other.engine->Stop();
            }
        }
    }
    endWhenAllStopped();
}

void BurnJob::endWhenAllStopped() {
    if (anyConverting()) {
        return;
    }
    const Ending ending = m_ending;
    m_ending = Ending::None;
    if (ending == Ending::Cancelled) {
        setStatus(QStringLiteral("Canceled"), true);
        setPhase(Phase::Cancelled, 0, m_status);
        setCurrent(0);
        setTotalValue(0);
    } else {
        setPhase(Phase::Error, 0, m_status);
    }
    setState(BurnState::Idle);
}

void BurnJob::BurnTracks() {
    setState(BurnState::Preparing);
    setPhase(Phase::Checking);
    countLevelledTracks();
    m_totalBytes = 0;
    // The writer still lists what an earlier run gave it: MP3s since made
    // anew elsewhere, or names from another profile.
    for (const QString& file : std::as_const(m_discFiles)) {
        m_writer.RemoveFile(file);
    }
    m_discFiles.clear();
    const PlannedDisc& disc = currentDisc();
    m_writer.Format(tracks::discFormat(disc.plan.profile));
    for (qsizetype index = 0; index < disc.positions.size(); ++index) {
        const QString file = planned(disc.positions[index]).discFile();
        m_discFiles << file;
        m_writer.AddFileAs(file, disc.plan.discName(index));
        const QFileInfo info(file);
        if (info.exists()) {
            m_totalBytes += info.size();
        }
    }
    addPlaylists();
    startMediaCheck();
}

void BurnJob::startMediaCheck() {
    const QChar letter = driveLetter();
    auto media = std::make_shared<MediaCheck>();
    engines::DiscWriterEngine& writer = m_writer;
    m_media = media;
    m_mediaThread.reset(QThread::create([media, &writer, letter] {
        media->blankAndWritable = writer.IsMediaBlank(letter) && writer.IsMediaWritable(letter);
        if (media->blankAndWritable) {
            media->capacity = writer.GetCapacity(letter);
            media->used = media->capacity == -1 ? 0 : writer.GetUsedSpace(letter);
        }
    }));
    // Queued to this thread: the job goes on from its own event, never from
    // inside a wait.
    connect(m_mediaThread.get(), &QThread::finished, this, &BurnJob::onMediaChecked,
            Qt::QueuedConnection);
    m_mediaThread->start();
}

void BurnJob::stopMediaCheck() {
    if (m_mediaThread) {
        m_mediaThread->wait();
        m_mediaThread.reset();
    }
    m_media.reset();
}

void BurnJob::onMediaChecked() {
    if (!m_mediaThread || !m_media) {
        return;
    }
    const MediaCheck media = *m_media;
    stopMediaCheck();
    if (stopIfCancelled()) {
        return;
    }
    const QChar letter = driveLetter();
    if (!media.blankAndWritable) {
        if (!m_questions.InsertBlankDisc(letter)) {
            setStatus(QStringLiteral("Insert a blank CD to drive ") + letter + QLatin1Char(':'),
                      true);
            setPhase(Phase::Cancelled, 0, m_status);
            setTotalValue(0);
            setState(BurnState::Idle);
            return;
        }
        // Cancel during the question counts as well.
        if (stopIfCancelled()) {
            return;
        }
        startMediaCheck();
        return;
    }

    // 64-bit throughout: a DVD holds more bytes than 32 bits can count.
    if (media.capacity == -1) {
        m_questions.DriveNotReady();
        setPhase(Phase::Error);
        abortWrite();
        return;
    }
    const qint64 freeSpace = media.capacity - media.used;
    if (m_totalBytes + kCapacityMargin > freeSpace && !m_questions.ContinueOversize()) {
        setStatus(QStringLiteral("Remove some tracks then try again..."), true);
        setPhase(Phase::Cancelled, 0, m_status);
        abortWrite();
        return;
    }

    m_writer.BurnFlag(false);
    m_writer.VolumeID(!currentDisc().volumeId.isEmpty() ? currentDisc().volumeId
                      : m_choices.volumeId              ? m_choices.volumeId()
                                                        : QString());
    m_writer.SystemID(QStringLiteral("CDFS"));
    m_writer.PublisherID(platform::kProductName);
    m_writer.ApplicationID(platform::kProductName);
    m_verified = m_choices.verify && m_choices.verify();
    m_writer.Verify(m_verified);
    m_writing = true;
    setState(BurnState::Writing);
    m_writer.Burn(letter, m_choices.speed ? m_choices.speed() : engines::kMaximumWriteSpeed);
}

bool BurnJob::stopIfCancelled() {
    if (!m_cancelAsked) {
        return false;
    }
    m_cancelAsked = false;
    setStatus(QStringLiteral("Canceled"), true);
    setPhase(Phase::Cancelled, 0, m_status);
    abortWrite();
    return true;
}

void BurnJob::abortWrite() {
    for (const QString& file : std::as_const(m_discFiles)) {
        m_writer.RemoveFile(file);
    }
    m_discFiles.clear();
    setCurrent(0);
    setTotalValue(0);
    setState(BurnState::Idle);
}

void BurnJob::onBurnStarted() {
    if (m_writing) {
        setPhase(Phase::Writing);
        setStatus(QStringLiteral("Burning"), false);
    }
}

void BurnJob::onBurnProgress(int percent) {
    if (m_writing) {
        setCurrent(percent);
        setTotalValue(100 + percent);
    }
}

void BurnJob::onDiscClosing() {
    if (m_writing) {
        setPhase(Phase::Closing);
        setStatus(QStringLiteral("Closing session"), false);
    }
}

void BurnJob::onVerifyProgress(int percent) {
    if (!m_writing) {
        return;
    }
    setPhase(Phase::Verifying);
    const QString verifying = QStringLiteral("Verifying...");
    if (m_status != verifying) {
        setStatus(verifying, false);
    }
    setCurrent(percent);
}

QString BurnJob::VerifiedText() {
    return QStringLiteral("Finished, verified: the disc matches the tracks");
}

bool BurnJob::writeNextDisc() {
    const int written = writesDone() + 1;
    const int writes = writesInAll();
    if (written >= writes) {
        return false;
    }
    // This disc's files leave the writer's list; the next write adds its own.
    for (const QString& file : std::as_const(m_discFiles)) {
        m_writer.RemoveFile(file);
    }
    m_discFiles.clear();
    dropPlaylists();
    if (m_copy < m_copies) {
        ++m_copy;
    } else {
        ++m_discIndex;
        m_copy = 1;
    }
    emit discWritten(written, writes);
    setStatus(QStringLiteral("Written %1 of %2 discs").arg(written).arg(writes), false);
    const QString volume = !currentDisc().volumeId.isEmpty() ? currentDisc().volumeId
                           : m_choices.volumeId              ? m_choices.volumeId()
                                                             : QString();
    if (!m_questions.NextBlankDisc(volume, written + 1, writes)) {
        setStatus(QStringLiteral("Canceled"), true);
        setPhase(Phase::Cancelled, 0, m_status);
        setCurrent(0);
        setTotalValue(0);
        setState(BurnState::Idle);
        return true;
    }
    setCurrent(0);
    setTotal(100, 200);
    setStatusText(QStringLiteral("Preparing to Burn..."));
    BurnTracks();
    return true;
}

void BurnJob::onBurnDone() {
    if (!m_writing) {
        return;
    }
    m_writing = false;
    // The next disc of a split, or the next copy, before the job is done.
    if (writeNextDisc()) {
        return;
    }
    // A verification that found a difference ends in an error instead: a
    // done after one says the disc was read back and matches.
    setStatus(m_verified ? VerifiedText() : QStringLiteral("Finished"), false);
    setPhase(Phase::Done);
    setState(BurnState::Done);
    emit finished();
}

void BurnJob::onBurnError(int number, const QString& description) {
    if (!m_writing) {
        return;
    }
    // The write has ended: a "done" the writer sends after its error must
    // not report the failed disc as finished.
    m_writing = false;
    m_errorFlag = true;
    if (number == engines::DiscWriterError::kCancelled) {
        setStatusText(QStringLiteral("Ready."));
    } else if (number == engines::DiscWriterError::kNoBlankDisc) {
        setStatusText(QStringLiteral("Insert an empty media to drive ") +
                      (m_choices.driveEntry ? m_choices.driveEntry() : QString()));
    } else {
        setStatusText(errorText(number, description));
    }
    setPhase(number == engines::DiscWriterError::kCancelled ? Phase::Cancelled : Phase::Error, 0,
             m_status);
    setState(BurnState::Idle);
    emit writerFailed(number, description);
}

} // namespace vantrel::burn
