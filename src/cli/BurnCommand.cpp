// vantrel-cli burn LIST.abp|FILE... --drive LETTER [--volume-id ID] [--speed KBS] [--jobs N]
//                [--yes] [--verify]
// The burn window's job from a terminal: the files (or the tracks of list
// files) become tracks with the program's default settings, the marked ones
// are decoded to MP3 in the temp folder (--jobs at once, by default the stored
// setting or one per core), and all are written to the disc.
#include "cli/BurnCommand.h"

#include "burn/BurnJob.h"
#include "burn/BurnQuestions.h"
#include "cli/DiscArguments.h"
#include "cli/TerminalInterrupt.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ProgramOptions.h"
#include "settings/TempFolder.h"
#include "tracks/NewTrack.h"
#include "tracks/TracksListFile.h"
#include "tracks/TracksModel.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace vantrel::cli {

namespace {

int usage() {
    std::fprintf(stderr, "usage: vantrel-cli %s\n", kBurnUsage);
    return 2;
}

// From this many tracks on, checking them shows progress.
constexpr qsizetype kTracksShownChecking = 50;

QByteArray local(const QString& text) {
    return terminalBytes(text);
}

// The job's questions on the terminal. The blank-disc prompt waits for Enter
// when a person is there; the size question is answered by --yes.
class TerminalQuestions : public burn::BurnQuestions {
public:
    explicit TerminalQuestions(bool yes) : m_yes(yes) {}

    bool InsertBlankDisc(QChar driveLetter) override {
        std::fprintf(stderr, "Insert a blank CD to drive %s:\n", local(driveLetter).constData());
        if (!::isatty(STDIN_FILENO)) {
            return false;
        }
        std::fprintf(stderr, "Press Enter to test the drive again, or q and Enter to stop: ");
        QTextStream in(stdin);
        QString answer;
        if (!in.readLineInto(&answer)) {
            return false;
        }
        return !answer.trimmed().startsWith(QLatin1Char('q'), Qt::CaseInsensitive);
    }

    void DriveNotReady() override { std::fprintf(stderr, "The drive is not ready.\n"); }

    bool ContinueOversize() override {
        std::fprintf(stderr,
                     "The total size of the tracks is bigger than the free space of the "
                     "disc.%s\n",
                     m_yes ? " Writing anyway (--yes)." : " Give --yes to write anyway.");
        return m_yes;
    }

private:
    bool m_yes;
};

} // namespace

int runBurn(const QStringList& commandLine) {
    // --jobs belongs to this command alone; the rest is shared with write.
    QStringList arguments = commandLine;
    std::optional<int> jobs;
    // Only an option before "--": what follows it are files.
    const qsizetype optionsEnd = arguments.indexOf(QStringLiteral("--"));
    const qsizetype jobsAt = arguments.indexOf(QStringLiteral("--jobs"));
    if (jobsAt >= 0 && (optionsEnd < 0 || jobsAt < optionsEnd)) {
        bool ok = false;
        const int value = jobsAt + 1 < arguments.size() ? arguments[jobsAt + 1].toInt(&ok) : 0;
        if (!ok || value < 1 || value > burn::kMaxParallelJobs) {
            std::fprintf(stderr, "vantrel-cli: --jobs takes a number from 1 to %d\n",
                         burn::kMaxParallelJobs);
            return usage();
        }
        jobs = value;
        arguments.remove(jobsAt, 2);
    }
    const auto parsed =
        parseDiscArguments(arguments, {QStringLiteral("--yes"), QStringLiteral("--verify")},
                           QStringLiteral("NEW_MP3_CD"));
    if (!parsed || parsed->inputs.isEmpty()) {
        return usage();
    }
    const QChar drive = parsed->driveLetter.front().toUpper();
    const QString volumeId = parsed->volumeId;
    const int speed = parsed->speed;
    const bool yes = parsed->switches.contains(QStringLiteral("--yes"));
    const bool verify = parsed->switches.contains(QStringLiteral("--verify"));
    const QStringList& inputs = parsed->inputs;

    settings::ensureApplicationKeys();
    settings::loadProgramOptions(settings::ProgramOptions);
    if (const QString notice = settings::tempFolderNotice(settings::ProgramOptions.TempDir);
        !notice.isEmpty()) {
        std::fprintf(stderr, "vantrel-cli: %s\n", local(notice).constData());
    }

    QStringList paths;
    for (const QString& input : inputs) {
        if (input.endsWith(QLatin1String(".abp"), Qt::CaseInsensitive)) {
            bool readable = false;
            const QStringList lines = tracks::ReadListFileLines(input, &readable);
            if (!readable) {
                std::fprintf(stderr, "vantrel-cli: cannot read the tracks list %s\n",
                             local(input).constData());
                return 1;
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

    tracks::TracksModel tracks;
    const auto transcoder = engines::createTranscodeEngine();
    // Each track is opened to learn its play time: a long list takes a
    // while, and the user sees it move instead of a silent terminal.
    std::optional<TerminalProgress> checking;
    if (paths.size() >= kTracksShownChecking) {
        checking.emplace(QStringLiteral("Checking tracks"));
    }
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QString& path = paths[index];
        QString why;
        if (!tracks::AddTrackQuietly(tracks, *transcoder, path, &why)) {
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
        return 1;
    }

    const auto writer = engines::createDiscWriterEngine();
    const QString entry = findDriveEntry(*writer, drive);
    if (entry.isEmpty()) {
        std::fprintf(stderr, "vantrel-cli: there is no writer drive %s:\n",
                     local(drive).constData());
        return 1;
    }

    TerminalQuestions questions(yes);
    burn::BurnJob job(tracks, *transcoder, *writer, questions,
                      burn::BurnChoices{[entry] { return entry; }, [speed] { return speed; },
                                        [volumeId] { return volumeId; },
                                        [verify] {
                                            return verify;
                                        }});
    job.SetParallelJobs(
        burn::ParallelJobCount(jobs.value_or(settings::ProgramOptions.ParallelJobs)));
    std::optional<TerminalProgress> progress;
    int lastPercent = 0;
    int exitCode = 1;
    QObject::connect(&job, &burn::BurnJob::statusChanged, &job,
                     [&progress, &lastPercent](const QString& text, bool) {
                         if (progress) {
                             progress->finish();
                             progress.reset();
                         }
                         if (text.startsWith(QLatin1String("Decoding - ")) ||
                             text == QLatin1String("Burning") ||
                             text == QLatin1String("Verifying...")) {
                             progress.emplace(text);
                             lastPercent = 0;
                         } else if (!text.isEmpty() &&
                                    !text.startsWith(QLatin1String("Scan files to decode:"))) {
                             std::fprintf(stderr, "%s\n", local(text).constData());
                         }
                     });
    QObject::connect(&job, &burn::BurnJob::currentProgressChanged, &job, [&](int percent) {
        // The bar only grows; the reset between two steps is not drawn.
        if (progress && percent >= lastPercent) {
            lastPercent = percent;
            progress->update(percent);
        }
    });
    QObject::connect(&job, &burn::BurnJob::finished, &job, [&] {
        exitCode = 0;
        QCoreApplication::exit(0);
    });
    QObject::connect(&job, &burn::BurnJob::stateChanged, &job, [&](burn::BurnState state) {
        if (state == burn::BurnState::Idle) {
            exitCode = 1;
            QCoreApplication::exit(1);
        }
    });

    // Ctrl+C cancels the job instead of leaving a drive held or a file half written.
    const TerminalInterrupt interrupt([&job] { job.Cancel(); });
    // The job may end before the loop runs (nothing to decode, no disc).
    QMetaObject::invokeMethod(
        &job, [&job] { job.Start(); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    if (progress) {
        progress->finish();
    }
    if (exitCode == 0) {
        std::printf("Written: %s, volume ID %s, %d tracks\n", local(entry).constData(),
                    local(volumeId).constData(), tracks.Rows());
    }
    return exitCode;
}

} // namespace vantrel::cli
