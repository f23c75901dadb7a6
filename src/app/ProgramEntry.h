#pragma once

#include <QStringList>

class QApplication;

namespace vantrel::app {

// True when the command line (the arguments after the program name) is
// exactly "-st": the main window then loads without being shown.
bool StartsHidden(const QStringList& arguments);

// The program: refuses a second running copy with a message, then loads the
// main window (shown, or hidden with "-st") and runs until it closes.
// Returns the exit code; 1 when another copy already runs.
//
// For tests and scripts: with VANTREL_EXIT_AFTER_START=<milliseconds> the
// program prints "vantrel: started, main window shown" (or "hidden") on
// standard error once the main window has loaded, and after that many
// milliseconds closes the main window through its shutdown sequence and
// ends with exit code 0.
int RunProgram(QApplication& application);

} // namespace vantrel::app
