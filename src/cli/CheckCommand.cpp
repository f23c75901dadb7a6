// vantrel-cli check LIST.abp|FILE... [--profile NAME] [--volume-id ID]
// What a burn would put on the disc, without decoding or writing anything:
// each track's names in the three trees, the playlists, and every finding of
// the profile's check. The exit code says the worst finding.
#include "cli/CheckCommand.h"

#include "cli/TerminalText.h"
#include "cli/TrackInputs.h"
#include "engines/discwriter/DiscNames.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "tracks/DiscPlan.h"
#include "tracks/Functions.h"
#include "tracks/TracksModel.h"

#include <cstdio>

namespace vantrel::cli {

namespace {

// The exit code for bad usage and for inputs that yield no tracks; it equals the "errors" exit
// that the usage text promises.
constexpr int kErrors = 2;

// Returns kErrors so that every caller can simply write "return usage();".
int usage() {
    std::fprintf(stderr, "usage: vantrel-cli %s\n", kCheckUsage);
    return kErrors;
}

// Shorthand for terminalBytes, used for most of the text printed here.
QByteArray local(const QString& text) {
    return terminalBytes(text);
}

// Prints the three written forms of one planned name, indented under the track or playlist line
// that runCheck printed just before.
void printNames(const engines::discwriter::PlannedName& name) {
    std::printf("    Joliet:     %s\n", local(name.written.joliet).constData());
    std::printf("    ISO 9660:   %s\n", local(name.written.iso9660).constData());
    std::printf("    Rock Ridge: %s\n", local(name.written.rockRidge).constData());
}

} // namespace

// Reads the options, loads the tracks and plans the disc, then prints the plan's names and
// findings. Nothing is decoded or written, and the exit code comes from the plan.
int runCheck(const QStringList& commandLine) {
    QStringList arguments = commandLine;
    std::optional<settings::DiscProfileId> chosen;
    // --profile is handled first, on the copy made above; false means bad usage.
    if (!takeProfileOption(arguments, &chosen)) {
        return usage();
    }
    QString volumeId = QStringLiteral("NEW_MP3_CD");
    QStringList inputs;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        // After "--" every argument is an input, even one that begins with "--".
        if (argument == QLatin1String("--")) {
            inputs += arguments.mid(at + 1);
            break;
        }
        // A trailing "--volume-id" has no value, so it falls to the unknown-option branch and
        // gives the usage text.
        if (argument == QLatin1String("--volume-id") && at + 1 < arguments.size()) {
            volumeId = arguments[++at];
        } else if (argument.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "vantrel-cli: unknown option %s\n", local(argument).constData());
            return usage();
        } else {
            inputs.append(argument);
        }
    }
    if (inputs.isEmpty()) {
        return usage();
    }

    // Settings are loaded before the profile is chosen and before the inputs are expanded.
    settings::ensureApplicationKeys();
    settings::loadProgramOptions(settings::ProgramOptions);
    const settings::DiscProfile profile = profileToUse(chosen);
    // Nothing here means the expansion failed; the exit is 2, with no further message from this
    // function.
    const std::optional<QStringList> paths = expandTrackInputs(inputs);
    if (!paths) {
        return kErrors;
    }
    tracks::TracksModel tracks;
    const auto transcoder = engines::createTranscodeEngine();
    // Every file is added first and the rows are counted afterwards; when no file gives a track,
    // the exit is 2.
    if (addTrackFiles(*paths, tracks, *transcoder); tracks.Rows() == 0) {
        return kErrors;
    }

    const tracks::DiscPlan plan = tracks::planDisc(tracks::planTracks(tracks), profile, volumeId);
    std::printf("Profile: %s\n", local(settings::profileDisplayName(profile.id)).constData());
    std::printf("Volume ID: %s (ISO 9660: %s)\n", local(volumeId).constData(),
                local(engines::discwriter::isoVolumeLabel(volumeId)).constData());
    // plan.names holds the tracks first and then the playlists. With 3 tracks and 1 playlist,
    // indices 0 to 2 print as tracks 1 to 3 and index 3 prints as a playlist.
    for (qsizetype index = 0; index < plan.names.size(); ++index) {
        const bool track = index < plan.trackCount();
        if (track) {
            // decode.value gives false for an index past the end of its list, so such a track is
            // shown without "(decoded)".
            std::printf("%3d %s%s\n", int(index + 1), local(plan.names[index].wanted).constData(),
                        plan.decode.value(index) ? " (decoded)" : "");
        } else {
            std::printf("    playlist %s\n", local(plan.names[index].wanted).constData());
        }
        printNames(plan.names[index]);
    }
    // Each finding whose level is not Error counts as a warning.
    int warnings = 0;
    int errors = 0;
    for (const tracks::DiscFinding& finding : plan.findings) {
        std::printf("%s\n", local(tracks::findingText(finding, plan)).constData());
        (finding.level == tracks::DiscFinding::Level::Error ? errors : warnings) += 1;
    }
    const QString counts = tracks::CountText(warnings, QStringLiteral("warnings")) +
                           QStringLiteral(", ") +
                           tracks::CountText(errors, QStringLiteral("errors"));
    std::printf("%s\n", counts.toUtf8().constData());
    // The exit code comes from the plan, not from the counts above.
    return plan.exitCode();
}

} // namespace vantrel::cli
