/*
 * Edits the volume ID of the next disc in a small modal dialog. The box is limited by
 * LimitToDiscLabel and laid out by the shared entry-dialog helper, and OK accepts. Ask runs the
 * whole cycle: it fills the box, centres the dialog on its owner and runs it modally. It returns
 * DiscVolumeId of the text after OK, or the unchanged current value otherwise.
 */
#include "burn/frmVolumeID.h"

#include "burn/DiscVolumeId.h"
#include "ui/EntryDialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace vantrel::burn {

frmVolumeID::frmVolumeID(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      txtVolumeID(new QLineEdit(this)), cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmVolumeID"));
    setWindowTitle(QStringLiteral("Volume ID"));
    setModal(true);
    txtVolumeID->setObjectName(QStringLiteral("txtVolumeID"));
    LimitToDiscLabel(txtVolumeID);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    txtVolumeID->setMinimumWidth(260);
    tracks::LayOutEntryDialog(this, txtVolumeID, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmVolumeID::VolumeID() const {
    return txtVolumeID->text();
}

void frmVolumeID::SetVolumeID(const QString& volumeId) {
    txtVolumeID->setText(volumeId);
    // The whole text is selected, so the first key typed replaces the old ID.
    txtVolumeID->selectAll();
}

QString frmVolumeID::Ask(QWidget* owner, const QString& current) {
    frmVolumeID dialog(owner);
    dialog.SetVolumeID(current);
    if (owner) {
        // Centred on its owner.
        dialog.adjustSize();
        // adjustSize first gives rect() its real size; with the owner centred at (500,400) and a
        // 300x100 dialog, rect().center() is (149,49), so the top-left goes to (351,351).
        dialog.move(owner->geometry().center() - dialog.rect().center());
    }
    return dialog.exec() == QDialog::Accepted ? DiscVolumeId(dialog.VolumeID()) : current;
}

} // namespace vantrel::burn
