#pragma once

#include "settings/DiscProfiles.h"

#include <QStringList>

#include <optional>

namespace vantrel::engines {
class TranscodeEngine;
}
namespace vantrel::tracks {
class TracksModel;
}

namespace vantrel::cli {

// The files that inputs name: a list file (".abp") gives its tracks, any
// other input is a file. Nothing, after saying which on standard error,
// when a list file cannot be read.
std::optional<QStringList> expandTrackInputs(const QStringList& inputs);

// What adding the files named on the command line gave.
struct AddedFiles {
    // Files named, each once: a file named twice (two lists, a list and its
    // file) goes onto the disc once.
    qsizetype named = 0;
    // Named files that are no track (standard error said why).
    qsizetype leftOut = 0;
};

// Adds the files as tracks with the program's defaults, saying on standard
// error which were left out and why, which were named twice, and when none
// remains.
AddedFiles addTrackFiles(const QStringList& paths, tracks::TracksModel& tracks,
                         engines::TranscodeEngine& transcoder);

// Takes "--profile NAME" (car, computer or custom) out of the options before
// "--" into *chosen (left empty when not given). False, after saying why, for
// a name that is no profile.
bool takeProfileOption(QStringList& arguments, std::optional<settings::DiscProfileId>* chosen);

// The profile named, or else the one the settings choose.
settings::DiscProfile profileToUse(std::optional<settings::DiscProfileId> chosen);

} // namespace vantrel::cli
