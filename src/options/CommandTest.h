#pragma once

#include <QString>

#include <optional>

namespace vantrel::options {

// Why a command line could not be started: the system's description and
// its error number.
struct CommandFailure {
    QString description;
    int number = 0;
};

// Starts `commandLine` (program and arguments, quoted like a shell would)
// detached, as the end of a burn job will. Returns nothing on success, the
// reason otherwise: an empty line, a program that cannot be found or run.
std::optional<CommandFailure> StartCommandLine(const QString& commandLine);

} // namespace vantrel::options
