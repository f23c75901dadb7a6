#pragma once

#include <QStringList>

namespace vantrel::cli {

inline constexpr const char* kBurnUsage =
    "burn LIST.abp|FILE... --drive LETTER [--volume-id ID] [--speed KBS] [--jobs N]\n"
    "                              [--profile car|computer|custom] [--loudness track|album|off]\n"
    "                              [--yes] [--verify] [--fit] [--fit-floor KBPS] [--split]\n"
    "                              [--copies N]\n"
    "                              decode the tracks to MP3 (N at once, by default one per\n"
    "                              core), levelled to even loudness if asked, and write\n"
    "                              them as a disc; --fit lowers the bit rate until the list\n"
    "                              fits (not below KBPS), --split writes it over several\n"
    "                              discs, --copies writes each disc N times";

// The exit code of a burn that left out some of the files it was given
// (written without them only with --yes); 1 is any other failure.
inline constexpr int kExitTracksLeftOut = 3;

int runBurn(const QStringList& arguments);

} // namespace vantrel::cli
