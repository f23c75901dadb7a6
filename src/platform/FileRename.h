#pragma once

#include <QString>

namespace vantrel::platform {

// Renames a file without ever replacing another: when `to` exists the rename
// fails and both files stay as they were. A target whose last part is
// empty, "." or ".." is refused. On failure *error gets the system's
// description of the cause ("File exists").
bool RenameFileExclusive(const QString& from, const QString& to, QString* error = nullptr);

} // namespace vantrel::platform
