/*
 * A modal dialog that renames the file whose path a properties window's source box holds. Run puts
 * the file-name part of that path into the name box and executes the dialog. OK calls cmdOK_Click,
 * which passes the old path and the typed name to RenameTrackFile. Only a non-empty result is
 * written back into the source box, and only then does the dialog accept; the caller then compares
 * the box with its earlier text.
 */
#include "trackprops/frmFileRenameTaskProp.h"

#include "platform/Icons.h"
#include "tracks/Functions.h"
#include "ui/EntryDialog.h"
#include "ui/TrackFileRename.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantrel::trackprops {

frmFileRenameTaskProp::frmFileRenameTaskProp(QPlainTextEdit* TextBoxFileName, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_source(TextBoxFileName), txtFileName(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmFileRenameTaskProp"));
    setWindowTitle(QStringLiteral("Rename File"));
    setWindowIcon(platform::themeIcon(QStringLiteral("edit-rename")));
    setModal(true);
    auto* lblPrompt = new QLabel(QStringLiteral("Type the new file name:"), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(320);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    tracks::LayOutEntryDialog(this, txtFileName, cmdOK, cmdCancel, lblPrompt);
    connect(cmdOK, &QPushButton::clicked, this, &frmFileRenameTaskProp::cmdOK_Click);
}

bool frmFileRenameTaskProp::cmdOK_Click() {
    // A null source box gives an empty old path.
    const QString oldPath = m_source ? m_source->toPlainText() : QString();
    const QString newPath = tracks::RenameTrackFile(oldPath, txtFileName->text(), this);
    // An empty result means the rename did not happen. The dialog stays open, so the user can type
    // another name or cancel.
    if (newPath.isEmpty()) {
        return false;
    }
    m_source->setPlainText(newPath);
    accept();
    return true;
}

void frmFileRenameTaskProp::Run(QPlainTextEdit* TextBoxFileName, QWidget* owner) {
    frmFileRenameTaskProp dialog(TextBoxFileName, owner);
    // The box starts with only the name part, so the typed text is a name and not a path.
    dialog.txtFileName->setText(tracks::FileNamePart(TextBoxFileName->toPlainText()));
    if (owner) {
        dialog.adjustSize();
        // adjustSize comes first so rect() has the laid-out size. The dialog is then centred over
        // the owner's geometry.
        dialog.move(owner->geometry().center() - dialog.rect().center());
    }
    dialog.exec();
}

} // namespace vantrel::trackprops
