#pragma once

#include <QByteArray>
#include <QList>

namespace vantrel::app {

// The program, given its command line (raw argument bytes without the
// program name; see ProgramArguments.h). When a copy of this user already
// runs, hands it the files and lists named (or, with none, has it come to
// the front) and returns 0; when that copy does not answer, says that the
// program already runs and returns 1. Otherwise loads the main window
// (shown, or hidden with "-st"), opens the lists and adds the files named,
// takes those of later starts while it runs, and returns the exit code when
// the window closes.
//
// For tests and scripts: with VANTREL_EXIT_AFTER_START=<milliseconds> the
// program prints "vantrel: started, main window shown" (or "hidden") on
// standard error once the main window has loaded and taken the files of its
// command line, and after that many
// milliseconds closes the main window through its shutdown sequence and
// ends with exit code 0.
int RunProgram(const QList<QByteArray>& arguments);

} // namespace vantrel::app
