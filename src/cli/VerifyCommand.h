#pragma once

#include <QStringList>

namespace vantrel::cli {

inline constexpr const char* kVerifyUsage =
    "verify [--] IMAGE.iso | verify --drive LETTER\n"
    "                              check a disc against its recorded checksums";

// Exit 0 when every file matches, 1 when one does not or the disc cannot be
// read, 2 when the disc has no recorded checksums (or bad usage).
int runVerify(const QStringList& arguments);

} // namespace vantrel::cli
