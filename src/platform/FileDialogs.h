#pragma once

#include "platform/StartFolderMemory.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The open, save, folder and colour dialogs every window uses. Each is a thin
// wrapper over Qt's dialog; tests install a script that answers instead of a
// user, so no dialog is ever shown while one is installed.
namespace vantrel::platform {

// One filter entry: the text the list shows and the patterns it matches
// ("*.wav; *.mp3", separated by ";" or spaces).
struct FileFilter {
    QString description;
    QString pattern;
};

// What the file dialogs return. Names[1] ... Names[Count] are the chosen
// names without folder; Names[0] holds the full path when one file was chosen
// in the open dialog, otherwise "". A caller joins Folder and a name with
// "/" unless Folder already ends with "/".
struct FileDialogResult {
    qint16 Count = 0;
    QStringList Names;
    QString Folder;
    bool Cancelled = true;
};

// The shared dialog record: callers set the title and the filters, the
// wrappers the rest.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QList<FileFilter> filters;
    QString startFolder; // the folder the dialog opens in
    QString initialName; // the name it offers; one its own filters list, or ""
    bool centreOnOwner = true;
};

// Answers a file dialog: the chosen full paths, empty for Cancel.
using FileDialogScript = std::function<QStringList(const FileDialogRequest&)>;

struct FolderRequest {
    QString title;
    QString initialFolder;
    QString root;
};
// Answers the folder picker: the chosen folder, "" for Cancel.
using FolderScript = std::function<QString(const FolderRequest&)>;

// Answers the colour picker: the chosen colour, nullopt for Cancel.
using ColorScript = std::function<std::optional<QColor>(bool centreOnOwner)>;

// The open-files dialog, several files allowed, starting at the remembered
// folder (the user's home when none is). One chosen file becomes the
// remembered start; several make their folder the start. A remembered file is
// offered again only when one of `filters` matches its name.
FileDialogResult ShowOpenFilesDialog(QWidget* owner, bool centreOnOwner, const QString& title,
                                     const QList<FileFilter>& filters);
// The save-file dialog, asking before it replaces an existing file. It
// opens in the remembered folder and offers only `initialName`. Folder ends
// with "/".
FileDialogResult ShowSaveFileDialog(QWidget* owner, const QString& initialName, bool centreOnOwner,
                                    const QString& title, const QList<FileFilter>& filters);
// The folder picker; "" when cancelled. A root that does not exist is ignored.
QString BrowseForFolder(const QString& title, const QString& initialFolder, QWidget* owner,
                        bool showStatus = true, const QString& root = {}, bool newStyle = true,
                        bool includeFiles = false);
// The colour picker, starting on `initial` with the program's custom colours
// (set once per run; the user's changes last until the program ends).
// Returns 0x00BBGGRR, or -1 when cancelled.
qint64 ShowColorDialog(QWidget* owner, bool centreOnOwner, const QColor& initial = Qt::white);

// The custom colour slots the picker starts with, as red, green, blue.
QList<QColor> initialCustomColors();

// Scripts for tests, installed for the lifetime of the object; scopes nest.
class ScopedFileDialogScript {
public:
    explicit ScopedFileDialogScript(FileDialogScript script);
    ~ScopedFileDialogScript();
    ScopedFileDialogScript(const ScopedFileDialogScript&) = delete;
    ScopedFileDialogScript& operator=(const ScopedFileDialogScript&) = delete;

private:
    FileDialogScript m_previous;
};

class ScopedFolderScript {
public:
    explicit ScopedFolderScript(FolderScript script);
    ~ScopedFolderScript();
    ScopedFolderScript(const ScopedFolderScript&) = delete;
    ScopedFolderScript& operator=(const ScopedFolderScript&) = delete;

private:
    FolderScript m_previous;
};

class ScopedColorScript {
public:
    explicit ScopedColorScript(ColorScript script);
    ~ScopedColorScript();
    ScopedColorScript(const ScopedColorScript&) = delete;
    ScopedColorScript& operator=(const ScopedColorScript&) = delete;

private:
    ColorScript m_previous;
};

} // namespace vantrel::platform
