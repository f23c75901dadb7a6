#pragma once

#include <QString>

namespace vantrel::cli {

// Why a file named on the command line cannot be read, in words ("The file
// "x.wav" does not exist.", ""x" is a folder, not an audio file.", ""fifo" is
// not a regular file (a pipe, device or socket)."); empty for a regular file.
// Asked before anything opens the file, so a pipe never blocks a command.
QString inputFileProblem(const QString& path);

} // namespace vantrel::cli
