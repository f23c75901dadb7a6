#pragma once

#include <QString>
#include <QStringList>

namespace vantrel::platform {

// Splits a command line the user typed into program and arguments the way a
// POSIX shell splits words, without running a shell: blanks separate words;
// 'single quotes' keep everything literally; "double quotes" keep blanks and
// take a backslash only before $ ` " \ and a line end; a backslash outside
// quotes keeps the next character. Nothing is expanded ($HOME, ~, *, ;, |
// are plain characters). A quote left open runs to the end of the line.
QStringList SplitCommandLine(const QString& line);

} // namespace vantrel::platform
