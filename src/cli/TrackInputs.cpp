/*
 * Prepares the tracks named on the command line. It expands ".abp" list files into paths, adds
 * each distinct file to the tracks model through the shared adding code with answers suited to a
 * terminal, and resolves the disc profile from a "--profile" option or the stored settings.
 * Messages about unreadable lists, repeated files and left-out files go to standard error with
 * control characters escaped.
 */
#include "cli/TrackInputs.h"

#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"

#include "engines/transcode/TranscodeEngine.h"
#include "tracks/TrackAdding.h"
#include "tracks/TracksListFile.h"
#include "tracks/TracksModel.h"

#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace vantrel::cli {

namespace {

// From this many tracks on, checking them shows progress.
constexpr qsizetype kTracksShownChecking = 50;

QByteArray local(const QString& text) {
    return terminalBytes(text);
}

// Adding from the terminal: nobody to ask, and each file left out is named
// with the reason. Two files of one name are both burnt, as they were asked
// for. Each track is opened to learn its play time: a long list takes a
// while, and the user sees it move instead of a silent terminal.
class TerminalAdding : public tracks::AddingQuestions {
public:
    explicit TerminalAdding(qsizetype files) : m_files(files) {
        // Progress is shown only for 50 files or more. This also keeps m_files nonzero whenever
        // Handled divides by it.
        if (files >= kTracksShownChecking) {
            m_checking.emplace(QStringLiteral("Checking tracks"));
        }
    }
    ~TerminalAdding() override {
        if (m_checking) {
            m_checking->finish();
        }
    }
    TerminalAdding(const TerminalAdding&) = delete;
    TerminalAdding& operator=(const TerminalAdding&) = delete;

    // Nobody is asked, so files that share a name are both kept.
    SameName AskSameName(const QString&) override { return SameName::KeepBoth; }
    bool Cancelled() override { return false; }
    void LeftOut(const QString& path, const QString& why) override {
        std::fprintf(stderr, "vantrel-cli: left out %s: %s\n", local(path).constData(),
                     local(why).constData());
    }
    void Handled(int number) override {
        if (m_checking) {
            // For 25 of 50 files this gives 50%. TerminalProgress drops repeats, and rounds to
            // tenths when not on a terminal.
            m_checking->update(int(number * 100 / m_files));
        }
    }

private:
    qsizetype m_files;
    std::optional<TerminalProgress> m_checking;
};

} // namespace

std::optional<QStringList> expandTrackInputs(const QStringList& inputs) {
    QStringList paths;
    for (const QString& input : inputs) {
        // The suffix test ignores case, so "LIST.ABP" also counts as a list. One unreadable list
        // stops the whole expansion.
        if (input.endsWith(QLatin1String(".abp"), Qt::CaseInsensitive)) {
            bool readable = false;
            const QStringList lines = tracks::ReadListFileLines(input, &readable);
            if (!readable) {
                std::fprintf(stderr, "vantrel-cli: cannot read the tracks list %s\n",
                             local(input).constData());
                return std::nullopt;
            }
            for (const QString& line : lines) {
                // Blank and whitespace-only lines are skipped; other lines are kept as written,
                // without trimming.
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

AddedFiles addTrackFiles(const QStringList& paths, tracks::TracksModel& tracks,
                         engines::TranscodeEngine& transcoder) {
    QStringList once;
    QSet<QString> named;
    for (const QString& path : paths) {
        // Files are compared by absolute path, so "song.mp3" and its full path from the current
        // folder count as one file. The first spelling is kept.
        const QString key = QFileInfo(path).absoluteFilePath();
        if (named.contains(key)) {
            std::fprintf(stderr, "vantrel-cli: %s is listed twice; it is written once\n",
                         local(path).constData());
            continue;
        }
        named.insert(key);
        once.append(path);
    }
    {
        TerminalAdding adding(once.size());
        tracks::AddTracks(once, tracks, transcoder, adding);
    }
    // leftOut is the number of files passed in minus the rows the model holds after adding.
    const AddedFiles added{once.size(), once.size() - tracks.Rows()};
    if (added.leftOut > 0) {
        std::fprintf(stderr, "vantrel-cli: %d of %d tracks remain\n", int(tracks.Rows()),
                     int(added.named));
    }
    if (tracks.Rows() == 0) {
        std::fprintf(stderr, "vantrel-cli: no track to write\n");
    }
    return added;
}

bool takeProfileOption(QStringList& arguments, std::optional<settings::DiscProfileId>* chosen) {
    // Only the first "--profile" is taken, and only when it comes before "--". When no name
    // follows it, the empty name is used, which is then refused.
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
    // The option and its name are removed only after the name is accepted, so a failure leaves
    // arguments unchanged.
    arguments.remove(at, 2);
    return true;
}

settings::DiscProfile profileToUse(std::optional<settings::DiscProfileId> chosen) {
    settings::DiscProfileConfig config;
    config.readFromStore();
    // The settings are read from the store on every call, and an explicit choice wins over the
    // stored one.
    return config.profile(chosen.value_or(config.chosen));
}

} // namespace vantrel::cli
