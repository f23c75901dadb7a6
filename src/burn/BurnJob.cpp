/*
 * Runs a burn as a chain of engine events. Start resets the job and calls ConvertTracks, which
 * scans rows from m_currentRow for an Info cell of "1" and hands the first one it finds to
 * ConvertToMP3. The transcoder's ConvertDone then points that row at the MP3 and re-enters
 * ConvertTracks at the next row. When no marked row is left, BurnTracks queues every row's file on
 * the writer, checks the disc and starts the write, whose events drive the status and progress
 * signals until BurnDone or BurnError. The m_converting and m_writing flags gate each handler, so
 * engine events this job did not start are ignored.
 */
#include "burn/BurnJob.h"

#include "burn/BurnQuestions.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "platform/Identity.h"
#include "settings/ProgramOptions.h"
#include "tracks/DefaultFormat.h"
#include "tracks/Functions.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace vantrel::burn {

using tracks::TrackColumn;

namespace {

// Formats an engine failure as "Error: <description>(<number>)", with no space before the
// parenthesis; both the converter and writer error handlers use it.
QString errorText(int number, const QString& description) {
    return QStringLiteral("Error: ") + description + QLatin1Char('(') + QString::number(number) +
           QLatin1Char(')');
}

} // namespace

BurnJob::BurnJob(tracks::TracksModel& tracks, engines::TranscodeEngine& transcoder,
                 engines::DiscWriterEngine& writer, BurnQuestions& questions, BurnChoices choices,
                 QObject* parent)
    : QObject(parent), m_tracks(tracks), m_transcoder(transcoder), m_writer(writer),
      m_questions(questions), m_choices(std::move(choices)) {
    using engines::DiscWriterEngine;
    using engines::TranscodeEngine;
    // Each engine signal is connected once for the job's lifetime; every handler checks
    // m_converting or m_writing before acting.
    connect(&m_transcoder, &TranscodeEngine::Progress, this, &BurnJob::onConvertProgress);
    connect(&m_transcoder, &TranscodeEngine::ConvertDone, this, &BurnJob::onConvertDone);
    connect(&m_transcoder, &TranscodeEngine::ConvertStopped, this, &BurnJob::onConvertStopped);
    connect(&m_transcoder, &TranscodeEngine::ConvertError, this, &BurnJob::onConvertError);
    connect(&m_writer, &DiscWriterEngine::BurnStarted, this, &BurnJob::onBurnStarted);
    connect(&m_writer, &DiscWriterEngine::BurnProgress, this, &BurnJob::onBurnProgress);
    connect(&m_writer, &DiscWriterEngine::DiscClosing, this, &BurnJob::onDiscClosing);
    connect(&m_writer, &DiscWriterEngine::BurnDone, this, &BurnJob::onBurnDone);
    connect(&m_writer, &DiscWriterEngine::BurnError, this, &BurnJob::onBurnError);
}

// Stores and emits together, so StatusText() and StatusBold() always match the last signal sent.
void BurnJob::setStatus(const QString& text, bool bold) {
    m_status = text;
    m_statusBold = bold;
    emit statusChanged(m_status, m_statusBold);
}

// Changes only the text and keeps whatever boldness was last set.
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

// Emits only on a real change, so the repeated setState(Decoding) from each ConvertTracks pass
// does not signal again.
void BurnJob::setState(BurnState state) {
    if (m_state != state) {
        m_state = state;
        emit stateChanged(m_state);
    }
}

// The entry is read at the moment of asking, so a drive chosen while tracks decode is the one
// used; the result is a null QChar when there is no function or the entry is empty.
QChar BurnJob::driveLetter() const {
    const QString entry = m_choices.driveEntry ? m_choices.driveEntry() : QString();
    return entry.isEmpty() ? QChar() : entry.front();
}

void BurnJob::Start() {
    // Ignored during Decoding, Preparing or Writing; Idle and Done both allow a new run.
    if (Running()) {
        return;
    }
    if (m_choices.driveEntry) {
        // The writer is told the drive now, while BurnTracks later reads the entry again for the
        // letter it checks and burns.
        m_writer.SelectDrive(m_choices.driveEntry());
    }
    m_errorFlag = false;
    // Keeps the old text but clears boldness left by a previous error or cancel.
    setStatus(m_status, false);
    // Rows are 1-based; scanning restarts at row 1, and rows whose Info an earlier decode set to
    // "0" are skipped.
    m_currentRow = 1;
    m_converting = false;
    m_writing = false;
    // Two units per row: during decoding the value is the row number, so with 5 rows the maximum
    // is 10 and the bar reaches at most half before BurnTracks resets it to 100 of 200.
    setTotal(m_totalValue, 2 * m_tracks.Rows());
    setState(BurnState::Decoding);
    ConvertTracks();
}

void BurnJob::Cancel() {
    // Both, every time: whichever runs reports how it ended.
    m_transcoder.Stop();
    m_writer.Cancel();
}

void BurnJob::ConvertTracks() {
    setState(BurnState::Decoding);
    // Scans from m_currentRow rather than row 1, so each re-entry from onConvertDone continues
    // after the row just decoded.
    for (int row = m_currentRow; row <= m_tracks.Rows(); ++row) {
        setStatusText(QStringLiteral("Scan files to decode:") +
                      m_tracks.CellText(row, TrackColumn::FileName));
        setTotalValue(row);
        // Only an Info cell of exactly "1" marks a row; the first one found starts a conversion,
        // and the scan resumes when that conversion reports done.
        if (m_tracks.CellText(row, TrackColumn::Info) == QLatin1String("1")) {
            m_currentRow = row;
            ConvertToMP3(row);
            return;
        }
    }
    // Past the last row nothing is left to decode, so the bar moves to the write scale, where
    // onBurnProgress adds the write percent to 100.
    m_currentRow = m_tracks.Rows() + 1;
    setTotal(100, 200);
    setCurrent(0);
    setStatusText(QStringLiteral("Preparing to Burn..."));
    setState(BurnState::Preparing);
    BurnTracks();
}

QString BurnJob::GetOutFile(int row) const {
    QString folder = settings::ProgramOptions.TempDir;
    // A separator is added only when the folder is non-empty and lacks one; an empty TempDir
    // yields the bare FileName.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + m_tracks.CellText(row, TrackColumn::FileName);
}

// Copies the row's tag columns into the engine; ConvertToMP3 calls it only when the format text
// turns source tag copying off.
void BurnJob::SetTags(int row) {
    m_transcoder.TagAlbum = m_tracks.CellText(row, TrackColumn::COL_TAG_ALBUM);
    m_transcoder.TagArtist = m_tracks.CellText(row, TrackColumn::COL_TAG_ARTIST);
    m_transcoder.TagComment = m_tracks.CellText(row, TrackColumn::COL_TAG_COMMENT);
    m_transcoder.TagGenre = m_tracks.CellText(row, TrackColumn::COL_TAG_GEN);
    m_transcoder.TagYear = m_tracks.CellText(row, TrackColumn::COL_TAG_YEAR);
    m_transcoder.TagTitle = m_tracks.CellText(row, TrackColumn::COL_TAG_TITLE);
    m_transcoder.TagTrack = m_tracks.CellText(row, TrackColumn::COL_TAG_TRACK);
}

void BurnJob::ConvertToMP3(int row) {
    m_currentRow = row;
    m_tracks.SetSelectedRow(row);
    setStatusText(QStringLiteral("Decoding - ") + m_tracks.CellText(row, TrackColumn::FileName));

    // With TempDir "/tmp" and FileName "song" this is "/tmp/song.mp3"; onConvertDone rebuilds the
    // same path from the same cells.
    const QString outFile = GetOutFile(row) + QStringLiteral(".mp3");
    m_transcoder.OutputFormat = engines::TranscodeEngine::FormatMp3;
    m_transcoder.OutputFile = outFile;
    m_transcoder.InputFile = m_tracks.CellText(row, TrackColumn::Location);

    // A format text without a readable first line copies the source's tags;
    // settings the text does not give stay as the engine last had them.
    const tracks::FormatSettings format =
        tracks::ReadFormatText(m_tracks.CellText(row, TrackColumn::COL_FORMAT));
    m_transcoder.CopySourceTags = format.copyTags.value_or(true);
    if (!m_transcoder.CopySourceTags) {
        SetTags(row);
    }
    m_transcoder.Mp3Vbr = format.vbr.value_or(m_transcoder.Mp3Vbr);
    m_transcoder.Mp3MaxVbrBitrate = format.maxVbrBitrate.value_or(m_transcoder.Mp3MaxVbrBitrate);
    m_transcoder.Mp3Quality = format.quality.value_or(m_transcoder.Mp3Quality);
    m_transcoder.Mp3Bitrate = format.bitrate.value_or(m_transcoder.Mp3Bitrate);
    // A temp folder the user named but that is gone is made again rather
    // than failing every track.
    QDir().mkpath(QFileInfo(outFile).absolutePath());
    // Set before Convert so that any event the engine raises during the call gets past the
    // handlers' guard.
    m_converting = true;
    m_transcoder.Convert();
}

void BurnJob::onConvertProgress(int percent) {
    if (m_converting) {
        setCurrent(percent);
    }
}

void BurnJob::onConvertDone() {
    if (!m_converting) {
        return;
    }
    // Cleared first, so a second ConvertDone for the same conversion is ignored.
    m_converting = false;
    const int row = m_currentRow;
    const QString location = GetOutFile(row) + QStringLiteral(".mp3");
    // The row now points at the MP3 and its Info becomes "0", so later scans and later Starts skip
    // it; Size is updated only when the file exists.
    m_tracks.SetDecodeMark(row, 0);
    m_tracks.SetCell(row, TrackColumn::Location, location);
    m_tracks.SetCell(row, TrackColumn::Info, QStringLiteral("0"));
    const QFileInfo output(location);
    if (output.exists()) {
        m_tracks.SetCell(row, TrackColumn::Size, tracks::SizeText(output.size()));
    }
    m_transcoder.LoadFileInfo(location);
    // Duration is treated as milliseconds and rounded to the nearest second: 183600 gives 184.
    const auto seconds =
        static_cast<qint64>(std::nearbyint(static_cast<double>(m_transcoder.Duration()) / 1000.0));
    m_tracks.SetCell(row, TrackColumn::TimeLength, tracks::TimeText(seconds));
    m_tracks.SetCell(row, TrackColumn::FileName, tracks::FileNamePart(location));
    // Moves past this row before re-entering the scan, which may start the next conversion or the
    // write.
    m_currentRow = row + 1;
    ConvertTracks();
}

// A stop leaves the row's Info at "1", so the next Start decodes it again.
void BurnJob::onConvertStopped() {
    if (!m_converting) {
        return;
    }
    m_converting = false;
    setStatus(QStringLiteral("Canceled"), true);
    setCurrent(0);
    setTotalValue(0);
    setState(BurnState::Idle);
}

// Ends in Idle without advancing m_currentRow; the row stays marked and the total bar keeps its
// value.
void BurnJob::onConvertError(int number, const QString& description) {
    if (!m_converting) {
        return;
    }
    m_converting = false;
    m_errorFlag = true;
    setStatus(errorText(number, description), true);
    setState(BurnState::Idle);
}

void BurnJob::BurnTracks() {
    setState(BurnState::Preparing);
    // Recomputed on every write; a missing file is still queued on the writer but adds no bytes.
    m_totalBytes = 0;
    for (int row = 1; row <= m_tracks.Rows(); ++row) {
        const QString location = m_tracks.CellText(row, TrackColumn::Location);
        // Every row's file is queued in list order, whether it was decoded or not.
        m_writer.AddFile(location);
        const QFileInfo file(location);
        if (file.exists()) {
            m_totalBytes += file.size();
        }
    }

    const QChar letter = driveLetter();
    // Asks again until the disc is both blank and writable; declining ends in Idle with a bold
    // prompt on the status line.
    while (!(m_writer.IsMediaBlank(letter) && m_writer.IsMediaWritable(letter))) {
        if (!m_questions.InsertBlankDisc(letter)) {
            setStatus(QStringLiteral("Insert a blank CD to drive ") + letter + QLatin1Char(':'),
                      true);
            setTotalValue(0);
            setState(BurnState::Idle);
            return;
        }
    }

    // 64-bit throughout: a DVD holds more bytes than 32 bits can count.
    const qint64 capacity = m_writer.GetCapacity(letter);
    // A capacity of -1 means the drive gave no usable answer; abortWrite removes the queued files.
    if (capacity == -1) {
        m_questions.DriveNotReady();
        abortWrite();
        return;
    }
    const qint64 freeSpace = capacity - m_writer.GetUsedSpace(letter);
    // The margin comes on top of the tracks: with 700000000 bytes free, tracks above 660000000
    // bytes count as oversize, and the user may still choose to go on.
    if (m_totalBytes + kCapacityMargin > freeSpace && !m_questions.ContinueOversize()) {
        setStatus(QStringLiteral("Remove some tracks then try again..."), true);
        abortWrite();
        return;
    }

    m_writer.BurnFlag(false);
    m_writer.VolumeID(m_choices.volumeId ? m_choices.volumeId() : QString());
    m_writer.SystemID(QStringLiteral("CDFS"));
    m_writer.PublisherID(platform::kProductName);
    m_writer.ApplicationID(platform::kProductName);
    m_writing = true;
    setState(BurnState::Writing);
    // Without a speed function the engine's maximum speed is used; the write then reports through
    // onBurnStarted and the handlers after it.
    m_writer.Burn(letter, m_choices.speed ? m_choices.speed() : engines::kMaximumWriteSpeed);
}

// Removes files by each row's Location, matching the AddFile calls that BurnTracks made in the
// same order.
void BurnJob::abortWrite() {
    for (int row = 1; row <= m_tracks.Rows(); ++row) {
        m_writer.RemoveFile(m_tracks.CellText(row, TrackColumn::Location));
    }
    setCurrent(0);
    setTotalValue(0);
    setState(BurnState::Idle);
}

void BurnJob::onBurnStarted() {
    if (m_writing) {
        setStatus(QStringLiteral("Burning"), false);
    }
}

// Maps the write's 0 to 100 onto the second half of the 200-unit total bar.
void BurnJob::onBurnProgress(int percent) {
    if (m_writing) {
        setCurrent(percent);
        setTotalValue(100 + percent);
    }
}

void BurnJob::onDiscClosing() {
    if (m_writing) {
        setStatus(QStringLiteral("Closing session"), false);
    }
}

// Only this path reaches Done and emits finished.
void BurnJob::onBurnDone() {
    if (!m_writing) {
        return;
    }
    m_writing = false;
    setStatus(QStringLiteral("Finished"), false);
    setState(BurnState::Done);
    emit finished();
}

void BurnJob::onBurnError(int number, const QString& description) {
    if (!m_writing) {
        return;
    }
    // Every writer error sets the flag, including a cancel, which shows "Ready."
    m_errorFlag = true;
    if (number == engines::DiscWriterError::kCancelled) {
        setStatusText(QStringLiteral("Ready."));
    } else if (number == engines::DiscWriterError::kNoBlankDisc) {
        // The drive entry is read afresh for the message.
        setStatusText(QStringLiteral("Insert an empty media to drive ") +
                      (m_choices.driveEntry ? m_choices.driveEntry() : QString()));
    } else {
        setStatusText(errorText(number, description));
    }
    setState(BurnState::Idle);
    // Emitted after the state becomes Idle, for every writer error including a cancel.
    emit writerFailed(number, description);
}

} // namespace vantrel::burn
