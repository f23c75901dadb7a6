#pragma once

#include <QString>
#include <QStringList>

// The history file of the path box: "PathHistory" in the program home, the
// most recently listed folders first, at most kPathHistoryLines of them.
namespace vantrel::browser {

inline constexpr int kPathHistoryLines = 16;

QString PathHistoryFile();

// Every line of the history file (created empty when missing).
QStringList ReadPathHistory();

// Moves `text` to the top of the history file (adding it when it is not in
// it; lines compare exactly, letter case included) and keeps the first 16.
// An error leaves the file as it was.
void RangeComboLast(const QString& text);

} // namespace vantrel::browser
