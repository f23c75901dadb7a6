#include "cli/TrackInputs.h"

#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"

#include "engines/transcode/TranscodeEngine.h"
#include "tracks/NewTrack.h"
#include "tracks/TracksListFile.h"
#include "tracks/TracksModel.h"

#include <cstdio>

namespace vantrel::cli {

namespace {

// From this many tracks on, checking them shows progress.
constexpr qsizetype kTracksShownChecking = 50;

QByteArray local(const QString& text) {
    return terminalBytes(text);
}

} // namespace

std::optional<QStringList> expandTrackInputs(const QStringList& inputs) {
    QStringList paths;
    for (const QString& input : inputs) {
        if (input.endsWith(QLatin1String(".abp"), Qt::CaseInsensitive)) {
            bool readable = false;
            const QStringList lines = tracks::ReadListFileLines(input, &readable);
            if (!readable) {
                std::fprintf(stderr, "vantrel-cli: cannot read the tracks list %s\n",
                             local(input).constData());
                return std::nullopt;
            }
            for (const QString& line : lines) {
                if (!line.trimmed().isEmpty()) {
                    paths.append(line);
                }
            }
        } else {
            paths.append(input);
        }
    }
    return paths;
}

bool addTrackFiles(const QStringList& paths, tracks::TracksModel& tracks,
                   engines::TranscodeEngine& transcoder) {
    // Each track is opened to learn its play time: a long list takes a
    // while, and the user sees it move instead of a silent terminal.
    std::optional<TerminalProgress> checking;
    if (paths.size() >= kTracksShownChecking) {
        checking.emplace(QStringLiteral("Checking tracks"));
    }
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QString& path = paths[index];
        QString why;
        if (!tracks::AddTrackQuietly(tracks, transcoder, path, &why)) {
            std::fprintf(stderr, "vantrel-cli: left out %s: %s\n", local(path).constData(),
                         local(why).constData());
        }
        if (checking) {
            checking->update(int((index + 1) * 100 / paths.size()));
        }
    }
    if (checking) {
        checking->finish();
    }
    if (tracks.Rows() != paths.size()) {
        std::fprintf(stderr, "vantrel-cli: %d of %d tracks remain\n", int(tracks.Rows()),
                     int(paths.size()));
    }
    if (tracks.Rows() == 0) {
        std::fprintf(stderr, "vantrel-cli: no track to write\n");
        return false;
    }
    return true;
}

bool takeProfileOption(QStringList& arguments, std::optional<settings::DiscProfileId>* chosen) {
    const qsizetype optionsEnd = arguments.indexOf(QStringLiteral("--"));
    const qsizetype at = arguments.indexOf(QStringLiteral("--profile"));
    if (at < 0 || (optionsEnd >= 0 && at > optionsEnd)) {
        return true;
    }
    const QString name = at + 1 < arguments.size() ? arguments[at + 1] : QString();
    *chosen = settings::profileFromTerminalName(name);
    if (!*chosen) {
        std::fprintf(stderr, "vantrel-cli: --profile takes car, computer or custom, not '%s'\n",
                     local(name).constData());
        return false;
    }
    arguments.remove(at, 2);
    return true;
}

settings::DiscProfile profileToUse(std::optional<settings::DiscProfileId> chosen) {
    settings::DiscProfileConfig config;
    config.readFromStore();
    return config.profile(chosen.value_or(config.chosen));
}

} // namespace vantrel::cli
