/*
 * Runs each given path through one fixed order of checks and adds a row for each path that passes.
 * AddTracks numbers the paths from 1 and reports each to the AddingQuestions object; AddOne checks
 * cancellation, the file itself and a same-name clash, then loads the engine's file info and needs
 * a play time before any old row goes and AppendNewTrack adds the new one.
 */
#include "tracks/TrackAdding.h"

#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/Functions.h"
#include "tracks/NewTrack.h"
#include "tracks/TracksListFile.h"

#include <QFile>
#include <QFileInfo>

namespace vantrel::tracks {

namespace {

// Compares the last suffix.size() characters lowered, so the suffix must be given in lower case.
bool endsWithLower(const QString& text, QLatin1String suffix) {
    return text.right(suffix.size()).toLower() == suffix;
}

// Why a path cannot be a track before its audio is looked at; empty when it can.
QString whyNotAFile(const QFileInfo& file) {
    // Checked before existence, so a folder is reported as a folder.
    if (file.isDir()) {
        return QStringLiteral("a folder");
    }
    if (!file.exists()) {
        return QStringLiteral("no such file");
    }
    if (!file.isFile()) {
        return QStringLiteral("not a plain file");
    }
    if (file.size() < 1) {
        return QStringLiteral("an empty file");
    }
    if (!FitsOnListLine(file.absoluteFilePath())) {
        return QStringLiteral("a line break in its name (a tracks list could not hold it)");
    }
    // Opening proves the file can be read; QFile closes it when reader goes out of scope.
    QFile reader(file.filePath());
    if (!reader.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot be read: ") + reader.errorString();
    }
    return {};
}

enum class AddOutcome { Added, NotAdded, Stop };

// One given path, by the rules every adding follows.
AddOutcome AddOne(const QString& given, TracksModel& tracks, engines::TranscodeEngine& engine,
                  AddingQuestions& questions) {
    // Cancelling yields NotAdded, not Stop: the caller keeps looping, and every further path is
    // still passed to Looking and Handled.
    if (questions.Cancelled()) {
        return AddOutcome::NotAdded;
    }
    const QFileInfo file(given);
    if (const QString why = whyNotAFile(file); !why.isEmpty()) {
        questions.LeftOut(given, why);
        return AddOutcome::NotAdded;
    }
    // A track outlives the working folder it was named from.
    const QString path = file.absoluteFilePath();
    const QString name = FileNamePart(path);
    // The clashing row's number, or 0 when no row has this name.
    int existing = tracks.CheckIfNameExist(name);
    if (existing != 0) {
        switch (questions.AskSameName(name)) {
        case AddingQuestions::SameName::Replace:
            break;
        case AddingQuestions::SameName::KeepBoth:
            existing = 0;
            break;
        case AddingQuestions::SameName::Skip:
            return AddOutcome::NotAdded;
        case AddingQuestions::SameName::Stop:
            return AddOutcome::Stop;
        }
    }
    engine.LoadFileInfo(path);
    const qint64 seconds = PlayTimeSeconds(engine.Duration());
    // Milliseconds decide: a sound effect of 0.4 s rounds to no whole
    // second but is audio all the same.
    if (engine.Duration() <= 0) {
        // An unreadable replacement must not cost the track it
        // was meant to replace.
        questions.LeftOut(given, QStringLiteral("no play time (no audio that can be read)"));
        return AddOutcome::NotAdded;
    }
    // Still non-zero only when the answer was Replace.
    if (existing != 0) {
        tracks.RemoveRow(existing);
    }
    questions.Adding(path);
    AppendNewTrack(tracks, path, file.size(), seconds, engine);
    return AddOutcome::Added;
}

} // namespace

bool IsSupportedAudioFile(const QString& path) {
    // Fewer than five characters leaves no name before a four-character extension, so ".mp3" alone
    // fails.
    if (path.size() < 5) {
        return false;
    }
    const QString last4 = path.right(4).toLower();
    return last4 == QLatin1String(".wav") || last4 == QLatin1String(".mp3") ||
           last4 == QLatin1String(".wma") || last4 == QLatin1String(".ogg") ||
           last4 == QLatin1String(".ape");
}

bool GetTagsFromSource(const QString& path) {
    return path.size() >= 5 && endsWithLower(path, QLatin1String(".mp3")) &&
           settings::ProgramOptions.DefaultMp3CopyTags;
}

int AddTracks(const QStringList& paths, TracksModel& tracks, engines::TranscodeEngine& engine,
              AddingQuestions& questions) {
    int added = 0;
    int number = 0;
    for (const QString& given : paths) {
        ++number;
        questions.Looking(number, given);
        const AddOutcome outcome = AddOne(given, tracks, engine, questions);
        // Stop ends the run before Handled is called for that path; rows added so far stay.
        if (outcome == AddOutcome::Stop) {
            break;
        }
        if (outcome == AddOutcome::Added) {
            ++added;
        }
        questions.Handled(number);
    }
    // Only Added outcomes are counted; left-out and skipped paths are not.
    return added;
}

} // namespace vantrel::tracks
