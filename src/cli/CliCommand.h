#pragma once

#include <QStringList>

namespace vantrel::cli {

// One terminal command: its arguments after the command name; returns the
// process exit code (0 success, 1 failure, 2 bad usage).
using CommandFunction = int (*)(const QStringList& arguments);

struct CliCommand {
    const char* name;
    const char* usage;
    CommandFunction run;
};

} // namespace vantrel::cli
