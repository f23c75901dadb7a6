/*
 * Builds and runs the properties window of one track in the tracks model. The constructor makes
 * the three tab pages and the button row, then connects model signals that keep the window on its
 * track through a persistent index. LoadRow fills every control from a row and makes that row's
 * track the window's own. ApplyChanges writes the format, decode flag and tags back to wherever
 * that track now is. A rename reaches the list at once, Step moves to a neighbour through LoadRow,
 * and the window rejects itself once the index becomes invalid.
 */
#include "trackprops/frmTaskProp.h"

#include "platform/Icons.h"
#include "settings/ProgramOptions.h"
#include "trackprops/frmFileRenameTaskProp.h"
#include "tracks/DefaultFormat.h"
#include "tracks/Functions.h"
#include "tracks/Translation.h"
#include "ui/Mp3BitrateList.h"
#include "ui/Mp3FormatEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace vantrel::trackprops {

using tracks::TrackColumn;

namespace {

// With autoDefault off, a focused button does not become the dialog's default button for the Enter
// key.
QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* created = new QPushButton(text, parent);
    created->setObjectName(name);
    created->setAutoDefault(false);
    return created;
}

} // namespace

frmTaskProp::frmTaskProp(tracks::TracksModel& tracks, int slot, QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowMinimizeButtonHint),
      m_tracks(tracks), m_slot(slot), tabMain(new QTabWidget(this)),
      cmdOK(button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"))),
      cmdApply(button(this, QStringLiteral("cmdApply"), QStringLiteral("Apply"))),
      cmdCancel(button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))),
      cmdPrev(button(this, QStringLiteral("cmdPrev"), QStringLiteral("<<"))),
      cmdNext(button(this, QStringLiteral("cmdNext"), QStringLiteral(">>"))) {
    setObjectName(QStringLiteral("frmTaskProp"));
    setModal(false);
    setWindowIcon(platform::themeIcon(QStringLiteral("document-properties")));
    tabMain->setObjectName(QStringLiteral("tabMain"));
    cmdPrev->setToolTip(QStringLiteral("Previous track"));
    cmdNext->setToolTip(QStringLiteral("Next track"));

    struct Page {
        const char* key;
        const char* text;
        const char* icon;
    };
    // Pages are added in this order, so widgets 0, 1 and 2 below are General, MP3 and Tags.
    // Reordering the list means changing the Build calls too.
    for (const Page& page : {Page{"General", "General", "document-properties"},
                             Page{"MP3", "MP3 Format", "audio-x-generic"},
                             Page{"Tags", "ID3 Tags", "format-justify-left"}}) {
        auto* widget = new QWidget(tabMain);
        widget->setObjectName(QString::fromLatin1(page.key));
        tabMain->addTab(widget, platform::themeIcon(QString::fromLatin1(page.icon)),
                        QString::fromLatin1(page.text));
    }
    BuildGeneralPage(tabMain->widget(0));
    BuildMp3Page(tabMain->widget(1));
    BuildTagsPage(tabMain->widget(2));
    tabMain->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrev);
    buttons->addWidget(cmdNext);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabMain);
    layout->addLayout(buttons);
    resize(420, 380);

    // OK writes before it closes. accept() ends in finished, which the table of windows uses to
    // free this window's slot.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        ApplyChanges();
        accept();
    });
    connect(cmdApply, &QPushButton::clicked, this, &frmTaskProp::ApplyChanges);
    // Cancel drops only unapplied edits. Earlier Applies and a rename already made stay in the
    // list.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdNext, &QPushButton::clicked, this, [this] { Step(+1); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { Step(-1); });

    // Following the track: the persistent index moves with sorting, moving
    // and removing rows above it, and dies with the track.
    connect(&m_tracks, &QAbstractItemModel::rowsRemoved, this, &frmTaskProp::CloseIfTrackGone);
    connect(&m_tracks, &QAbstractItemModel::modelReset, this, &frmTaskProp::CloseIfTrackGone);
    connect(&m_tracks, &QAbstractItemModel::layoutChanged, this, &frmTaskProp::CloseIfTrackGone);
    // An insertion moves the track at most, and it never removes it, so only the step buttons need
    // updating.
    connect(&m_tracks, &QAbstractItemModel::rowsInserted, this, &frmTaskProp::UpdateStepButtons);
    connect(&m_tracks, &QAbstractItemModel::dataChanged, this, &frmTaskProp::FollowTrackCells);
}

void frmTaskProp::BuildGeneralPage(QWidget* page) {
    auto* lblSourceCaption = new QLabel(tracks::TransLine(tracks::Line::SourceFile), page);
    lblSourceCaption->setObjectName(QStringLiteral("lblSourceCaption"));
    lblSource = new QPlainTextEdit(page);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    // Read-only: the path changes only through Rename or when FollowTrackCells picks up a change
    // in the list.
    lblSource->setReadOnly(true);
    lblSource->setMaximumHeight(70);
    cmdRename = button(page, QStringLiteral("cmdRename"), QStringLiteral("Rename File"));
    chkConvertThisFIle =
        new QCheckBox(QStringLiteral("Decode this track to the selected MP3 format"), page);
    chkConvertThisFIle->setObjectName(QStringLiteral("chkConvertThisFIle"));
    lblDecodedFile = new QLabel(page);
    lblDecodedFile->setObjectName(QStringLiteral("lblDecodedFile"));
    // Plain text, so a path with markup characters shows as it is.
    lblDecodedFile->setTextFormat(Qt::PlainText);
    lblDecodedFile->setWordWrap(true);
    lblDecodedFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until ShowDecodedFile finds a decoded file for the track.
    lblDecodedFile->hide();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblSourceCaption);
    layout->addWidget(lblSource);
    auto* renameRow = new QHBoxLayout;
    renameRow->addStretch();
    renameRow->addWidget(cmdRename);
    layout->addLayout(renameRow);
    layout->addSpacing(12);
    layout->addWidget(chkConvertThisFIle);
    layout->addWidget(lblDecodedFile);
    layout->addStretch();
    connect(cmdRename, &QPushButton::clicked, this, &frmTaskProp::cmdRename_Click);
}

void frmTaskProp::BuildMp3Page(QWidget* page) {
    auto* lblFormat = new QLabel(tracks::TransLine(tracks::Line::Mp3Format), page);
    lblFormat->setObjectName(QStringLiteral("lblMp3Format"));
    QFont bold = lblFormat->font();
    bold.setBold(true);
    lblFormat->setFont(bold);
    auto* format =
        new tracks::Mp3FormatEditor(page, QStringLiteral("Copy the ID3 tags from the source file"));
    // These point at widgets owned by the format editor. SetMp3Format sets them and GetFormat
    // reads them.
    cboMP3Bit = format->bitrateList();
    cboQualityMP3 = format->qualityList();
    cboMP3VBRBit = format->maxVbrBitrateList();
    chkMP3VBR = format->vbrBox();
    chkCopyTagsSourceMP3 = format->copyTagsBox();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblFormat);
    layout->addWidget(format);
    layout->addStretch();
}

void frmTaskProp::BuildTagsPage(QWidget* page) {
    auto line = [page](const QString& name) {
        auto* box = new QLineEdit(page);
        box->setObjectName(name);
        return box;
    };
    txtArtist = line(QStringLiteral("txtArtist"));
    txtSong = line(QStringLiteral("txtSong"));
    txtAlbum = line(QStringLiteral("txtAlbum"));
    txtGenre = line(QStringLiteral("txtGenre"));
    txtTrack = line(QStringLiteral("txtTrack"));
    txtYear = line(QStringLiteral("txtYear"));
    txtComment = new QPlainTextEdit(page);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    // Tab moves focus on instead of typing a tab into the comment.
    txtComment->setTabChangesFocus(true);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Artist:"), txtArtist);
    form->addRow(QStringLiteral("Song:"), txtSong);
    form->addRow(QStringLiteral("Album:"), txtAlbum);
    form->addRow(QStringLiteral("Genre:"), txtGenre);
    form->addRow(QStringLiteral("Track:"), txtTrack);
    form->addRow(QStringLiteral("Year:"), txtYear);
    form->addRow(QStringLiteral("Comment:"), txtComment);
}

int frmTaskProp::l_lGridRowNum() const {
    // Rows seen from outside are 1-based: model row 4 reads as 5. An invalid index reads as 0,
    // meaning no track loaded or the track has gone, and every caller treats 0 as no track.
    return m_track.isValid() ? m_track.row() + 1 : 0;
}

void frmTaskProp::LoadRow(int row) {
    // If the row is out of range, the method returns before m_track changes. Stepping past either
    // end therefore keeps the current track and its unapplied edits.
    if (row < 1 || row > m_tracks.Rows()) {
        return;
    }
    m_track = QPersistentModelIndex(m_tracks.index(row - 1, 0));
    // m_following is only set here, so CloseIfTrackGone ignores an invalid index before the first
    // load.
    m_following = true;
    for (QLineEdit* box : {txtArtist, txtSong, txtAlbum, txtGenre, txtTrack, txtYear}) {
        box->clear();
    }
    txtComment->clear();
    // The list's selection moves with the window, including on "<<" and ">>".
    m_tracks.SetSelectedRow(row);
    setWindowTitle(m_tracks.CellText(row, TrackColumn::FileName));
    lblSource->setPlainText(m_tracks.CellText(row, TrackColumn::Location));
    ShowDecodedFile(row);
    // ShowDecodeFlag also records the value in m_shownInfo, which FollowTrackCells later compares
    // against.
    ShowDecodeFlag(m_tracks.CellText(row, TrackColumn::Info));
    SetFormat(m_tracks.CellText(row, TrackColumn::COL_FORMAT));
    const std::pair<QLineEdit*, TrackColumn> tags[] = {
        {txtArtist, TrackColumn::COL_TAG_ARTIST}, {txtSong, TrackColumn::COL_TAG_TITLE},
        {txtAlbum, TrackColumn::COL_TAG_ALBUM},   {txtGenre, TrackColumn::COL_TAG_GEN},
        {txtTrack, TrackColumn::COL_TAG_TRACK},   {txtYear, TrackColumn::COL_TAG_YEAR}};
    for (const auto& [box, column] : tags) {
        box->setText(m_tracks.CellText(row, column));
    }
    txtComment->setPlainText(m_tracks.CellText(row, TrackColumn::COL_TAG_COMMENT));
    UpdateStepButtons();
}

void frmTaskProp::ApplyChanges() {
    // The row is looked up again from the persistent index at write time. An Apply after sorting
    // therefore lands on the same track, and once the track has gone nothing is written.
    const int row = l_lGridRowNum();
    if (row == 0) {
        return;
    }
    // With "mp3" as the target, GetFormat always builds the text from the MP3 page.
    m_tracks.SetCell(row, TrackColumn::COL_FORMAT, GetFormat(QStringLiteral("mp3")));
    const bool decode = chkConvertThisFIle->isChecked();
    // The flag goes both into the Info cell, as "1" or "0", and through SetDecodeMark.
    m_tracks.SetCell(row, TrackColumn::Info, decode ? QStringLiteral("1") : QStringLiteral("0"));
    m_tracks.SetDecodeMark(row, decode ? 1 : 0);
    const std::pair<TrackColumn, QString> tags[] = {
        {TrackColumn::COL_TAG_ALBUM, txtAlbum->text()},
        {TrackColumn::COL_TAG_ARTIST, txtArtist->text()},
        {TrackColumn::COL_TAG_COMMENT, txtComment->toPlainText()},
        {TrackColumn::COL_TAG_GEN, txtGenre->text()},
        {TrackColumn::COL_TAG_TITLE, txtSong->text()},
        {TrackColumn::COL_TAG_TRACK, txtTrack->text()},
        {TrackColumn::COL_TAG_YEAR, txtYear->text()}};
    for (const auto& [column, text] : tags) {
        m_tracks.SetCell(row, column, text);
    }
}

void frmTaskProp::ShowDecodedFile(int row) {
    // An empty file name hides the label.
    const QString file = m_tracks.Decoded(row).file;
    lblDecodedFile->setText(QStringLiteral("Decoded to: ") + file);
    lblDecodedFile->setVisible(!file.isEmpty());
}

void frmTaskProp::ShowDecodeFlag(const QString& info) {
    m_shownInfo = info;
    // A value that is neither mark leaves the box as it was.
    if (info == QLatin1String("1") || info == QLatin1String("0")) {
        // "1" ticks the box and "0" clears it. For "" or any other value the tick stays as it was,
        // though m_shownInfo still takes that value.
        chkConvertThisFIle->setChecked(info == QLatin1String("1"));
    }
}

void frmTaskProp::FollowTrackCells(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    const int row = l_lGridRowNum();
    // Only a changed range that includes this track matters. For the window on row 5 (model row
    // 4), a change over model rows 0..3 returns here.
    if (row == 0 || row - 1 < topLeft.row() || row - 1 > bottomRight.row()) {
        return;
    }
    const auto covers = [&](TrackColumn column) {
        const int c = tracks::columnIndex(column);
        return c >= topLeft.column() && c <= bottomRight.column();
    };
    // The list may change the track's path or flag while this window is open
    // (another rename), and a burn records the track's MP3 beside it: a
    // window that kept the old path and tick would write them back. The box
    // changes only when the row's flag really did, so an edit not yet
    // applied survives other changes.
    if (covers(TrackColumn::Location)) {
        // The decoded-file label is refreshed together with the path.
        lblSource->setPlainText(m_tracks.CellText(row, TrackColumn::Location));
        ShowDecodedFile(row);
    }
    if (covers(TrackColumn::Info)) {
        const QString info = m_tracks.CellText(row, TrackColumn::Info);
        if (info != m_shownInfo) {
            ShowDecodeFlag(info);
        }
    }
}

void frmTaskProp::SetFormat(const QString& formatText) {
    // MP3 is the only format page, so the text is passed on unchanged.
    SetMp3Format(formatText);
}

void frmTaskProp::SetMp3Format(const QString& formatText) {
    // Every field of the parsed format is optional. A field the text lacks leaves its control as
    // it was, so a partial text changes only what it names.
    const tracks::FormatSettings format = tracks::ReadFormatText(formatText);
    if (format.copyTags) {
        chkCopyTagsSourceMP3->setChecked(*format.copyTags);
    }
    if (format.vbr) {
        chkMP3VBR->setChecked(*format.vbr);
    }
    if (format.maxVbrBitrate) {
        tracks::SelectBitrate(cboMP3VBRBit, *format.maxVbrBitrate);
    }
    // Quality is used as an index into the quality list. It is ignored when it falls outside the
    // list, for example 7 in a list of five.
    if (format.quality && *format.quality >= 0 && *format.quality < cboQualityMP3->count()) {
        cboQualityMP3->setCurrentIndex(*format.quality);
    }
    if (format.bitrate) {
        tracks::SelectBitrate(cboMP3Bit, *format.bitrate);
    }
}

QString frmTaskProp::GetFormat(const QString& targetFormat) const {
    // compare returns nonzero when the strings differ, ignoring case. So "MP3" and "mp3" build a
    // text, while "wav", "" and any string of two or fewer characters return "".
    if (targetFormat.size() <= 2 ||
        targetFormat.compare(QLatin1String("mp3"), Qt::CaseInsensitive)) {
        return {};
    }
    return tracks::BuildFormatText(chkCopyTagsSourceMP3->isChecked(), chkMP3VBR->isChecked(),
                                   cboMP3VBRBit->currentText(), cboQualityMP3->currentIndex(),
                                   cboMP3Bit->currentText());
}

void frmTaskProp::cmdRename_Click() {
    const QString before = lblSource->toPlainText();
    // Run is modal, so when it returns the box holds either the new path or the unchanged old one.
    frmFileRenameTaskProp::Run(lblSource, this);
    // The list takes the new name at once, Apply or not; the caption keeps
    // the name the window opened with. A cancelled rename changes nothing.
    const int row = l_lGridRowNum();
    // Unchanged text means the rename was cancelled or failed, so the list is left alone.
    if (row == 0 || lblSource->toPlainText() == before) {
        return;
    }
    // The new path goes into both the location cell and the file-as-source cell, and its name part
    // goes into the file-name cell. The window caption is not updated.
    const QString path = lblSource->toPlainText();
    m_tracks.SetCell(row, TrackColumn::Location, path);
    m_tracks.SetCell(row, TrackColumn::COL_FILE_AS_SOURCE, path);
    m_tracks.SetCell(row, TrackColumn::FileName, tracks::FileNamePart(path));
}

void frmTaskProp::Step(int offset) {
    const int row = l_lGridRowNum();
    // A window whose track has gone does not step.
    if (row > 0) {
        LoadRow(row + offset);
    }
}

void frmTaskProp::UpdateStepButtons() {
    const int row = l_lGridRowNum();
    // With 10 rows, ">>" is off on row 10 and "<<" is off on row 1. Row 0 turns both off.
    cmdNext->setEnabled(row > 0 && row < m_tracks.Rows());
    cmdPrev->setEnabled(row > 1);
}

void frmTaskProp::CloseIfTrackGone() {
    // m_following is cleared before reject, so signals that arrive before the deferred delete
    // cannot reject the window a second time. reject ends in finished, which releases the window's
    // slot.
    if (m_following && !m_track.isValid()) {
        m_following = false;
        reject();
        return;
    }
    UpdateStepButtons();
}

} // namespace vantrel::trackprops
