// vantrel-cli drives: every writer drive the disc writer offers, with its
// write speeds as the burn window lists them.
#include "cli/DrivesCommand.h"

#include "cli/TerminalText.h"
#include "engines/discwriter/DiscWriterEngine.h"

#include <cstdio>

namespace vantrel::cli {

int runDrives(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        std::fprintf(stderr, "usage: vantrel-cli drives\n");
        return 2;
    }
    const auto engine = engines::createDiscWriterEngine();
    QStringList drives;
    engine->GetDrives(drives);
    for (const QString& drive : drives) {
        QList<int> speeds;
        engine->GetSpeeds(drive.front(), speeds);
        QStringList texts;
        for (const int speed : speeds) {
            texts.append(QStringLiteral("%1 KB/s (%2x)").arg(speed).arg(speed / 176));
        }
        texts.append(QStringLiteral("Max."));
        std::printf("%s\n    speeds: %s\n", terminalBytes(drive).constData(),
                    texts.join(QStringLiteral(", ")).toLocal8Bit().constData());
    }
    return 0;
}

} // namespace vantrel::cli
