#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel::app {

// What the program was asked to open: `vantrel [FILE|FOLDER|LIST.abp]...`,
// or the exact command line "-st" (the main window loads hidden).
//
// Paths are made absolute against the folder the program was started in, so
// a running copy that takes them over (RunningCopy.h) opens the same files.
// Names are taken from the raw argument bytes: a name the program cannot
// carry as text is reported instead of being changed into another name.
struct ProgramArguments {
    bool hidden = false;
    // ".abp" files, opened as File > Open does, in command-line order.
    QStringList listFiles;
    // Files and folders, added as the Add command adds them, in order.
    QStringList tracks;
    // One line per argument that was ignored, for standard error.
    QStringList ignored;

    bool opensSomething() const { return !listFiles.isEmpty() || !tracks.isEmpty(); }
};

// `arguments` without the program name; `workingFolder` as bytes.
ProgramArguments ParseProgramArguments(const QList<QByteArray>& arguments,
                                       const QByteArray& workingFolder);

// The working folder as the system names it (bytes, not decoded).
QByteArray CurrentFolder();

// The command line of this process, from the raw argv bytes: QCoreApplication
// decodes them lossily.
QList<QByteArray> RawArguments(int argc, const char* const* argv);

// A folder's audio files (the supported-file test), its own files first in
// name order, then each subfolder's the same way; symbolic links to folders
// are not followed, so a link loop cannot run for ever. A file stays as it is.
QStringList ExpandFolders(const QStringList& paths);

} // namespace vantrel::app
