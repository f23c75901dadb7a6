#pragma once

#include <QString>

namespace vantrel::burn {

// Starts the user's notification command line (program and arguments, quoted
// like a shell would) with the program's own environment, and returns at
// once; the command runs on after the program ends. False when the line is
// empty or the program cannot be started.
bool RunNoticeCommand(const QString& commandLine);

} // namespace vantrel::burn
