#pragma once

#include "tracks/TracksModel.h"

#include <QString>
#include <QStringList>

namespace vantrel::engines {
class TranscodeEngine;
}

namespace vantrel::tracks {

// The test applied to dropped files and the browser's files: at least five
// characters, ending in .wav, .mp3, .wma, .ogg or .ape in any letter case.
bool IsSupportedAudioFile(const QString& path);
// True for an ".mp3" path (any letter case) while the options copy tags by
// default.
bool GetTagsFromSource(const QString& path);

// What adding asks, and tells, whoever adds: the adding window asks its user
// and shows each file; the terminal answers on its own and prints why a file
// was left out.
class AddingQuestions {
public:
    enum class SameName {
        Replace,  // the new file's track takes the old one's place in the list
        Skip,     // this file is left out
        KeepBoth, // both stay (the terminal: two files of one name were asked for)
        Stop,     // no further file is added; rows added so far stay
    };

    virtual ~AddingQuestions() = default;
    // A track of the same file name is in the list already.
    virtual SameName AskSameName(const QString& name) = 0;
    // Asked before each file: true leaves this and every further file out.
    virtual bool Cancelled() = 0;
    // File `number` (from 1) of the run is looked at next.
    virtual void Looking(int /*number*/, const QString& /*path*/) {}
    // The file passed every rule and becomes a track now.
    virtual void Adding(const QString& /*path*/) {}
    // The file cannot be a track; `why` says so in a few words ("an empty file").
    virtual void LeftOut(const QString& /*path*/, const QString& /*why*/) {}
    // File `number` is handled, added or not.
    virtual void Handled(int /*number*/) {}
};

// Every track enters the list here, from the adding window and from the
// terminal alike, so both follow one set of rules: folders, missing files,
// files that are no plain file, empty files, unreadable files and files
// whose audio gives no play time are left out; a track's path is made
// absolute; a file of a name already listed is added as `questions` answer.
// The old track of a replaced name goes only once the new file has been
// read. Each new row gets its play time and tags from `engine`, the decode
// flag and mark, the default MP3 format and the copy-tags flag. Returns the
// number of rows added.
int AddTracks(const QStringList& paths, TracksModel& tracks, engines::TranscodeEngine& engine,
              AddingQuestions& questions);

} // namespace vantrel::tracks
