#include "burn/NoticeCommand.h"

#include "platform/CommandLine.h"

#include <QProcess>
#include <QStringList>

namespace vantrel::burn {

bool RunNoticeCommand(const QString& commandLine) {
    // Split into program and arguments rather than handed to a shell: the
    // line runs exactly the program the user named.
    QStringList arguments = platform::SplitCommandLine(commandLine);
    if (arguments.isEmpty()) {
        return false;
    }
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments);
}

} // namespace vantrel::burn
