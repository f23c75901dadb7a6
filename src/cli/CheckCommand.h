/*
 * Declares the check command's usage text and its entry point.
 */
#pragma once

#include <QStringList>

namespace vantrel::cli {

// The exit codes this text names are the values returned by the plan's exitCode.
inline constexpr const char* kCheckUsage =
    "check LIST.abp|FILE... [--profile car|computer|custom] [--volume-id ID]\n"
    "                              the names the disc would give every track and what breaks\n"
    "                              the profile; exit 0 clean, 1 warnings, 2 errors";

int runCheck(const QStringList& arguments);

} // namespace vantrel::cli
