/*
 * Wraps Qt's file, folder and colour dialogs in free functions, each of which checks its own
 * script slot first and builds a real dialog only when that slot is empty. The open and save
 * wrappers fill a FileDialogRequest from the remembered start path, pass it to runFileDialog and
 * turn the chosen paths into a FileDialogResult. The start path goes through the installed
 * StartFolderMemory when it has a reader or writer, and otherwise through a static kept for this
 * run. The Scoped classes swap a script into a slot and put back the previous one when destroyed.
 */
#include "platform/FileDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace vantrel::platform {

namespace {

// Function-local statics, so each slot exists from its first use; an empty std::function means no
// script is installed.
FileDialogScript& fileScript() {
    static FileDialogScript script;
    return script;
}

FolderScript& folderScript() {
    static FolderScript script;
    return script;
}

ColorScript& colorScript() {
    static ColorScript script;
    return script;
}

// The start folder of this run when no store is installed.
QString& runStartFolder() {
    static QString folder;
    return folder;
}

// The reader and writer are checked separately, so a memory with only one of them falls back to
// the run's own folder for the other.
QString rememberedStart() {
    const StartFolderMemory& memory = startFolderMemory();
    return memory.read ? memory.read() : runStartFolder();
}

void rememberStart(const QString& path) {
    const StartFolderMemory& memory = startFolderMemory();
    if (memory.write) {
        memory.write(path);
    } else {
        runStartFolder() = path;
    }
}

// A remembered start may name a file (the last one chosen), a folder, or
// something that has gone since; the dialog opens in the nearest folder that
// exists, the user's home at the latest.
QString existingStart(const QString& remembered) {
    if (remembered.isEmpty()) {
        return QDir::homePath();
    }
    QFileInfo info(remembered);
    if (info.isDir()) {
        return info.absoluteFilePath();
    }
    QString folder = info.absolutePath();
    // Climbs parent folders until one exists and stops at the root; for example,
    // /home/u/gone/x.wav, with gone deleted, ends at /home/u.
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/")) {
        folder = QFileInfo(folder).absolutePath();
    }
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QStringList patternsOf(const FileFilter& filter) {
    // Any run of semicolons and blanks splits the patterns, so "*.wav; *.mp3" gives *.wav and
    // *.mp3. The expression is static, so it is built only once.
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return filter.pattern.split(separators, Qt::SkipEmptyParts);
}

// Qt's filter text: the description as shown, then the patterns in the
// parentheses Qt reads them from (hidden by HideNameFilterDetails).
QString qtFilter(const FileFilter& filter) {
    const QStringList patterns = patternsOf(filter);
    return filter.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

// The remembered path names a file when one file was chosen last; it is
// offered again only to a dialog whose filters list such files, so the
// list dialogs never offer an audio file and the add dialog never a list.
QString offeredName(const QString& remembered, const QList<FileFilter>& filters) {
    const QFileInfo info(remembered);
    if (remembered.isEmpty() || !info.isFile()) {
        return {};
    }
    for (const FileFilter& filter : filters) {
        if (QDir::match(patternsOf(filter), info.fileName())) {
            return info.fileName();
        }
    }
    return {};
}

QStringList qtFilters(const QList<FileFilter>& filters) {
    QStringList out;
    for (const FileFilter& filter : filters) {
        out << qtFilter(filter);
    }
    return out;
}

// adjustSize comes first so that width and height are the dialog's real size before the centre
// offset is taken. The area is the owner's top-level frame when asked for, and otherwise the
// owner's screen, or the primary screen when there is no owner.
void centre(QWidget& dialog, QWidget* owner, bool onOwner) {
    dialog.adjustSize();
    QRect area;
    if (onOwner && owner) {
        area = owner->window()->frameGeometry();
    } else if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
}

QStringList runFileDialog(QWidget* owner, const FileDialogRequest& request) {
    // The request is fully filled before the script runs, so a script sees the same start folder
    // and offered name the real dialog would get.
    if (const FileDialogScript& script = fileScript()) {
        return script(request);
    }
    QFileDialog dialog(owner, request.title);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setNameFilters(qtFilters(request.filters));
    if (request.kind == FileDialogRequest::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!request.startFolder.isEmpty()) {
        dialog.setDirectory(request.startFolder);
    }
    if (!request.initialName.isEmpty()) {
        dialog.selectFile(request.initialName);
    }
    centre(dialog, owner, request.centreOnOwner);
    // Rejecting or closing the dialog gives an empty list, which the callers treat as Cancel.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

FileDialogResult cancelled() {
    return FileDialogResult{};
}

} // namespace

FileDialogResult ShowOpenFilesDialog(QWidget* owner, bool centreOnOwner, const QString& title,
                                     const QList<FileFilter>& filters) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = title;
    request.filters = filters;
    request.centreOnOwner = centreOnOwner;
    const QString remembered = rememberedStart();
    request.startFolder = existingStart(remembered);
    request.initialName = offeredName(remembered, filters);

    QStringList chosen = runFileDialog(owner, request);
    // Empty strings are dropped, so a script that answers {""} counts as Cancel.
    chosen.removeAll(QString());
    if (chosen.isEmpty()) {
        return cancelled();
    }
    FileDialogResult result;
    result.Cancelled = false;
    // Count is a qint16, so it is capped at 32767, and the loop below lists only that many names.
    result.Count = static_cast<qint16>(std::min<qsizetype>(chosen.size(), 32767));
    if (chosen.size() == 1) {
        const QString path = QFileInfo(chosen.first()).absoluteFilePath();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Folder has no trailing slash: /music/a.wav gives Folder /music and Names
        // {"/music/a.wav", "a.wav"}. For /a.wav the slash is at 0, so Folder is "".
        result.Folder = path.left(std::max<qsizetype>(slash, 0));
        result.Names = {path, path.mid(slash + 1)};
        rememberStart(path);
        return result;
    }
    // Several files come from one folder: the dialog's own.
    const QFileInfo first(chosen.first());
    // The folder comes from the first file, and every name is made relative to it with
    // relativeFilePath.
    result.Folder = first.absolutePath();
    const QDir folder(result.Folder);
    // Names[0] stays empty when several files are chosen, so the names start at index 1 as they do
    // for one file.
    result.Names << QString();
    for (qsizetype i = 0; i < result.Count; ++i) {
        result.Names << folder.relativeFilePath(QFileInfo(chosen.at(i)).absoluteFilePath());
    }
    // The next dialog opens where these came from, as after one file.
    rememberStart(result.Folder);
    return result;
}

FileDialogResult ShowSaveFileDialog(QWidget* owner, const QString& initialName, bool centreOnOwner,
                                    const QString& title, const QList<FileFilter>& filters) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = title;
    request.filters = filters;
    request.initialName = initialName;
    request.centreOnOwner = centreOnOwner;
    // The folder of the remembered path, never its file: that name belongs
    // to another kind of file.
    request.startFolder = existingStart(rememberedStart());

    const QStringList chosen = runFileDialog(owner, request);
    // Cancel and an empty first path both count as Cancel. A save never changes the remembered
    // start.
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return cancelled();
    }
    const QString path = QFileInfo(chosen.first()).absoluteFilePath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    FileDialogResult result;
    result.Cancelled = false;
    result.Count = 1;
    // Unlike the open dialog, Folder keeps its trailing slash: /out/list.m3u gives Folder /out/
    // and Names {"", "list.m3u"}.
    result.Folder = path.left(slash + 1);
    result.Names = {QString(), path.mid(slash + 1)};
    return result;
}

QString BrowseForFolder(const QString& title, const QString& initialFolder, QWidget* owner,
                        bool showStatus, const QString& root, bool newStyle, bool includeFiles) {
    // Qt's folder dialog has no status line; the current folder shows in its
    // own path box instead.
    Q_UNUSED(showStatus);
    Q_UNUSED(newStyle);
    FolderRequest request{title, initialFolder, root};
    // A root that is not a folder is cleared before the script sees it, so a test gets the same
    // request the real dialog would use.
    if (!root.isEmpty() && !QFileInfo(root).isDir()) {
        request.root.clear();
    }
    if (const FolderScript& script = folderScript()) {
        return script(request);
    }
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, !includeFiles);
    // The dialog starts at initialFolder when that folder exists, otherwise at the root, and
    // otherwise at the user's home.
    dialog.setDirectory(QFileInfo(initialFolder).isDir()
                            ? initialFolder
                            : (request.root.isEmpty() ? QDir::homePath() : request.root));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // cleanPath drops a trailing slash and any . or .. parts from the chosen folder.
    return QDir::cleanPath(dialog.selectedFiles().first());
}

QList<QColor> initialCustomColors() {
    QList<QColor> colours{{139, 155, 184}, {188, 213, 254}, {115, 172, 183}, {200, 249, 198},
                          {189, 194, 253}, {200, 249, 255}, {108, 213, 210}, {236, 164, 236}};
    // The eight program colours are padded with grey to 16 slots. The setter loop below also stops
    // at customCount if Qt has fewer slots.
    while (colours.size() < 16) {
        colours.append(QColor(160, 160, 160));
    }
    return colours;
}

qint64 ShowColorDialog(QWidget* owner, bool centreOnOwner, const QColor& initial) {
    // The slots are seeded once per run, so colours the user changes in the picker are not
    // overwritten on later calls.
    static bool customColoursSet = false;
    if (!customColoursSet) {
        customColoursSet = true;
        const QList<QColor> colours = initialCustomColors();
        for (int i = 0; i < colours.size() && i < QColorDialog::customCount(); ++i) {
            QColorDialog::setCustomColor(i, colours.at(i));
        }
    }
    std::optional<QColor> chosen;
    if (const ColorScript& script = colorScript()) {
        chosen = script(centreOnOwner);
    } else {
        QColorDialog dialog(initial, owner);
        centre(dialog, owner, centreOnOwner);
        if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.selectedColor();
        }
    }
    // Cancel, or a script that returns an invalid colour, gives -1.
    if (!chosen || !chosen->isValid()) {
        return -1;
    }
    // The colour is packed as 0x00BBGGRR; for example, red 255, green 128, blue 0 gives 0x0080FF.
    return static_cast<qint64>(chosen->red()) | (static_cast<qint64>(chosen->green()) << 8) |
           (static_cast<qint64>(chosen->blue()) << 16);
}

// std::exchange installs the new script and keeps the old one, which the destructor puts back. The
// slot is therefore right only when scopes end innermost first, as they do when they are locals.
ScopedFileDialogScript::ScopedFileDialogScript(FileDialogScript script)
    : m_previous(std::exchange(fileScript(), std::move(script))) {}
ScopedFileDialogScript::~ScopedFileDialogScript() {
    fileScript() = std::move(m_previous);
}

ScopedFolderScript::ScopedFolderScript(FolderScript script)
    : m_previous(std::exchange(folderScript(), std::move(script))) {}
ScopedFolderScript::~ScopedFolderScript() {
    folderScript() = std::move(m_previous);
}

ScopedColorScript::ScopedColorScript(ColorScript script)
    : m_previous(std::exchange(colorScript(), std::move(script))) {}
ScopedColorScript::~ScopedColorScript() {
    colorScript() = std::move(m_previous);
}

} // namespace vantrel::platform
