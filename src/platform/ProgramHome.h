#pragma once

#include <QString>

namespace vantrel::platform {

// The program's own folder: every fixed file the program keeps (translation,
// end-of-job sound, auto-saved list, notes, favourites, history, temp files)
// lives below it. $VANTREL_HOME wins; otherwise the per-user data folder.
// The folder is created on first use.
QString programHome();

// programHome() joined with a relative path such as "trans/eng.txt".
QString programFile(const QString& relativePath);

// A read-only resource: the copy in the program home when the user put one
// there, else the installed copy (the share folder beside the executable's
// folder, then the configured one), else, only for an executable running
// from the build tree, the source tree's copy or the one generated into the
// build tree's resources folder. Returns the program-home path when none
// exists.
QString resourceFile(const QString& relativePath);

} // namespace vantrel::platform
