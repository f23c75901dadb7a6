/*
 * A modal dialog that renames the file of the tracks model's selected row. RenameSelected asks
 * RenameTrackFile for the new path. On success it points the row's location, source and file-name
 * cells at that path and closes the dialog. Run fills the box with the current file name and shows
 * the dialog centred over its owner.
 */
#include "app/frmFileRename.h"

#include "platform/Icons.h"
#include "tracks/Functions.h"
#include "ui/EntryDialog.h"
#include "ui/TrackFileRename.h"

#include <QLineEdit>
#include <QPushButton>

namespace vantrel::app {

frmFileRename::frmFileRename(tracks::TracksModel& tracks, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_tracks(tracks), txtFileName(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmFileRename"));
    setWindowTitle(QStringLiteral("Rename File"));
    setWindowIcon(platform::themeIcon(QStringLiteral("edit-rename")));
    setModal(true);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(320);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    tracks::LayOutEntryDialog(this, txtFileName, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmFileRename::RenameSelected);
}

bool frmFileRename::RenameSelected() {
    const int row = m_tracks.SelectedRow();
    const QString oldPath = m_tracks.CellText(row, tracks::TrackColumn::Location);
    const QString newPath = tracks::RenameTrackFile(oldPath, txtFileName->text(), this);
    // An empty path means the rename failed. The row is left as it was and the dialog stays open
    // for another try.
    if (newPath.isEmpty()) {
        return false;
    }
    // All three cells are updated, so none of them still names the old file.
    m_tracks.SetCell(row, tracks::TrackColumn::Location, newPath);
    m_tracks.SetCell(row, tracks::TrackColumn::COL_FILE_AS_SOURCE, newPath);
    m_tracks.SetCell(row, tracks::TrackColumn::FileName, tracks::FileNamePart(newPath));
    accept();
    return true;
}

void frmFileRename::Run(tracks::TracksModel& tracks, QWidget* owner) {
    frmFileRename dialog(tracks, owner);
    // Shows the name only, not the folder. RenameSelected keeps the file in its folder.
    dialog.txtFileName->setText(
        tracks.CellText(tracks.SelectedRow(), tracks::TrackColumn::FileName));
    if (owner) {
        // adjustSize runs first so rect() has the final size when centring. Without an owner, the
        // position is left to the window system.
        dialog.adjustSize();
        dialog.move(owner->geometry().center() - dialog.rect().center());
    }
    dialog.exec();
}

} // namespace vantrel::app
