// The main window's side of the tracks list: adding files (dialog and
// drops), the list files, the auto-saved list, and the drive band's choice.
#include "app/ProgramArguments.h"
#include "app/frmMain.h"
#include "platform/FileDialogs.h"
#include "platform/Identity.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramHome.h"
#include "settings/ProgramOptions.h"
#include "tracks/ProgramState.h"
#include "tracks/TrackSettingsFile.h"
#include "tracks/TracksListFile.h"
#include "ui/ProgramMessage.h"
#include "ui/TracksListWindow.h"
#include "ui/frmStat.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

namespace vantrel::app {

namespace {

// The auto-saved list sits in the program home under a fixed name. AutoSaveTracksList is what
// writes it.
QString autoSavePath() {
    return platform::programFile(QStringLiteral("tracks_tmp"));
}

// A function-local static that is built on the first call. Every later call returns the same list
// by reference.
const QList<platform::FileFilter>& audioFilter() {
    static const QList<platform::FileFilter> filter{
        {QStringLiteral("Audio files (*.wav; *.mp3; *.wma; *.ogg; *.ape)"),
         QStringLiteral("*.wav; *.mp3; *.wma; *.ogg; *.ape")}};
    return filter;
}

const QList<platform::FileFilter>& listFilter() {
    static const QList<platform::FileFilter> filter{
        {QStringLiteral(" (*.abp)"), QStringLiteral("*.abp")}};
    return filter;
}

// Gives true only for a Yes answer. Any other answer counts as a refusal.
bool confirmReplace(QWidget* parent, const QString& path) {
    return tracks::AskProgramMessage(
               parent,
               QStringLiteral("The file ") + path +
                   QStringLiteral(" already exists.\n\nDo you want to replace it?"),
               platform::MessageIcon::Question,
               platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

// Adds a "/" only when the folder lacks one. "/music" and "/music/" both give "/music/a.mp3" for
// "a.mp3".
QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Keeps only the URLs that name local files, in the order given. A null mime data, or one holding
// only remote URLs, gives an empty list, and HandleDropEvent then declines the drag.
QStringList localFiles(const QMimeData* data) {
    QStringList paths;
    if (!data) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

// The hourglass for the length of a scope; toolbar clicks are ignored
// meanwhile.
class Hourglass {
public:
    // Qt stacks override cursors, so each constructor's push is undone by exactly one pop in the
    // destructor. Copying is deleted so that one push cannot be popped twice.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

} // namespace

bool frmMain::SaveTask(const QString& sPath) {
    // The wait cursor stays for the whole write, because busy lives until the save returns.
    const Hourglass busy;
    return tracks::SaveTracksList(*m_tracks, sPath, cProgressBar1);
}

namespace {

// Rows are numbered from 1 here, so row runs from 1 to Rows(). Two lists match exactly when their
// serialized track settings are equal, byte for byte.
QByteArray listFingerprint(const tracks::TracksModel& tracks) {
    QList<tracks::TrackSettings> all;
    for (int row = 1; row <= tracks.Rows(); ++row) {
        all.append(tracks::TrackSettingsOf(tracks, row));
    }
    return tracks::TrackSettingsContents(all);
}

} // namespace

void frmMain::RememberSavedList() {
    // Called only after a successful save or open. From then on, HasUnsavedList compares against
    // the list as it was written or read.
    m_savedList = listFingerprint(*m_tracks);
}

bool frmMain::HasUnsavedList() const {
    if (m_savedList.isEmpty()) {
        // Nothing saved or opened yet: an empty list has nothing to lose.
        return m_tracks->Rows() > 0;
    }
    // Example: after a 3-track list is opened, removing one track changes the fingerprint, so this
    // returns true until the next save.
    return listFingerprint(*m_tracks) != m_savedList;
}

bool frmMain::ConfirmCloseWithUnsavedList() {
    if (!HasUnsavedList()) {
        return true;
    }
    // Yes allows the close only if the save succeeds. No allows it without saving. Cancel, or any
    // other answer, keeps the window open.
    switch (tracks::AskProgramMessage(this, UnsavedListText(), platform::MessageIcon::Question,
                                      platform::MessageButtons::YesNoCancel)) {
    case platform::MessageAnswer::Yes:
        return SaveListCommand();
    case platform::MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

QString frmMain::UnsavedListText() {
    return QStringLiteral("The tracks list has changes that are not saved.\n\n"
                          "Save them before closing?");
}

bool frmMain::OpenTask(const QString& sPath) {
    return tracks::OpenTracksList(*m_tracks, sPath, this);
}

void frmMain::AddDroppedFiles(const QStringList& paths) {
    QStringList supported;
    for (const QString& path : paths) {
        if (tracks::IsSupportedAudioFile(path)) {
            supported << path;
        }
    }
    // Unsupported files are filtered out first, so a drop with nothing usable never hides the
    // window.
    if (supported.isEmpty()) {
        return;
    }
    const bool wasVisible = isVisible();
    hide();
    {
        tracks::frmStat adding(this);
        adding.AddToDataBurnList(supported, *m_tracks, this);
    }
    if (wasVisible) {
        show();
    }
}

void frmMain::AddThroughDialog() {
    // Repeats so that several batches can be added in turn. It ends on Cancel, or after one batch
    // when the option asks to close.
    for (;;) {
        const platform::FileDialogResult chosen = platform::ShowOpenFilesDialog(
            this, true, QStringLiteral("Select files"), audioFilter());
        if (chosen.Cancelled) {
            return;
        }
        QStringList paths;
        // Names is read from index 1 up to Count, never past its size. Index 0 is not treated as a
        // file.
        for (int i = 1; i <= chosen.Count && i < chosen.Names.size(); ++i) {
            paths << joinPath(chosen.Folder, chosen.Names.at(i));
        }
        AddTracks(paths);
        if (settings::ProgramOptions.CloseAddWindowAfterAddingFiles) {
            return;
        }
    }
}

void frmMain::AddTracks(const QStringList& paths) {
    tracks::frmStat adding(this);
    adding.AddToDataBurnList(paths, *m_tracks, this);
}

void frmMain::OpenFromOutside(const QStringList& listFiles, const QStringList& paths) {
    // List files are opened in the order given, then the folders in paths are expanded and added.
    // The auto-save runs whenever anything was passed in, even if nothing could be added.
    for (const QString& list : listFiles) {
        OpenTask(list);
    }
    if (const QStringList files = ExpandFolders(paths); !files.isEmpty()) {
        AddTracks(files);
    }
    if (!listFiles.isEmpty() || !paths.isEmpty()) {
        AutoSaveTracksList();
    }
}

bool frmMain::SaveListCommand() {
    // Returns true only when the list was written. ConfirmCloseWithUnsavedList treats false as "do
    // not close", so an empty list cannot be saved through this path.
    if (m_tracks->Rows() == 0) {
        return false;
    }
    const platform::FileDialogResult chosen = platform::ShowSaveFileDialog(
        this, QString(), true, QStringLiteral("Save Tracks List"), listFilter());
    if (chosen.Cancelled || chosen.Names.size() < 2) {
        return false;
    }
    const QString asChosen = chosen.Folder + chosen.Names.at(1);
    QString path = asChosen;
    // The check is case-sensitive, so "songs.ABP" becomes "songs.ABP.abp".
    if (!path.endsWith(QLatin1String(".abp"), Qt::CaseSensitive)) {
        path += QStringLiteral(".abp");
    }
    // The dialog asked before replacing the name it was given, not this one.
    if (path != asChosen && QFileInfo::exists(path) && !confirmReplace(this, path)) {
        return false;
    }
    // On failure the fingerprint is not refreshed, so the list still counts as unsaved.
    if (!SaveTask(path)) {
        tracks::AskProgramMessage(this,
                                  QStringLiteral("The tracks list could not be saved in ") + path +
                                      QLatin1Char('.'),
                                  platform::MessageIcon::Critical, platform::MessageButtons::Ok);
        return false;
    }
    RememberSavedList();
    return true;
}

void frmMain::OpenListCommand() {
    const platform::FileDialogResult chosen =
        platform::ShowOpenFilesDialog(this, true, QStringLiteral("Open Tracks List"), listFilter());
    if (chosen.Cancelled || chosen.Names.size() < 2) {
        return;
    }
    // Only the first chosen name is opened. A failed open keeps the earlier fingerprint as the
    // comparison base.
    if (OpenTask(joinPath(chosen.Folder, chosen.Names.at(1)))) {
        RememberSavedList();
    }
}

void frmMain::AutoSaveTracksList() {
    // A command that ended the program (the power-off after a burn) must not
    // bring back the list its clean exit deleted.
    if (m_shutDownDone) {
        return;
    }
    // An empty list is not auto-saved, so an earlier auto-save file is left as it was.
    if (m_tracks->Rows() > 0 && settings::ProgramOptions.AutoSaveTracksList) {
        SaveTask(autoSavePath());
    }
}

bool frmMain::HandleDropEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!localFiles(drag->mimeData()).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (paths.isEmpty()) {
            return false;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Added once the drop is over, so the dragging program is not kept
        // waiting while the files are read.
        QMetaObject::invokeMethod(
            this, [this, paths] { AddDroppedFiles(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

int frmMain::DrivePosition() const {
    // Gives -1 when the combo does not exist. This matches Qt's index for "no current item".
    return cboDrv ? cboDrv->currentIndex() : -1;
}

int frmMain::SpeedPosition() const {
    return cboSpeed ? cboSpeed->currentIndex() : -1;
}

} // namespace vantrel::app
