/*
 * Checks a list of tracks against a disc profile and plans the disc. planTracks turns the model's
 * rows into PlanTrack values. planDisc then decides for each track whether it will be decoded,
 * recording errors and warnings as it goes. Next it builds the wanted names, with optional
 * play-order prefixes and playlist files, and passes them to planDiscNames. Last it reports the
 * file count, folder depth, numbering, shortening and Joliet results. exitCode, findingText and
 * playlistBytes read the finished plan.
 */
#include "tracks/DiscPlan.h"

#include "tracks/DefaultFormat.h"
#include "tracks/SourceFacts.h"
#include "tracks/TracksModel.h"

#include <QFileInfo>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>

namespace vantrel::tracks {

using engines::discwriter::PlannedName;
using settings::DiscProfile;

namespace {

QString rateText(int hertz) {
    // Trailing zeros and then a bare point are cut. 44100 gives "44.10" and then "44.1 kHz"; 48000
    // gives "48.00", then "48.", then "48 kHz".
    QString text = QString::number(hertz / 1000.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text + QStringLiteral(" kHz");
}

QString bitrateText(int kbps) {
    // A bitrate of zero or below, meaning unknown, is shown as 128.
    return QStringLiteral("%1 kbit/s").arg(kbps > 0 ? kbps : 128);
}

bool fitsLatin1(const QString& text) {
    // Empty text passes. Any character above U+00FF fails.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// The name a file of the disc is asked for, before cuts and numbering.
QString wantedName(const PlanTrack& track, bool decoded, const DiscProfile& profile) {
    // A track left as it is keeps its source file's name, or its listed name when the path has no
    // name part. A decoded track takes its listed name with ".mp3" added; with replaceExtension,
    // ".mp3" replaces the last extension instead. "a.flac" becomes "a.mp3" or "a.flac.mp3".
    if (!decoded) {
        const QString own = QFileInfo(track.file).fileName();
        return own.isEmpty() ? track.fileName : own;
    }
    QString base = track.fileName;
    if (profile.replaceExtension) {
        const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
        // dot > 0 keeps a name such as ".flac" whole, giving ".flac.mp3".
        if (dot > 0) {
            base.truncate(dot);
        }
    }
    return base + QStringLiteral(".mp3");
}

// "01 - ", or "001 - " from 100 tracks on.
QString positionPrefix(qsizetype position, qsizetype count) {
    // The width is the digit count of the total, with a minimum of 2. Track 3 of 9 gives "03 - "
    // and track 3 of 250 gives "003 - ".
    const int width = std::max(2, static_cast<int>(QString::number(count).size()));
    return QStringLiteral("%1 - ").arg(position, width, 10, QLatin1Char('0'));
}

QString playlistBase(const QString& volumeId) {
    QString base;
    for (const QChar c : volumeId) {
        // Slashes and control characters become underscores, so the volume id yields a single file
        // name. An empty result, "." or ".." falls back to "Playlist".
        base +=
            (c == QLatin1Char('/') || c.category() == QChar::Other_Control) ? QLatin1Char('_') : c;
    }
    base = base.trimmed();
    return base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")
               ? QStringLiteral("Playlist")
               : base;
}

int folderLevels(const QString& path) {
    // Counts the slashes in a chosen name: "a/b/c.mp3" gives 2.
    return static_cast<int>(path.count(QLatin1Char('/')));
}

bool coverTooLarge(const SourceFacts& facts, const DiscProfile& profile) {
    // A track with no cover (0 bytes) never fails. Each limit applies only when the profile sets
    // it above 0.
    if (facts.coverBytes == 0) {
        return false;
    }
    const bool bytes = profile.coverMaxBytes > 0 && facts.coverBytes > profile.coverMaxBytes;
    const bool pixels = profile.coverMaxPixels > 0 && (facts.coverWidth > profile.coverMaxPixels ||
                                                       facts.coverHeight > profile.coverMaxPixels);
    return bytes || pixels;
}

QString coverText(const SourceFacts& facts) {
    // Rounds up, so 1025 bytes show as 2 KB.
    QString text = QStringLiteral("Cover of %1 KB").arg((facts.coverBytes + 1023) / 1024);
    if (facts.coverWidth > 0) {
        text += QStringLiteral(", %1×%2").arg(facts.coverWidth).arg(facts.coverHeight);
    }
    return text;
}

bool hasAudioRules(const DiscProfile& profile) {
    // Without any of these rules, planDisc reads no source files and keeps each track's own decode
    // flag.
    return profile.sampleRate > 0 || profile.constantBitrate || profile.coverMaxBytes > 0 ||
           profile.coverMaxPixels > 0;
}

} // namespace

bool DiscPlan::hasErrors() const {
    return std::any_of(findings.begin(), findings.end(), [](const DiscFinding& finding) {
        return finding.level == DiscFinding::Level::Error;
    });
}

bool DiscPlan::hasWarnings() const {
    return std::any_of(findings.begin(), findings.end(), [](const DiscFinding& finding) {
        return finding.level == DiscFinding::Level::Warning;
    });
}

int DiscPlan::exitCode() const {
    // 2 if there is any error, else 1 if there is any warning, else 0.
    return hasErrors() ? 2 : hasWarnings() ? 1 : 0;
}

QString DiscPlan::discName(qsizetype index) const {
    // Out of range gives "". That includes every index when naming failed and names stayed empty.
    return index >= 0 && index < names.size() ? names[index].chosen : QString();
}

QByteArray DiscPlan::playlistBytes(bool utf8) const {
    QByteArray bytes;
    // Each entry ends in CR LF. With utf8 false, each name that fits Latin-1 is written as it is.
    for (qsizetype index = 0; index < trackCount() && index < names.size(); ++index) {
        const PlannedName& name = names[index];
        if (utf8) {
            bytes += name.chosen.toUtf8();
        } else if (fitsLatin1(name.chosen)) {
            bytes += name.chosen.toLatin1();
        } else {
            // A name outside Latin-1 falls back to its ISO 9660 form, which is written as Latin-1.
            bytes += name.written.iso9660.toLatin1();
        }
        bytes += "\r\n";
    }
    return bytes;
}

QList<PlanTrack> planTracks(const TracksModel& tracks) {
    QList<PlanTrack> planned;
    for (int row = 1; row <= tracks.Rows(); ++row) {
        const Track listed = tracks.TrackAt(row);
        // A format without VBR or bitrate values reads as CBR at 0 kbit/s, which bitrateText shows
        // as 128.
        planned.append(PlanTrack{listed.source, listed.name, listed.decode,
                                 listed.format.vbr.value_or(false),
                                 listed.format.bitrate.value_or(0)});
    }
    return planned;
}

engines::DiscFormat discFormat(const DiscProfile& profile) {
    return engines::DiscFormat{profile.isoLevel, profile.jolietNameUnits};
}

DiscPlan planDisc(const QList<PlanTrack>& tracks, const DiscProfile& profile,
                  const QString& volumeId) {
    DiscPlan plan;
    plan.profile = profile;
    plan.volumeId = volumeId;
    const auto finding = [&plan](DiscFinding::Level level, int track, const QString& problem,
                                 const QString& outcome) {
        plan.findings.append(DiscFinding{level, track, problem, outcome});
    };
    using Level = DiscFinding::Level;

    // The sound of each track against the profile's rules.
    const bool audioRules = hasAudioRules(profile);
    for (qsizetype index = 0; index < tracks.size(); ++index) {
        const PlanTrack& track = tracks[index];
        const int position = static_cast<int>(index + 1);
        // Every branch below appends exactly one entry, so plan.decode[i] belongs to track i + 1.
        bool decoded = track.decode;
        if (!audioRules) {
            plan.decode.append(decoded);
            continue;
        }
        const SourceFacts facts = readSourceFacts(track.file);
        // Unreadable and free-format sources are errors. They keep their own decode flag and skip
        // the remaining checks.
        if (!facts.readable) {
            finding(Level::Error, position, QStringLiteral("The file cannot be read"),
                    QStringLiteral("not burnt: take the track off the list"));
            plan.decode.append(decoded);
            continue;
        }
        if (facts.freeFormat) {
            finding(Level::Error, position, QStringLiteral("Free-format MP3"),
                    QStringLiteral("not burnt: few players play it and it cannot be decoded; "
                                   "take the track off the list"));
            plan.decode.append(decoded);
            continue;
        }
        // A rate of 0 on either side, meaning unset or unknown, is never a mismatch.
        const bool wrongRate = profile.sampleRate > 0 && facts.sampleRate > 0 &&
                               facts.sampleRate != profile.sampleRate;
        const bool cover = coverTooLarge(facts, profile);
        // A track marked for decoding is always decoded. Its warnings only say what decoding will
        // change.
        if (decoded) {
            if (wrongRate) {
                finding(Level::Warning, position,
                        QStringLiteral("%1 source").arg(rateText(facts.sampleRate)),
                        QStringLiteral("resampled to %1").arg(rateText(profile.sampleRate)));
            }
            if (profile.constantBitrate && track.vbr) {
                finding(Level::Warning, position, QStringLiteral("VBR format"),
                        QStringLiteral("written CBR at %1").arg(bitrateText(track.bitrateKbps)));
            }
            if (cover) {
                finding(Level::Warning, position, coverText(facts), QStringLiteral("left out"));
            }
            plan.decode.append(true);
            continue;
        }
        // A source that is not an MP3 and not marked for decoding is written unchanged, with a
        // warning.
        if (!facts.mp3) {
            finding(Level::Warning, position, QStringLiteral("Not an MP3 file"),
                    QStringLiteral("written as it is: players of this profile may not play it"));
            plan.decode.append(false);
            continue;
        }
        const bool vbr = profile.constantBitrate && facts.variableBitrate;
        // A conforming MP3 is never decoded. A non-conforming one is decoded only when the profile
        // has decodeToConform. Example: a 48 kHz VBR MP3 against a 44.1 kHz CBR profile with
        // decodeToConform gives two warnings and decode true.
        const bool mend = profile.decodeToConform && (wrongRate || vbr || cover);
        const QString left = QStringLiteral("left as it is: some players skip it");
        if (wrongRate) {
            finding(Level::Warning, position,
                    QStringLiteral("%1 MP3").arg(rateText(facts.sampleRate)),
                    mend ? QStringLiteral("will be decoded to %1").arg(rateText(profile.sampleRate))
                         : left);
        }
        if (vbr) {
            finding(Level::Warning, position, QStringLiteral("VBR MP3"),
                    mend ? QStringLiteral("will be decoded to CBR at %1")
                               .arg(bitrateText(track.bitrateKbps))
                         : left);
        }
        if (cover) {
            finding(Level::Warning, position, coverText(facts),
                    mend ? QStringLiteral("will be decoded without it")
                         : QStringLiteral("left as it is: some players stop on it"));
        }
        plan.decode.append(mend);
    }

    // The names: asked for, cut, numbered, and what libisofs makes of them.
    QStringList wanted;
    for (qsizetype index = 0; index < tracks.size(); ++index) {
        QString name = wantedName(tracks[index], plan.decode[index], profile);
        if (profile.playOrderPrefix) {
            name = positionPrefix(index + 1, tracks.size()) + name;
        }
        wanted.append(name);
    }
    // An ".m3u8" is added only when some wanted name falls outside Latin-1. With no tracks, no
    // playlist is planned.
    if (profile.playlist && !tracks.isEmpty()) {
        const QString base = playlistBase(volumeId);
        plan.playlists.append(base + QStringLiteral(".m3u"));
        if (!std::all_of(wanted.begin(), wanted.end(), fitsLatin1)) {
            plan.playlists.append(base + QStringLiteral(".m3u8"));
        }
    }
    const engines::DiscFormat format = discFormat(profile);
    // Playlist names come after the track names, so a name index below tracks.size() belongs to
    // track index + 1.
    const engines::discwriter::NamePlan names =
        engines::discwriter::planDiscNames(wanted + plan.playlists, format);
    const qsizetype files = wanted.size() + plan.playlists.size();
    // Playlists count toward the limit: 99 tracks, 1 playlist and maxFiles 99 ask for 1 track to
    // be taken off. This check runs before the naming error, so both can be reported.
    if (profile.maxFiles > 0 && files > profile.maxFiles) {
        finding(Level::Error, 0,
                QStringLiteral("%1 files on the disc; players of this profile read at most %2")
                    .arg(files)
                    .arg(profile.maxFiles),
                QStringLiteral("not burnt: take %1 tracks off the list, split it over several "
                               "discs or choose another profile")
                    .arg(files - profile.maxFiles));
        // back() is the finding appended just above, which fileLimit marks as the file-count
        // error.
        plan.findings.back().fileLimit = true;
        plan.tooManyFiles = true;
    }
    // When naming failed, names and fileSystemBytes stay empty, and the plan returns before the
    // name checks and the sorting.
    if (!names.error.isEmpty()) {
        finding(Level::Error, 0, names.error, QStringLiteral("not burnt: rename the track"));
        return plan;
    }
    plan.names = names.names;
    plan.fileSystemBytes = names.fileSystemBytes;
    for (qsizetype index = 0; index < plan.names.size(); ++index) {
        const PlannedName& name = plan.names[index];
        // Playlist names get position 0 and are reported as the disc.
        const int position = index < tracks.size() ? static_cast<int>(index + 1) : 0;
        if (profile.maxFolderLevels > 0 && folderLevels(name.chosen) > profile.maxFolderLevels) {
            finding(Level::Error, position,
                    QStringLiteral("%1 folder levels; players of this profile read at most %2")
                        .arg(folderLevels(name.chosen))
                        .arg(profile.maxFolderLevels),
                    QStringLiteral("not burnt"));
        }
        // A numbered name is reported as a clash only, even if it was also shortened.
        if (name.numbered) {
            finding(Level::Warning, position,
                    QStringLiteral("Another file has the name \"%1\"").arg(name.wanted),
                    QStringLiteral("written as \"%1\"").arg(name.chosen));
        } else if (name.shortened) {
            finding(Level::Warning, position,
                    QStringLiteral("Name longer than %1 characters").arg(profile.jolietNameUnits),
                    QStringLiteral("shortened to \"%1\"").arg(name.chosen));
        }
        // Checked apart from numbering and shortening: the Joliet form can differ from the chosen
        // name in either case.
        if (name.written.joliet != name.chosen) {
            finding(Level::Warning, position,
                    QStringLiteral("Characters Joliet cannot hold in \"%1\"").arg(name.chosen),
                    QStringLiteral("shown as \"%1\" by Joliet readers").arg(name.written.joliet));
        }
    }
    // Errors come before warnings, and within a level findings are ordered by track, with disc
    // findings (0) first. stable_sort keeps the order in which findings of the same level and
    // track were added.
    std::stable_sort(plan.findings.begin(), plan.findings.end(),
                     [](const DiscFinding& a, const DiscFinding& b) {
                         if (a.level != b.level) {
                             return a.level == DiscFinding::Level::Error;
                         }
                         return a.track < b.track;
                     });
    return plan;
}

QString findingText(const DiscFinding& finding, const DiscPlan& plan) {
    QString where = QStringLiteral("Disc");
    // Track 0 means the disc. A track's wanted name is shown only when names were planned, as in
    // "Warning: Track 3 (03 - a.mp3): VBR MP3: …".
    if (finding.track > 0) {
        const qsizetype index = finding.track - 1;
        where = QStringLiteral("Track %1").arg(finding.track);
        if (index < plan.names.size()) {
            where += QStringLiteral(" (%1)").arg(plan.names[index].wanted);
        }
    }
    const QString level = finding.level == DiscFinding::Level::Error ? QStringLiteral("Error")
                                                                     : QStringLiteral("Warning");
    return QStringLiteral("%1: %2: %3: %4").arg(level, where, finding.problem, finding.outcome);
}

} // namespace vantrel::tracks
