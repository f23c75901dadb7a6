/*
 * Builds the favourite dialog and turns its OK and Remove buttons into changes of the favourites
 * file through the browser-level AddFavourite, UpdateFavourite and DeleteExist. OK checks the two
 * fields, then adds or updates by bEditMode; on success the pane is refreshed (rebuilt after an
 * add or a delete, one entry changed in place after an edit) and the dialog accepted. Edit and
 * delete act on sSelectedPathName, and an edit on entry nSelectedLabelIndex, so these must be set
 * before OK or Remove is pressed. Any failure leaves the dialog open.
 */
#include "browser/frmAddToNaviBar.h"

#include "browser/FavouritesFile.h"
#include "browser/FavouritesPane.h"
#include "platform/FileDialogs.h"
#include "tracks/Functions.h"
#include "tracks/Translation.h"
#include "ui/InfoMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantrel::browser {

frmAddToNaviBar::frmAddToNaviBar(FavouritesPane& pane, QWidget* owner)
    : QDialog(owner), m_pane(pane) {
    setObjectName(QStringLiteral("frmAddToNaviBar"));
    setWindowTitle(tracks::TransLine(tracks::Line::FavouriteFolder));
    // Fixed size, with only a title and a close button: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // 5805 x 3165 twips.
    setFixedSize(387, 211);

    lblName = new QLabel(tracks::TransLine(tracks::Line::NavName), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblLocation = new QLabel(tracks::TransLine(tracks::Line::NavLocation), this);
    lblLocation->setObjectName(QStringLiteral("lblLocation"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtDir = new QPlainTextEdit(this);
    txtDir->setObjectName(QStringLiteral("txtDir"));
    // The location is set only through the folder picker, never typed.
    txtDir->setReadOnly(true);
    cmdSelectPath = new QPushButton(QStringLiteral("..."), this);
    cmdSelectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    cmdOK = new QPushButton(tracks::TransLine(tracks::Line::Ok), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(tracks::TransLine(tracks::Line::Cancel), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdDelete = new QPushButton(QStringLiteral("Remove"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));

    // Row 0 holds the name across two columns, row 1 the location with the picker button beside
    // it, row 2 the button strip across all three.
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 2);
    grid->addWidget(lblLocation, 1, 0, Qt::AlignTop);
    grid->addWidget(txtDir, 1, 1);
    grid->addWidget(cmdSelectPath, 1, 2, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(cmdSelectPath, &QPushButton::clicked, this, &frmAddToNaviBar::cmdSelectPath_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAddToNaviBar::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAddToNaviBar::cmdDelete_Click);
}

void frmAddToNaviBar::cmdSelectPath_Click() {
    // An empty location is shown as "\", the mark of the top level.
    if (txtDir->toPlainText().isEmpty()) {
        txtDir->setPlainText(QStringLiteral("\\"));
    }
    QString start = txtDir->toPlainText();
    if (start == QLatin1String("\\")) {
        // The top level has no folder of its own: the picker opens at home.
        start.clear();
    }
    QString chosen =
        platform::BrowseForFolder(tracks::TransLine(tracks::Line::SelectAFolder), start, this);
    // A cancelled pick comes back empty and leaves the location as it was.
    if (chosen.isEmpty()) {
        return;
    }
    // Locations keep a final "/", as the listing joins folder and name directly.
    if (!chosen.endsWith(QLatin1Char('/'))) {
        chosen += QLatin1Char('/');
    }
    txtDir->setPlainText(chosen);
}

void frmAddToNaviBar::cmdOK_Click() {
    // Each refused check shows a message, moves focus to the field in question and keeps the
    // dialog open.
    if (txtName->text().isEmpty()) {
        tracks::ShowInfoMessage(QStringLiteral("Empty navigation name"), false, this);
        txtName->setFocus();
        return;
    }
    if (txtDir->toPlainText().isEmpty()) {
        tracks::ShowInfoMessage(QStringLiteral("Empty directory"), false, this);
        txtDir->setFocus();
        return;
    }
    // Spaces around the name and location are dropped before the checks below and the write.
    const QString name = txtName->text().trimmed();
    const QString location = txtDir->toPlainText().trimmed();
    // One line of the file holds name#location: a "#" in either would cut
    // the favourite into a wrong name or location the next time it is read.
    if (name.contains(QLatin1Char('#')) || location.contains(QLatin1Char('#'))) {
        tracks::ShowInfoMessage(
            QStringLiteral("A navigation name or location cannot contain \"#\"."), false, this);
        txtName->setFocus();
        return;
    }
    // A line that starts with "T:" is read back as a heading: the favourite
    // would turn into a title that can be neither clicked nor removed.
    if (name.startsWith(QLatin1String("T:"))) {
        tracks::ShowInfoMessage(QStringLiteral("A navigation name cannot start with \"T:\"."),
                                false, this);
        txtName->setFocus();
        return;
    }
    // Edit mode rewrites the favourite named sSelectedPathName; otherwise a new line is added.
    if (bEditMode) {
        UpdateFavourite(name, location);
    } else {
        AddFavourite(name, location);
    }
}

void frmAddToNaviBar::AddFavourite(const QString& name, const QString& location) {
    // NameUsed leaves the dialog open after a message; any other failure leaves it open without
    // one.
    const FavouriteChange change = browser::AddFavourite(name, location);
    if (change == FavouriteChange::NameUsed) {
        tracks::ShowInfoMessage(tracks::TransLine(tracks::Line::NameAlreadyUsed), false, this);
        return;
    }
    if (change != FavouriteChange::Done) {
        return;
    }
    // A new favourite changes the list of entries, so the pane is rebuilt from the file before the
    // browser lays itself out again.
    m_pane.AddFastNav();
    m_pane.layoutChanged();
    accept();
}

void frmAddToNaviBar::UpdateFavourite(const QString& name, const QString& location) {
    // Only Done touches the pane; an edit changes one entry in place instead of rebuilding them
    // all.
    if (browser::UpdateFavourite(sSelectedPathName, name, location) != FavouriteChange::Done) {
        return;
    }
    // nSelectedLabelIndex counts from 1, as SetEntry expects.
    m_pane.SetEntry(nSelectedLabelIndex, name, location);
    m_pane.layoutChanged();
    accept();
}

// A failure returns false and keeps the dialog open; success rebuilds the pane, since a removal
// shifts the entries after it.
bool frmAddToNaviBar::DeleteExist() {
    if (browser::DeleteExist(sSelectedPathName) != FavouriteChange::Done) {
        return false;
    }
    m_pane.AddFastNav();
    m_pane.layoutChanged();
    accept();
    return true;
}

void frmAddToNaviBar::cmdDelete_Click() {
    DeleteExist();
}

} // namespace vantrel::browser
