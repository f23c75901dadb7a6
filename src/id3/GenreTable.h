#pragma once

#include <QString>

namespace vantrel::id3 {

// The name of an ID3v1 genre code (0..147, 123 not held); "" otherwise.
QString genreName(int code);

} // namespace vantrel::id3
