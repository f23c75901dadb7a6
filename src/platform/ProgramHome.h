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
// there, else the installed copy, else the source tree's (for running from
// the build folder; files generated at build time come from the build tree's
// resources folder). Returns the program-home path when none exists.
QString resourceFile(const QString& relativePath);

} // namespace vantrel::platform
