#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The browser's own small text files (path history, favourites): one entry a
// line, CR-LF ended, UTF-8; read through platform::ReadTextFileLines.
namespace vantrel::browser {

// The lines of the file, creating it empty first when it is missing; empty
// when the file cannot be created or read.
std::optional<QStringList> ReadTextLines(const QString& path);

// Replaces the whole file with these lines through the safe replace, so a
// crash or a full disk leaves the old content or the new one.
bool WriteTextLines(const QString& path, const QStringList& lines);

} // namespace vantrel::browser
