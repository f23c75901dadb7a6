/*
 * Builds the modal Options dialog: a tree of four entries on the left picks one of four pages in a
 * stacked widget, and a coloured title bar above the pages shows the entry's translated caption.
 * Each tree item carries an untranslated key, and SelectPage turns that key into the page at the
 * same position, so the tree and the page stack must keep one order. Edits stay in the controls
 * until OK, which saves them, reloads them and accepts; Cancel or closing goes through done(),
 * which refills the controls from the stored options and puts back the host's title colours.
 */
#include "options/frmOptions.h"

#include "options/CommandTest.h"
#include "platform/FileDialogs.h"
#include "platform/Icons.h"
#include "platform/ProgramHome.h"
#include "player/SoundPlayer.h"
#include "settings/ProgramOptions.h"
#include "settings/TempFolder.h"
#include "tracks/Functions.h"
#include "ui/Mp3FormatEditor.h"
#include "ui/OptionColor.h"
#include "ui/ProgramColours.h"
#include "tracks/Translation.h"
#include "ui/InfoMessage.h"
#include "ui/Mp3BitrateList.h"
#include "ui/OptionColor.h"
#include "ui/ProgramColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace vantrel::options {

namespace {

// Role under which each tree item keeps its untranslated key ("General", "Events", "MP3", "VIEW"),
// so page lookup never depends on the translated caption text.
constexpr int kKeyRole = Qt::UserRole;

QCheckBox* checkBox(QWidget* page, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(name);
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* created = new QPushButton(text, parent);
    created->setObjectName(name);
    // With auto-default off, a focused button does not take over Enter, so Enter keeps meaning the
    // one default button, cmdOK.
    created->setAutoDefault(false);
    return created;
}

QLabel* pageHeading(QWidget* page, const QString& text) {
    auto* heading = new QLabel(text, page);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    return heading;
}

// Turns a stored colour value into a colour name such as "#rrggbb" through OptionColor, ready for
// a style sheet.
QString colourName(quint32 bgr) {
    return tracks::OptionColor(bgr).name();
}

} // namespace

// Only the title and close hints are shown, because CustomizeWindowHint drops the window's default
// decorations.
frmOptions::frmOptions(OptionsHost host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_host(std::move(host)) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowIcon(platform::themeIcon(QStringLiteral("preferences-system")));
    setModal(true);

    tvwOptions = new QTreeWidget(this);
    tvwOptions->setObjectName(QStringLiteral("tvwOptions"));
    tvwOptions->setHeaderHidden(true);
    tvwOptions->setRootIsDecorated(false);
    tvwOptions->setFixedWidth(150);

    picTitle = new QFrame(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setFixedHeight(28);
    lblTitle = new QLabel(picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    tracks::SetUpTitleBar(picTitle, lblTitle);
    auto* titleRow = new QHBoxLayout(picTitle);
    titleRow->setContentsMargins(8, 0, 8, 0);
    titleRow->addWidget(lblTitle);

    // The stack is not kept as a member; SelectPage reaches it again through froGeneral's parent
    // widget.
    auto* pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("stkPages"));
    froGeneral = BuildGeneralPage();
    froEvents = BuildEventsPage();
    froToMP3 = BuildMp3Page();
    froView = BuildViewPage();
    // The pages are added in the same order as BuildTree's entries, because SelectPage uses the
    // tree row index to pick the page.
    for (QWidget* page : {froGeneral, froEvents, froToMP3, froView}) {
        pages->addWidget(page);
    }

    cmdOK = button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    // Enter anywhere in the dialog means OK, as in any dialog.
    cmdOK->setDefault(true);
    cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* right = new QVBoxLayout;
    right->addWidget(picTitle);
    right->addWidget(pages, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(tvwOptions);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(560, 400);

    // BuildTree must run before the signals are connected and before SelectPage, which looks up
    // top-level items by key.
    BuildTree();
    connect(tvwOptions, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { SelectPage(item->data(0, kKeyRole).toString()); });
    // A null current item can arrive while the tree is being cleared or torn down, so only real
    // items select a page.
    connect(tvwOptions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) {
            SelectPage(item->data(0, kKeyRole).toString());
        }
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // General is selected first so that both the title caption and the visible page are set before
    // the dialog is shown.
    SelectPage(QStringLiteral("General"));
    GetOptions();
}

// One top-level item per page, in page-stack order: a key for SelectPage, a translated caption
// that also becomes the title text, and a theme icon.
void frmOptions::BuildTree() {
    struct Entry {
        const char* key;
        tracks::Line line;
        const char* icon;
    };
    for (const Entry& entry :
         {Entry{"General", tracks::Line::General, "preferences-system"},
          Entry{"Events", tracks::Line::Events, "preferences-desktop-notification"},
          Entry{"MP3", tracks::Line::Mp3, "audio-x-generic"},
          Entry{"VIEW", tracks::Line::View, "preferences-desktop"}}) {
        auto* item = new QTreeWidgetItem(tvwOptions, {tracks::TransLine(entry.line)});
        item->setData(0, kKeyRole, QString::fromLatin1(entry.key));
        item->setIcon(0, platform::themeIcon(QString::fromLatin1(entry.icon)));
    }
}

QWidget* frmOptions::BuildGeneralPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("froGeneral"));
    chkTransparentOnOnTop = checkBox(page, QStringLiteral("chkTransparentOnOnTop"),
                                     QStringLiteral("Transparent 'On Top'"));
    chkCloseAddWindowAfterAddingFiles =
        checkBox(page, QStringLiteral("chkCloseAddWindowAfterAddingFiles"),
                 QStringLiteral("Close 'Add' window after adding files"));
    chkUseProgramBrowser = checkBox(page, QStringLiteral("chkUseProgramBrowser"),
                                    tracks::TransLine(tracks::Line::UseProgramBrowser));
    chkAutoSaveTraksList = checkBox(page, QStringLiteral("chkAutoSaveTraksList"),
                                    QStringLiteral("Auto save the tracks list"));
    auto* lblTempDir = new QLabel(tracks::TransLine(tracks::Line::TempDir), page);
    lblTempDir->setObjectName(QStringLiteral("lblTempDir"));
    // Read-only, so a folder can only come in through cmdBrowseTemp, which always adds the
    // trailing slash.
    txtTempDIr = new QLineEdit(page);
    txtTempDIr->setObjectName(QStringLiteral("txtTempDIr"));
    txtTempDIr->setReadOnly(true);
    cmdBrowseTemp = button(page, QStringLiteral("cmdBrowseTemp"), QStringLiteral("..."));
    cmdBrowseTemp->setFixedWidth(32);
    chkEraseTmpOnOpen = checkBox(page, QStringLiteral("chkEraseTmpOnOpen"),
                                 QStringLiteral("Erase temp files when open the program"));
    chkEraseTmpOnExit = checkBox(page, QStringLiteral("chkEraseTmpOnExit"),
                                 QStringLiteral("Erase temp files when exit the program"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chkTransparentOnOnTop);
    layout->addWidget(chkCloseAddWindowAfterAddingFiles);
    layout->addWidget(chkUseProgramBrowser);
    layout->addWidget(chkAutoSaveTraksList);
    layout->addSpacing(8);
    layout->addWidget(lblTempDir);
    auto* tempRow = new QHBoxLayout;
    tempRow->addWidget(txtTempDIr, 1);
    tempRow->addWidget(cmdBrowseTemp);
    layout->addLayout(tempRow);
    layout->addWidget(chkEraseTmpOnOpen);
    layout->addWidget(chkEraseTmpOnExit);
    layout->addStretch();
    connect(cmdBrowseTemp, &QPushButton::clicked, this, &frmOptions::cmdBrowseTemp_Click);
    return page;
}

QWidget* frmOptions::BuildEventsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("froEvents"));
    chkOpenDestFolder = checkBox(page, QStringLiteral("chkOpenDestFolder"),
                                 tracks::TransLine(tracks::Line::EjectCd));
    chkTurnOffComputer = checkBox(page, QStringLiteral("chkTurnOffComputer"),
                                  tracks::TransLine(tracks::Line::TurnOffComputer));
    chkPlaySound =
        checkBox(page, QStringLiteral("chkPlaySound"), tracks::TransLine(tracks::Line::PlaySound));
    txtPlayAtEnd = new QLineEdit(page);
    txtPlayAtEnd->setObjectName(QStringLiteral("txtPlayAtEnd"));
    txtPlayAtEnd->setReadOnly(true);
    cmdAddSound = button(page, QStringLiteral("cmdAddSound"), tracks::TransLine(tracks::Line::Add));
    cmdTestSound =
        button(page, QStringLiteral("cmdTestSound"), tracks::TransLine(tracks::Line::Test));
    chkNoticeApp = checkBox(page, QStringLiteral("chkNoticeApp"),
                            tracks::TransLine(tracks::Line::NoticeApplication));
    txtAppNotice = new QPlainTextEdit(page);
    txtAppNotice->setObjectName(QStringLiteral("txtAppNotice"));
    txtAppNotice->setTabChangesFocus(true);
    txtAppNotice->setMaximumHeight(60);
    cmdTestApp = button(page, QStringLiteral("cmdTestApp"), tracks::TransLine(tracks::Line::Test));
    lblAppRes = new QLabel(page);
    lblAppRes->setObjectName(QStringLiteral("lblAppRes"));
    lblAppRes->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageHeading(page, QStringLiteral("Events when done")));
    layout->addWidget(chkOpenDestFolder);
    layout->addWidget(chkTurnOffComputer);
    layout->addWidget(chkPlaySound);
    auto* soundRow = new QHBoxLayout;
    soundRow->addSpacing(20);
    soundRow->addWidget(txtPlayAtEnd, 1);
    soundRow->addWidget(cmdAddSound);
    soundRow->addWidget(cmdTestSound);
    layout->addLayout(soundRow);
    layout->addWidget(chkNoticeApp);
    auto* appRow = new QHBoxLayout;
    appRow->addSpacing(20);
    appRow->addWidget(txtAppNotice, 1);
    appRow->addWidget(cmdTestApp, 0, Qt::AlignTop);
    layout->addLayout(appRow);
    layout->addWidget(lblAppRes);
    layout->addStretch();

    // Enables or disables the sound path box and its Add and Test buttons together. They start
    // disabled, and toggled fires only when the check state changes, so the row follows the box
    // from then on.
    const auto soundControls = [this](bool on) {
        for (QWidget* control :
             {static_cast<QWidget*>(txtPlayAtEnd), static_cast<QWidget*>(cmdAddSound),
              static_cast<QWidget*>(cmdTestSound)}) {
            control->setEnabled(on);
        }
    };
    soundControls(false);
    connect(chkPlaySound, &QCheckBox::toggled, this, soundControls);
    connect(cmdAddSound, &QPushButton::clicked, this, &frmOptions::cmdAddSound_Click);
    connect(cmdTestSound, &QPushButton::clicked, this, &frmOptions::cmdTestSound_Click);
    connect(cmdTestApp, &QPushButton::clicked, this, &frmOptions::cmdTestApp_Click);
    return page;
}

QWidget* frmOptions::BuildMp3Page() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("froToMP3"));
    // The format controls belong to the editor widget; the dialog keeps pointers to the editor's
    // own combo boxes and check boxes under its usual member names.
    auto* format = new tracks::Mp3FormatEditor(page, QStringLiteral("Copy tags from source file"));
    cboMP3Bit = format->bitrateList();
    cboQualityMP3 = format->qualityList();
    cboMP3VBRBit = format->maxVbrBitrateList();
    chkMP3VBR = format->vbrBox();
    chkCopyTagsSourceMP3 = format->copyTagsBox();
    chkConvertMP3AsWell = checkBox(page, QStringLiteral("chkConvertMP3AsWell"),
                                   tracks::TransLine(tracks::Line::ConvertMp3AsWell));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageHeading(page, tracks::TransLine(tracks::Line::Mp3Format)));
    layout->addWidget(format);
    layout->addWidget(chkConvertMP3AsWell);
    layout->addStretch();
    return page;
}

QWidget* frmOptions::BuildViewPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("froView"));
    chkDisplayTitle = checkBox(page, QStringLiteral("chkDisplayTitle"),
                               tracks::TransLine(tracks::Line::DisplayTitle));
    chkDisplayPlayer = checkBox(page, QStringLiteral("chkDisplayPlayer"),
                                tracks::TransLine(tracks::Line::DisplayPlayer));
    chkDisplayGridHotTrack = checkBox(page, QStringLiteral("chkDisplayGridHotTrack"),
                                      tracks::TransLine(tracks::Line::DisplayGridHotTrack));
    chkDisplayGridLine = checkBox(page, QStringLiteral("chkDisplayGridLine"),
                                  tracks::TransLine(tracks::Line::DisplayGridLines));
    // Flat buttons with no text act as colour swatches; PaintSwatch fills them through a style
    // sheet.
    picColor = button(page, QStringLiteral("picColor"), QString());
    picTextColor = button(page, QStringLiteral("picTextColor"), QString());
    for (QPushButton* swatch : {picColor, picTextColor}) {
        swatch->setFixedSize(48, 20);
        swatch->setFlat(true);
        swatch->setCursor(Qt::PointingHandCursor);
    }
    auto* colours = new QFormLayout;
    colours->addRow(tracks::TransLine(tracks::Line::ApplicationColor), picColor);
    colours->addRow(tracks::TransLine(tracks::Line::FontColor), picTextColor);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageHeading(page, tracks::TransLine(tracks::Line::View)));
    layout->addWidget(chkDisplayTitle);
    layout->addWidget(chkDisplayPlayer);
    layout->addWidget(chkDisplayGridHotTrack);
    layout->addWidget(chkDisplayGridLine);
    layout->addSpacing(8);
    layout->addLayout(colours);
    layout->addStretch();
    connect(picColor, &QPushButton::clicked, this, [this] { picColor_Click(false); });
    connect(picTextColor, &QPushButton::clicked, this, [this] { picColor_Click(true); });
    return page;
}

// Does nothing for an unknown key. For a known key at row i, it shows pages[i], sets the title
// caption to the item's text and makes the item current. Signals are blocked while the item is
// made current, so currentItemChanged does not call back into SelectPage.
void frmOptions::SelectPage(const QString& key) {
    for (int i = 0; i < tvwOptions->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tvwOptions->topLevelItem(i);
        if (item->data(0, kKeyRole).toString() != key) {
            continue;
        }
        QWidget* pages[] = {froGeneral, froEvents, froToMP3, froView};
        if (auto* stack = qobject_cast<QStackedWidget*>(froGeneral->parentWidget())) {
            stack->setCurrentWidget(pages[i]);
        }
        lblTitle->setText(item->text(0));
        if (tvwOptions->currentItem() != item) {
            const QSignalBlocker quiet(tvwOptions);
            tvwOptions->setCurrentItem(item);
        }
        return;
    }
}

// Returns the current item's key, or an empty string when no item is current.
QString frmOptions::SelectedPage() const {
    const QTreeWidgetItem* item = tvwOptions->currentItem();
    return item ? item->data(0, kKeyRole).toString() : QString();
}

// exec() blocks until the dialog closes, so the caller gets control back only after OK or Cancel.
void frmOptions::ShowPage(const QString& page) {
    SelectPage(page);
    exec();
}

// m_soundPath keeps the full path that Test plays; the box shows only the file-name part and keeps
// the full path as its tooltip.
void frmOptions::SetSoundPath(const QString& path) {
    m_soundPath = path;
    txtPlayAtEnd->setText(tracks::FileNamePart(path));
    txtPlayAtEnd->setToolTip(path);
}

void frmOptions::PaintSwatch(QPushButton* swatch, quint32 colour) {
    swatch->setStyleSheet(QStringLiteral("QPushButton { background-color: %1;"
                                         " border: 1px solid palette(dark); }")
                              .arg(colourName(colour)));
}

// Repaints the title strip, its label and both swatches from m_appColor and m_fontColor, so the
// dialog previews a colour before anything is saved.
void frmOptions::PaintTitle() {
    QPalette colours = picTitle->palette();
    colours.setColor(QPalette::Window, tracks::OptionColor(m_appColor));
    colours.setColor(QPalette::WindowText, tracks::OptionColor(m_fontColor));
    picTitle->setPalette(colours);
    lblTitle->setPalette(colours);
    PaintSwatch(picColor, m_appColor);
    PaintSwatch(picTextColor, m_fontColor);
}

// An empty result from the folder browser leaves the box unchanged. Otherwise the folder is stored
// with a trailing slash, for example "/tmp/rip" becomes "/tmp/rip/", the same form cmdOK_Click
// compares against the stored TempDir.
void frmOptions::cmdBrowseTemp_Click() {
    const QString chosen = platform::BrowseForFolder(QStringLiteral("Select a temporary directory"),
                                                     txtTempDIr->text(), this);
    if (chosen.isEmpty()) {
        return;
    }
    txtTempDIr->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
    // A folder that already holds files is used but never emptied; say so
    // now, once, rather than surprise the user later. Only OK makes an empty
    // folder the program's own.
    if (const QString notice = settings::tempFolderChoiceNotice(txtTempDIr->text());
        !notice.isEmpty()) {
        tracks::ShowInfoMessage(notice, false, this);
    }
}

// Does nothing when the picker is cancelled, returns no count or has fewer than two names. The
// path is built from Folder, given a trailing slash, and the second name: Folder "/music" with
// name "end.wav" gives "/music/end.wav".
void frmOptions::cmdAddSound_Click() {
    const platform::FileDialogResult picked = platform::ShowOpenFilesDialog(
        this, true, QStringLiteral("Select files"),
        {{QStringLiteral("media files (*.wav; *.mp3)"), QStringLiteral("*.wav; *.mp3")},
         {QStringLiteral("mp3 (*.mp3)"), QStringLiteral("*.mp3")},
         {QStringLiteral("wav (*.wav)"), QStringLiteral("*.wav")}});
    if (picked.Cancelled || picked.Count < 1 || picked.Names.size() < 2) {
        return;
    }
    const QString folder =
        picked.Folder.endsWith(QLatin1Char('/')) ? picked.Folder : picked.Folder + QLatin1Char('/');
    SetSoundPath(folder + picked.Names.at(1));
}

// Plays whatever m_soundPath currently holds, even a path picked in this session but not yet
// saved.
void frmOptions::cmdTestSound_Click() {
    player::playSoundAsync(m_soundPath);
}

// Only a failure changes the label, which then reads the system's description followed by the
// error number in brackets. A successful start leaves the label's earlier text as it is.
void frmOptions::cmdTestApp_Click() {
    if (const auto failed = StartCommandLine(txtAppNotice->toPlainText())) {
        lblAppRes->setText(failed->description + QStringLiteral(" (") +
                           QString::number(failed->number) + QLatin1Char(')'));
    }
}

// Only the colour named by textColour changes; a negative result from the dialog leaves both
// colours as they were. The chosen colour is shown at once in the dialog and, through the host
// callback when one is set, on the main window's title. done() undoes that preview if the dialog
// is cancelled.
void frmOptions::picColor_Click(bool textColour) {
    // The picker starts on the colour it changes.
    const qint64 chosen = platform::ShowColorDialog(
        this, true, tracks::OptionColor(textColour ? m_fontColor : m_appColor));
    if (chosen < 0) {
        return;
    }
    (textColour ? m_fontColor : m_appColor) = static_cast<quint32>(chosen);
    PaintTitle();
    if (m_host.paintTitle) {
        m_host.paintTitle(m_appColor, m_fontColor);
    }
}

// Normalises the temp folder before comparing it with the stored one: an empty box becomes the
// program's own "temp/" folder, and "/x" becomes "/x/". Without this, a stored "/x/" and a typed
// "/x" would look different and set up the folder again. SaveOptions runs before GetOptions so
// that the controls show what was actually stored.
void frmOptions::cmdOK_Click() {
    QString temp = txtTempDIr->text();
    if (temp.isEmpty()) {
        temp = platform::programFile(QStringLiteral("temp/"));
    }
    if (!temp.endsWith(QLatin1Char('/'))) {
        temp += QLatin1Char('/');
    }
    txtTempDIr->setText(temp);
    if (temp != settings::ProgramOptions.TempDir) {
        // The user was told at the choice what a folder holding files means.
        settings::chooseTempFolder(temp);
    }
    SaveOptions();
    GetOptions();
    accept();
}

// Every way the dialog closes passes through here, including the close button and Escape as well
// as Cancel. Only rejection restores the controls and the title colours. An accepted result has
// already been saved by cmdOK_Click.
void frmOptions::done(int result) {
    if (result == QDialog::Rejected) {
        // Nothing of a cancelled edit outlives it: the next opening shows the
        // stored values, and the main window's title loses a picked colour.
        FillControls(settings::ProgramOptions);
        if (m_host.paintTitle) {
            m_host.paintTitle(settings::ProgramOptions.AppColor,
                              settings::ProgramOptions.FontColor);
        }
    }
    // The base class is called last so that the rollback above finishes before the dialog closes
    // and exec() returns.
    QDialog::done(result);
}

} // namespace vantrel::options
