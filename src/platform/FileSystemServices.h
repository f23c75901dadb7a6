#pragma once

#include <QString>

// Small file-system routines shared by the file browser and the main
// window's start and exit. They sit in the platform layer rather than with the
// browser because start-up (below the browser) empties the temp folder too.
namespace vantrel::platform {

// Size text of the browser's "Size" column: powers of 1024, switching to the
// next unit above 999 units ("1000 bytes" reads 0.98 KB).
QString FormatFileSize(double bytes);
// A value already scaled to its unit: whole (halves to even) from 100 on,
// one decimal from 10, two below. Uses the user's decimal separator.
QString FormatSizeNumber(double value);
// True for a plain file that is not hidden; false for folders and errors.
bool FileExists(const QString& path);
// Deletes every file below `folder`, read-only and hidden ones included,
// and keeps the folders, also those the owner made read-only (their mode is
// opened for the deletion and then given back). A file that cannot go keeps
// its mode. Symbolic links are removed as links and never
// followed, so a link cannot reach files outside the folder. Each file is
// tried on its own; what cannot go is skipped.
void DeleteFolderFiles(const QString& folder);

} // namespace vantrel::platform
