#pragma once

#include <QByteArray>

namespace vantrel::id3 {

class TagFile;

// Replaces bytes [offset, offset + oldLength) of the file with newBytes by
// writing a complete new file in the same folder and renaming it over the
// original (symbolic links are followed, permissions kept). A crash at any
// moment leaves the old or the new file, whole; a failure (disk full, no
// permission) removes the new file and leaves the original untouched.
void replaceRegion(const TagFile& original, qint64 offset, qint64 oldLength,
                   const QByteArray& newBytes);

} // namespace vantrel::id3
