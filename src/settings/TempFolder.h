#pragma once

#include "platform/FileLock.h"

#include <QString>

namespace vantrel::settings {

// The temp folder holds the decoded files of a burn and may be emptied at
// start and at exit. Only a folder the program has made its own is ever
// emptied: its default temp folder, or a folder that was empty when it was
// chosen and so carries the program's mark file. Any other folder (a music
// folder, a home) is still used for decoded files but never emptied.

// The small file that marks a chosen folder as the program's own.
inline constexpr const char* kTempFolderMark = ".vantrel-temp-folder";
// How the folder of one burn job's decoded files inside the temp folder
// begins; emptying the temp folder removes these folders too.
inline constexpr const char* kJobFolderPrefix = "vantrel-job-";

// The default temp folder (<program home>/temp/).
QString defaultTempFolder();
// True for the default temp folder and for a folder with the mark.
bool isOwnTempFolder(const QString& folder);

// To be called when the user's choice of `folder` as the temp folder is
// kept: an empty (or missing, then made) folder gets the mark and becomes
// the program's own; the answer is then empty. For a folder that already
// holds files (or cannot take the mark) the answer is the sentence to tell
// the user, once, that it will never be emptied.
QString chooseTempFolder(const QString& folder);
// The same sentence for a folder only picked so far, writing nothing: a
// choice that is then cancelled must leave no mark behind, or a folder the
// user fills later would be taken for the program's own.
QString tempFolderChoiceNotice(const QString& folder);
// For a folder in use that is not the program's own, the sentence that says
// it is never emptied (the terminal's burn prints it); empty otherwise.
QString tempFolderNotice(const QString& folder);

// Empties `folder` when it is the program's own (its mark stays); leaves any
// other folder untouched and returns false for it. While a burn job of any
// process (this program or the terminal's) uses the temp folder, nothing is
// emptied either: its decoded files are still to be written.
bool eraseTempFolder(const QString& folder);

// Held by a burn job from its start to its end, so that the program starting
// or ending meanwhile does not empty the temp folder under it.
class TempFolderInUse {
public:
    TempFolderInUse();

private:
    platform::FileLock m_lock;
};

} // namespace vantrel::settings
