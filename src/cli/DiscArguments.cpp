/*
 * Shared argument handling for the disc-writing commands. parseDiscArguments reads a command's
 * arguments into DiscArguments in one pass, in argument order, and then checks the drive with
 * isDriveLetter. A command's own switches are recognised only if they are listed in `switches`.
 * volumeIdOnDisc cuts the volume ID to the descriptor's byte size, and findDriveEntry matches a
 * letter against the writer's drive list.
 */
#include "cli/DiscArguments.h"

#include "engines/discwriter/DiscImage.h"
#include "engines/discwriter/DiscWriterEngine.h"

#include <cstdio>

namespace vantrel::cli {

QString volumeIdOnDisc(const QString& volumeId) {
    const QString onDisc = QString::fromUtf8(
        engines::discwriter::cutUtf8(volumeId, engines::discwriter::kVolumeIdBytes));
    // The warning appears only when cutting changed the text, so an ID that already fits passes
    // silently.
    if (onDisc != volumeId) {
        std::fprintf(stderr,
                     "vantrel-cli: warning: a disc's volume ID holds %d bytes: the disc is "
                     "named \"%s\" for \"%s\"\n",
                     engines::discwriter::kVolumeIdBytes, onDisc.toLocal8Bit().constData(),
                     volumeId.toLocal8Bit().constData());
    }
    return onDisc;
}

bool isDriveLetter(const QString& text) {
    // For example, "d" and "D:" pass, while "DD", "1:" and an empty text fail; the test below 0x80
    // keeps out letters outside ASCII.
    return (text.size() == 1 || (text.size() == 2 && text[1] == QLatin1Char(':'))) &&
           text.front().isLetter() && text.front().unicode() < 0x80;
}

std::optional<DiscArguments> parseDiscArguments(const QStringList& arguments,
                                                const QStringList& switches,
                                                const QString& defaultVolumeId) {
    DiscArguments parsed;
    parsed.volumeId = defaultVolumeId;
    // Without --speed, the maximum-speed value is used.
    parsed.speed = engines::kMaximumWriteSpeed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // An option in the last place has no value. It then falls to the "--" test below and is
        // refused like an unknown option, so a trailing "--drive" gives nothing.
        const bool hasValue = i + 1 < arguments.size();
        if (optionsEnded) {
            parsed.inputs.append(argument);
        } else if (argument == QLatin1String("--")) {
            // A file whose name begins with "-" follows "--".
            optionsEnded = true;
        } else if (argument == QLatin1String("--drive") && hasValue) {
            parsed.driveLetter = arguments[++i];
        } else if (argument == QLatin1String("--volume-id") && hasValue) {
            parsed.volumeId = arguments[++i];
        } else if (argument == QLatin1String("--speed") && hasValue) {
            bool ok = false;
            parsed.speed = arguments[++i].toInt(&ok);
            // Zero, a negative number or text that is not a number all count as bad usage.
            if (!ok || parsed.speed <= 0) {
                return std::nullopt;
            }
        } else if (switches.contains(argument)) {
            parsed.switches.append(argument);
        } else if (argument.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else {
            parsed.inputs.append(argument);
        }
    }
    // A missing --drive leaves driveLetter empty, and that fails here as well.
    if (!isDriveLetter(parsed.driveLetter)) {
        return std::nullopt;
    }
    return parsed;
}

QString findDriveEntry(engines::DiscWriterEngine& writer, QChar letter) {
    QStringList drives;
    writer.GetDrives(drives);
    for (const QString& candidate : drives) {
        // The first entry whose first character is the letter, compared in upper case, wins; for
        // example, 'e' matches an entry beginning "E".
        if (!candidate.isEmpty() && candidate.front().toUpper() == letter.toUpper()) {
            return candidate;
        }
    }
    return {};
}

} // namespace vantrel::cli
