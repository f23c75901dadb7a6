#pragma once

#include <QByteArray>
#include <QString>

// The notes file: "Notes" in the program home, the note's text with CR-LF
// line ends followed by one CR-LF, UTF-8 (a file that is not valid UTF-8 is
// read as Latin-1; LF line ends are read too).
namespace vantrel::tools {

QString NotesFilePath();

// The text the notes box shows for the file at `path`, read line by line.
// A missing file is created empty first. A file with no more than one empty
// line gives "". Line breaks in the result are "\n", as the box keeps them.
// *readable turns false when the file could not be created or read.
QString ReadNotesFile(const QString& path, bool* readable = nullptr);

// What the file holds for the box's text.
QByteArray NotesFileContents(const QString& boxText);

// Replaces the file in one step; a failure leaves the old file whole and
// says why in *error.
bool WriteNotesFile(const QString& path, const QString& boxText, QString* error = nullptr);

} // namespace vantrel::tools
