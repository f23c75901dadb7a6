#include "options/CommandTest.h"

#include "platform/CommandLine.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace vantrel::options {

namespace {

CommandFailure failure(int number) {
    return {QString::fromLocal8Bit(std::strerror(number)), number};
}

} // namespace

std::optional<CommandFailure> StartCommandLine(const QString& commandLine) {
    // Split into program and arguments rather than handed to a shell: the
    // line runs exactly the program the user named.
    QStringList arguments = platform::SplitCommandLine(commandLine);
    if (arguments.isEmpty()) {
        return failure(EINVAL);
    }
    const QString program = arguments.takeFirst();
    // The reasons a start fails, found before starting, so the user reads
    // the system's own words for them.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo file(program);
        if (!file.exists()) {
            return failure(ENOENT);
        }
        if (file.isDir() || !file.isExecutable()) {
            return failure(EACCES);
        }
    } else if (QStandardPaths::findExecutable(program).isEmpty()) {
        return failure(ENOENT);
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!process.startDetached()) {
        return CommandFailure{process.errorString(), static_cast<int>(process.error())};
    }
    return std::nullopt;
}

} // namespace vantrel::options
