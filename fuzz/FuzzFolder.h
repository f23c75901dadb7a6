#pragma once

#include <QString>

namespace vantrel::id3::fuzz {

// A private folder for the target's input file, in memory where possible,
// removed when the process ends normally.
QString fuzzFolder();

} // namespace vantrel::id3::fuzz
