#pragma once

#include "tracks/TranslationLines.h"

#include <QString>
#include <QVector>

// The user-interface texts by line number, loaded from the translation file.
namespace vantrel::tracks {

inline constexpr int kTranslationSlots = 5001; // indices 0 to 5000
inline constexpr int kTranslationLines = 1000; // lines 1 to 1000 are read

// Error numbers LoadTranslation reports.
inline constexpr int kErrorFileNotFound = 53;
inline constexpr int kErrorInputPastEnd = 62;
inline constexpr int kErrorFileAccess = 75;

// Slot N holds line N of the file; slot 0 and 1001 to 5000 stay empty.
QVector<QString>& TranslationTable();

// Reads lines 1 to 1000 of the file into slots 1 to 1000 (UTF-8, or Latin-1
// when the file is not valid UTF-8; CR-LF or LF line ends). Returns 0 when
// all 1000 lines were read, otherwise an error number; the slots read so far
// keep their texts. Line 10 reading exactly "RTL" sets the right-to-left flag,
// only after a complete read.
int LoadTranslation(const QString& path);

// The text of line N (empty for any number outside the table).
QString TransLine(int line);
// A menu caption: "&" in front of line N, so its first letter is the access key.
QString MenuCaption(int line);

inline QString TransLine(Line line) {
    return TransLine(static_cast<int>(line));
}
inline QString MenuCaption(Line line) {
    return MenuCaption(static_cast<int>(line));
}

} // namespace vantrel::tracks
