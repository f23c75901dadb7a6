// vantrel-cli burn LIST.abp|FILE... --drive LETTER [--volume-id ID] [--speed KBS] [--jobs N]
//                [--profile NAME] [--loudness track|album|off] [--yes] [--verify]
//                [--fit] [--fit-floor KBPS] [--split] [--copies N]
// The burn window's job from a terminal: the files (or the tracks of list
// files) become tracks with the program's default settings, the marked ones
// are decoded to MP3 in the temp folder (--jobs at once, by default the stored
// setting or one per core), and all are written to the disc. A file that
// cannot be a track is named; the others are then written only with --yes,
// and the exit code is kExitTracksLeftOut even when they were.
#include "cli/BurnCommand.h"

#include "burnjob/BurnJob.h"
#include "burnjob/BurnQuestions.h"
#include "cli/DiscArguments.h"
#include "cli/TerminalInterrupt.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"
#include "cli/TrackInputs.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/loudness/LevelGain.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/FitFloorConfig.h"
#include "settings/LoudnessConfig.h"
#include "settings/ProgramOptions.h"
#include "settings/TempFolder.h"
#include "tracks/TracksModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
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

    // The findings are on the terminal already (discChecked); every warning
    // is mended on the way or harmless, so the burn goes on.
    bool BurnDespiteWarnings(const tracks::DiscPlan&) override { return true; }

    bool SplitInstead(int floorKbps, int discs) override {
        std::fprintf(stderr,
                     "The list does not fit the disc, even at %d kbit/s. Give --split to write it "
                     "over %d discs.\n",
                     floorKbps, discs);
        return false;
    }

    // The next disc of a split or the next copy: a person at the terminal
    // changes the disc and presses Enter; with no one there (the image
    // writer, a script) the job goes on, and a drive without a blank disc
    // then says so.
    bool NextBlankDisc(const QString& volumeId, int next, int writes) override {
        std::fprintf(stderr, "Insert a blank disc for \"%s\" (disc %d of %d).\n",
                     local(volumeId).constData(), next, writes);
        if (!::isatty(STDIN_FILENO)) {
            return true;
        }
        std::fprintf(stderr, "Press Enter to write it, or q and Enter to stop: ");
        QTextStream in(stdin);
        QString answer;
        if (!in.readLineInto(&answer)) {
            return false;
        }
        return !answer.trimmed().startsWith(QLatin1Char('q'), Qt::CaseInsensitive);
    }

private:
    bool m_yes;
};

} // namespace

// Takes "NAME VALUE" out of the options (before "--") as a whole number
// from `lowest` to `highest`; false with a message when it is not one.
bool takeNumberOption(QStringList& arguments, const QString& name, int lowest, int highest,
                      std::optional<int>* value) {
    const qsizetype optionsEnd = arguments.indexOf(QStringLiteral("--"));
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || (optionsEnd >= 0 && at > optionsEnd)) {
        return true;
    }
    bool ok = false;
    const int number = at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : 0;
    if (!ok || number < lowest || number > highest) {
        std::fprintf(stderr, "vantrel-cli: %s takes a number from %d to %d\n",
                     name.toLocal8Bit().constData(), lowest, highest);
        return false;
    }
    *value = number;
    arguments.remove(at, 2);
    return true;
}

int runBurn(const QStringList& commandLine) {
    // --jobs belongs to this command alone; the rest is shared with write.
    QStringList arguments = commandLine;
    std::optional<int> fitFloor;
    std::optional<int> copies;
    if (!takeNumberOption(arguments, QStringLiteral("--fit-floor"), 32, 320, &fitFloor) ||
        !takeNumberOption(arguments, QStringLiteral("--copies"), 1, burn::kMaxCopies, &copies)) {
        return usage();
    }
    if (fitFloor && !settings::FitFloorConfig::isFloor(*fitFloor)) {
        std::fprintf(stderr, "vantrel-cli: --fit-floor takes an MP3 bit rate (32, 40, 48, 56, "
                             "64, 80, 96, 112, 128, 160, 192, 224, 256 or 320)\n");
        return usage();
    }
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
    std::optional<settings::DiscProfileId> chosenProfile;
    if (!takeProfileOption(arguments, &chosenProfile)) {
        return usage();
    }
    // Levelling as the burn window keeps it, unless given here for this job.
    std::optional<engines::LoudnessMode> loudness;
    const qsizetype loudnessEnd = arguments.indexOf(QStringLiteral("--"));
    const qsizetype loudnessAt = arguments.indexOf(QStringLiteral("--loudness"));
    if (loudnessAt >= 0 && (loudnessEnd < 0 || loudnessAt < loudnessEnd)) {
        loudness = loudnessAt + 1 < arguments.size()
                       ? engines::loudnessModeFromText(arguments[loudnessAt + 1])
                       : std::nullopt;
        if (!loudness) {
            std::fprintf(stderr, "vantrel-cli: --loudness takes track, album or off\n");
            return usage();
        }
        arguments.remove(loudnessAt, 2);
    }
    const auto parsed = parseDiscArguments(arguments,
                                           {QStringLiteral("--yes"), QStringLiteral("--verify"),
                                            QStringLiteral("--fit"), QStringLiteral("--split")},
                                           QStringLiteral("NEW_MP3_CD"));
    if (!parsed || parsed->inputs.isEmpty()) {
        return usage();
    }
    const QChar drive = parsed->driveLetter.front().toUpper();
    const QString volumeId = parsed->volumeId;
    volumeIdOnDisc(volumeId);
    const int speed = parsed->speed;
    const bool yes = parsed->switches.contains(QStringLiteral("--yes"));
    const bool verify = parsed->switches.contains(QStringLiteral("--verify"));
    burn::DiscLayoutChoice layout;
    layout.fitToDisc = parsed->switches.contains(QStringLiteral("--fit"));
    layout.split = parsed->switches.contains(QStringLiteral("--split"));
    layout.copies = copies.value_or(1);
    const QStringList& inputs = parsed->inputs;

    settings::ensureApplicationKeys();
    settings::loadProgramOptions(settings::ProgramOptions);
    layout.floorKbps = fitFloor.value_or(settings::FitFloorConfig::read().floorKbps);
    if (const QString notice = settings::tempFolderNotice(settings::ProgramOptions.TempDir);
        !notice.isEmpty()) {
        std::fprintf(stderr, "vantrel-cli: %s\n", local(notice).constData());
    }

    const settings::DiscProfile profile = profileToUse(chosenProfile);
    const std::optional<QStringList> paths = expandTrackInputs(inputs);
    if (!paths) {
        return 1;
    }
    tracks::TracksModel tracks;
    const auto transcoder = engines::createTranscodeEngine();
    const AddedFiles added = addTrackFiles(*paths, tracks, *transcoder);
    const bool someLeftOut = added.leftOut > 0;
    if (tracks.Rows() == 0) {
        return someLeftOut ? kExitTracksLeftOut : 1;
    }

    const auto writer = engines::createDiscWriterEngine();
    const QString entry = findDriveEntry(*writer, drive);
    if (entry.isEmpty()) {
        std::fprintf(stderr, "vantrel-cli: there is no writer drive %s:\n",
                     local(drive).constData());
        return 1;
    }

    // A disc without some of the tracks asked for is not what was asked:
    // it is written only when --yes says so, and the exit code tells a
    // script either way.
    if (someLeftOut && !yes) {
        std::fprintf(stderr,
                     "vantrel-cli: nothing written; give --yes to write the %d tracks that "
                     "remain\n",
                     int(tracks.Rows()));
        return kExitTracksLeftOut;
    }

    TerminalQuestions questions(yes);
    burn::BurnJob job(tracks, *transcoder, *writer, questions,
                      burn::BurnChoices{[entry] { return entry; }, [speed] { return speed; },
                                        [volumeId] { return volumeId; },
                                        [verify] { return verify; }, [profile] { return profile; },
                                        [layout] {
                                            return layout;
                                        }});
    job.SetParallelJobs(
        burn::ParallelJobCount(jobs.value_or(settings::ProgramOptions.ParallelJobs)));
    const settings::LoudnessConfig loudnessConfig = settings::LoudnessConfig::read();
    job.SetLoudness(loudness.value_or(engines::loudnessModeFromText(loudnessConfig.mode)
                                          .value_or(engines::LoudnessMode::Off)),
                    loudnessConfig.targetLufs);
    std::optional<TerminalProgress> progress;
    int lastPercent = 0;
    int exitCode = 1;
    bool interrupted = false;
    // The job's phases in the terminal's words: a bar for each step that
    // takes a while, a line for the others.
    QObject::connect(&job, &burn::BurnJob::phaseChanged, &job,
                     [&progress, &lastPercent, &job](const burn::PhaseReport& report) {
                         if (report.phase == burn::Phase::Scanning) {
                             return;
                         }
                         if (progress) {
                             progress->finish();
                             progress.reset();
                         }
                         QString bar;
                         QString line;
                         switch (report.phase) {
                         case burn::Phase::Scanning:
                             break;
                         case burn::Phase::Measuring:
                             bar = QStringLiteral("Measuring loudness...");
                             break;
                         case burn::Phase::Decoding:
                             bar = QStringLiteral("Decoding - ") + report.trackName;
                             break;
                         case burn::Phase::Checking:
                             line = QStringLiteral("Preparing to Burn...");
                             break;
                         case burn::Phase::Writing:
                             bar = QStringLiteral("Burning");
                             break;
                         case burn::Phase::Closing:
                             line = QStringLiteral("Closing session");
                             break;
                         case burn::Phase::Verifying:
                             bar = QStringLiteral("Verifying...");
                             break;
                         case burn::Phase::Done:
                             line = QStringLiteral("Finished");
                             break;
                         case burn::Phase::Error:
                         case burn::Phase::Cancelled:
                             line = report.text;
                             // Given up before it started (the size question
                             // before decoding): no state change ends it.
                             if (!job.Running()) {
                                 QMetaObject::invokeMethod(
                                     qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
                             }
                             break;
                         }
                         if (!bar.isEmpty()) {
                             progress.emplace(bar);
                             lastPercent = 0;
                         } else if (!line.isEmpty()) {
                             std::fprintf(stderr, "%s\n", local(line).constData());
                         }
                     });
    QObject::connect(&job, &burn::BurnJob::currentProgressChanged, &job, [&](int percent) {
        // The bar only grows; the reset between two steps is not drawn.
        if (progress && percent >= lastPercent) {
            lastPercent = percent;
            progress->update(percent);
        }
    });
    QObject::connect(&job, &burn::BurnJob::discChecked, &job, [](const tracks::DiscPlan& plan) {
        for (const tracks::DiscFinding& finding : plan.findings) {
            std::fprintf(stderr, "%s\n", local(tracks::findingText(finding, plan)).constData());
        }
        // A job that a finding stops never starts: its Error phase ends it
        // (with --split, too many files is mended rather than stopping).
    });
    QObject::connect(&job, &burn::BurnJob::trackLevelled, &job,
                     [&progress](int, const engines::LevelGain&, const QString& text) {
                         if (progress) {
                             progress->finish();
                             progress.reset();
                         }
                         std::fprintf(stderr, "Levelled %s\n", local(text).constData());
                     });
    QObject::connect(&job, &burn::BurnJob::bitrateFitted, &job, [](int kbps) {
        std::fprintf(stderr, "Fit to disc: the tracks are decoded at %d kbit/s\n", kbps);
    });
    QObject::connect(&job, &burn::BurnJob::discsSplit, &job, [](int count) {
        std::fprintf(stderr, "The list is written over %d discs\n", count);
    });
    QObject::connect(&job, &burn::BurnJob::discWritten, &job, [&progress](int written, int writes) {
        if (progress) {
            progress->finish();
            progress.reset();
        }
        std::fprintf(stderr, "Written %d of %d discs\n", written, writes);
    });
    QObject::connect(&job, &burn::BurnJob::cacheCounted, &job, [](int fromCache, int toDecode) {
        if (fromCache > 0) {
            std::fprintf(stderr, "%d of %d tracks from the cache (not decoded again)\n", fromCache,
                         toDecode);
        }
    });
    QObject::connect(&job, &burn::BurnJob::loudnessCounted, &job, [](int levelled, int left) {
        std::fprintf(stderr, "Even loudness: %d tracks levelled, %d left as they are\n", levelled,
                     left);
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
    const TerminalInterrupt interrupt([&job, &interrupted] {
        interrupted = true;
        job.Cancel();
    });
    // The job may end before the loop runs (nothing to decode, no disc).
    QMetaObject::invokeMethod(
        &job, [&job] { job.Start(); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    if (progress) {
        progress->finish();
    }
    if (exitCode != 0 && interrupted) {
        std::fprintf(stderr, "vantrel-cli: stopped; the disc was not written\n");
        return kExitInterrupted;
    }
    if (exitCode == 0) {
        std::printf("Written: %s, volume ID %s, %d tracks\n", local(entry).constData(),
                    local(volumeId).constData(), tracks.Rows());
        if (someLeftOut) {
            std::fprintf(stderr, "vantrel-cli: written without the %d tracks left out\n",
                         int(added.leftOut));
            return kExitTracksLeftOut;
        }
    }
    return exitCode;
}

} // namespace vantrel::cli
