/*
 * The main window. The constructor's StartUp builds the tracks grid, status bar, toolbars, drive
 * band, title bar and player panel in a fixed order, then loads settings and applies them. The
 * shared TracksModel feeds the grid, the track and time totals and a delayed disc-size estimate.
 * Its row changes also show or hide an empty-list message over the grid. Display options from
 * settings::ProgramOptions are applied by ApplyDisplayOptions, also through callbacks handed to
 * the options window. ShutDown runs once, either from a close or from the destructor, and removes
 * the auto-saved list.
 */
#include "app/frmMain.h"

#include "app/KeyboardHook.h"
#include "app/OnTop.h"
#include "browser/frmDirectories.h"
#include "burn/DiscVolumeId.h"
#include "burn/DriveSpeedLists.h"
#include "burn/frmVolumeID.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/playback/PlaybackEngine.h"
#include "options/frmOptions.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "platform/ProgramHome.h"
#include "player/PlayerController.h"
#include "settings/ProgramOptions.h"
#include "settings/TempFolder.h"
#include "settings/UserSettings.h"
#include "tools/frmNotes.h"
#include "trackprops/TaskPropWindows.h"
#include "tracks/DiscSize.h"
#include "tracks/ProgramState.h"
#include "tracks/TrackSettingsFile.h"
#include "tracks/Translation.h"
#include "ui/OptionColor.h"
#include "ui/ProgramColours.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace vantrel::app {

namespace {

// Sizes the layout gives in twips, as pixels (15 twips to a pixel).
constexpr int twips(int value) {
    // Adding 7 rounds to the nearest pixel: 375 twips gives 382 / 15 = 25 px, and 40 twips gives
    // 47 / 15 = 3 px.
    return (value + 7) / 15;
}

constexpr int kTitleHeight = twips(375);
constexpr int kPlayerHostHeight = twips(860);
// The speed list is fixed at this width, and the drive list never goes below 120 px but takes all
// the band's spare room.
constexpr int kSpeedListWidth = 110;
constexpr int kNarrowestDriveList = 120;
// 6007 / 15 = 400 px. A shorter window never shows the empty-list message.
constexpr int kEmptyMessageMinWindowHeight = twips(6000);

// A file in the program home. It is there at start only when the last run did not reach ShutDown.
QString tracksAutoSavePath() {
    return platform::programFile(QStringLiteral("tracks_tmp"));
}

void installNotifySound() {
    // The program home holds its own copy of the end-of-job sound, which is
    // where the options point by default. Without it the program still runs
    // (the end of a job is then silent), so a failed copy is only logged.
    const QString own = platform::programFile(QStringLiteral("sound/notify.wav"));
    const QString shipped = platform::resourceFile(QStringLiteral("sound/notify.wav"));
    // Copies only when the home has no copy yet and the resource exists, so a copy the user has
    // replaced is kept.
    if (QFileInfo::exists(own) || !QFileInfo::exists(shipped)) {
        return;
    }
    // The folder is made first, because QFile::copy does not create missing folders.
    QDir().mkpath(QFileInfo(own).absolutePath());
    if (QFile source(shipped); !source.copy(own)) {
        qWarning().noquote() << QStringLiteral("vantrel: the end-of-job sound could not be copied "
                                               "from %1 to %2: %3")
                                    .arg(shipped, own, source.errorString());
    }
}

} // namespace

// The model exists before StartUp so the grid and the totals can use it.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent), m_tracks(new tracks::TracksModel(this)) {
    setObjectName(QStringLiteral("frmMain"));
    StartUp();
}

frmMain::~frmMain() {
    // ShutDown returns at once if a close has already run it.
    ShutDown();
    delete m_notes.data();
}

void frmMain::PlayIt(const QString& sFileName) {
    if (m_player) {
        m_player->PlayIt(sFileName);
    }
}

// The order below matters. The player must exist before BuildPlayerPanel hands it the slider, the
// drive band's lists before DriveSpeedLists, and the widgets before ApplyDisplayOptions styles
// them.
void frmMain::StartUp() {
    // 1. The player's engine; the panel's controls join it when they are built.
    m_playbackEngine = engines::createPlaybackEngine();
    m_player = new player::PlayerController(*m_playbackEngine, this);
    // The flag is read on every call, not once now.
    m_player->setBrowserPlaybackFlag([] { return tracks::programFlags().BrowserPlayback; });
    // 2. The window icon.
    const QString iconFile = platform::resourceFile(QStringLiteral("icons/vantrel.svg"));
    const QIcon ownIcon(iconFile);
    // Uses the program's own icon when the file is there and loads, otherwise the theme's icon.
    setWindowIcon(QFileInfo::exists(iconFile) && !ownIcon.isNull()
                      ? ownIcon
                      : platform::themeIcon(QStringLiteral("media-optical-burn")));
    // 3. The caption.
    setWindowTitle(platform::kProductTitle);
    // 4. The translation table; right-to-left when it asks for it.
    tracks::LoadTranslation(platform::resourceFile(QStringLiteral("trans/eng.txt")));
    // Read after the table loads, so its setting is already in the flags.
    if (tracks::programFlags().RightToLeft) {
        setLayoutDirection(Qt::RightToLeft);
    }
    // 5. The tracks grid; 6. the status bar; 7. toolbars, menus and bands.
    BuildGrid();
    BuildStatusBar();
    connect(m_player, &player::PlayerController::playFailed, this,
            [this](const QString& text) { m_panels.value(2)->setText(text); });
    BuildMenus();
    BuildTopToolbar();
    BuildDriveBand();
    BuildTitleBar();
    BuildPlayerPanel();
    BuildGridToolbar();
    BuildCentralLayout();
    resize(760, 540);
    // 8. The settings, read from the store without building the options
    // window (made when first opened), and the display options they carry.
    // The first start lays out the settings key tree and the installer's
    // values.
    settings::ensureApplicationKeys();
    settings::installOpenFolderMemory();
    settings::loadProgramOptions(settings::ProgramOptions);
    ApplyDisplayOptions();
    // Made after the settings are loaded.
    m_taskProps = new trackprops::TaskPropWindows(*m_tracks, this);
    installNotifySound();
    // 9. The drive and speed lists from the window's own disc writer.
    m_discWriter = engines::createDiscWriterEngine();
    m_driveLists = new burn::DriveSpeedLists(cboDrv, cboSpeed, *m_discWriter, this);
    m_driveLists->FillDrives();
    // 10. The status bar totals.
    m_tracks->TotalTracksTimes();
    // 11. The keyboard hook.
    m_keyboardHook = new KeyboardHook([this](const QString& key) { EventKeyBoardHook(key); }, this);
    m_keyboardHook->Install();
    // 12. Empty the temp folder when so set.
    if (settings::ProgramOptions.EraseTmpOnOpen) {
        settings::eraseTempFolder(settings::ProgramOptions.TempDir);
    }
    // 13. The list a run that did not end cleanly left behind.
    if (settings::ProgramOptions.AutoSaveTracksList && QFileInfo::exists(tracksAutoSavePath())) {
        // Restores the list a run left behind without reaching ShutDown.
        OpenTask(tracksAutoSavePath());
    }
    // Run last, once the window's size and any restored rows are known.
    UpdateEmptyMessage();
}

void frmMain::ShutDown() {
    // ShutDown is reached from closeEvent and from the destructor, and this guard makes the second
    // call do nothing.
    if (m_shutDownDone) {
        return;
    }
    m_shutDownDone = true;
    // 1. From now on, windows that only hide really unload.
    tracks::programFlags().Closing = true;
    // 2. The options window really unloads now.
    delete m_options;
    m_options = nullptr;
    // 3. The keyboard hook.
    if (m_keyboardHook) {
        m_keyboardHook->Remove();
    }
    // 4. The track properties windows.
    if (m_taskProps) {
        m_taskProps->CloseAll();
    }
    // 5. Empty the temp folder when so set.
    if (settings::ProgramOptions.EraseTmpOnExit) {
        settings::eraseTempFolder(settings::ProgramOptions.TempDir);
    }
    // 6. The file browser unloads: with the closing flag set its close goes
    // ahead; the object goes once no handler of it is running any more.
    if (m_browser) {
        m_browser->close();
        m_browser->deleteLater();
        m_browser = nullptr;
    }
    // 7. A clean exit leaves no auto-saved list behind. One that stays would
    // be offered again at the next start, so a failure to remove it is
    // logged.
    if (QFile autoSaved(tracksAutoSavePath()); autoSaved.exists() && !autoSaved.remove()) {
        qWarning().noquote() << QStringLiteral("vantrel: the auto-saved list %1 could not be "
                                               "removed: %2")
                                    .arg(autoSaved.fileName(), autoSaved.errorString());
    }
    // The track settings kept for the auto-saved list go with it.
    tracks::RemoveTrackSettings(tracksAutoSavePath());
    // Emitted once, at the end of the single ShutDown run.
    emit shutDownFinished();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The user's own close (the title bar's button) asks as Exit does; a
    // close the program makes (a logout, the power-off) cannot wait.
    if (event->spontaneous() && !m_shutDownDone && !ConfirmCloseWithUnsavedList()) {
        event->ignore();
        return;
    }
    ShutDown();
    event->accept();
}

void frmMain::BuildGrid() {
    cGrid1 = new QTableView(this);
    cGrid1->setObjectName(QStringLiteral("cGrid1"));
    m_tracks->SetupColumns();
    const auto decoration = [](const QIcon& icon) {
        return icon.isNull() ? QVariant() : QVariant::fromValue(icon);
    };
    // A theme icon that is missing becomes an empty QVariant, so no broken image is drawn.
    m_tracks->SetMarkIcons(decoration(platform::themeIcon(QStringLiteral("audio-x-generic"))),
                           decoration(platform::themeIcon(QStringLiteral("emblem-synchronizing"))));
    // A track whose file is away (an unplugged stick) is shown greyed.
    m_tracks->SetMissingForeground(QColor(0x80, 0x80, 0x80));
    cGrid1->setModel(m_tracks);
    // The view shares the model's selection model, so a selection made in code shows in the grid.
    // setSelectionModel does not delete the old one, so it is deleted here.
    QItemSelectionModel* own = cGrid1->selectionModel();
    cGrid1->setSelectionModel(m_tracks->selectionModel());
    delete own;
    cGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cGrid1->setTextElideMode(Qt::ElideRight);
    cGrid1->setWordWrap(false);
    cGrid1->setIconSize(QSize(16, 16));
    cGrid1->setAlternatingRowColors(false);
    cGrid1->verticalHeader()->hide();
    // Row height follows the font: a 16 px font gives 22 px rows.
    cGrid1->verticalHeader()->setDefaultSectionSize(cGrid1->fontMetrics().height() + 6);
    cGrid1->horizontalHeader()->setStretchLastSection(true);
    cGrid1->horizontalHeader()->setHighlightSections(false);
    cGrid1->horizontalHeader()->setSectionsClickable(true);
    cGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Hidden state and width come per column from tracks. A width of 0 or less keeps the view's
    // default.
    for (int c = 0; c < tracks::kTrackColumnCount; ++c) {
        const auto column = static_cast<tracks::TrackColumn>(c);
        cGrid1->setColumnHidden(c, !tracks::columnShown(column));
        if (tracks::columnWidth(column) > 0) {
            cGrid1->setColumnWidth(c, tracks::columnWidth(column));
        }
    }
    cGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowGridMenu(cGrid1->viewport()->mapToGlobal(at)); });
    connect(cGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click on an empty grid does nothing.
        if (m_tracks->Rows() > 0) {
            Action(MainCommand::Properties)->trigger();
        }
    });
    // A click on any visible header sorts by that column.
    connect(cGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByHeader(section); });

    // The empty-list message lies over the grid.
    picEmptyMsg = new QFrame(cGrid1->viewport());
    picEmptyMsg->setObjectName(QStringLiteral("picEmptyMsg"));
    picEmptyMsg->setAutoFillBackground(true);
    QPalette white = picEmptyMsg->palette();
    white.setColor(QPalette::Window, Qt::white);
    picEmptyMsg->setPalette(white);
    auto* emptyTitle = new QLabel(QStringLiteral("Empty list."), picEmptyMsg);
    emptyTitle->setObjectName(QStringLiteral("lblEmptyList"));
    QFont bold = emptyTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    emptyTitle->setFont(bold);
    emptyTitle->setAlignment(Qt::AlignCenter);
    auto* emptyHint =
        new QLabel(QStringLiteral("Add or Drag and Drop audio files to here."), picEmptyMsg);
    emptyHint->setObjectName(QStringLiteral("lblEmptyListHint"));
    QPalette grey = emptyHint->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    emptyHint->setPalette(grey);
    emptyHint->setAlignment(Qt::AlignCenter);
    auto* emptyLayout = new QVBoxLayout(picEmptyMsg);
    emptyLayout->setContentsMargins(16, 10, 16, 10);
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyHint);
    picEmptyMsg->adjustSize();
    // Viewport resizes reach eventFilter, which centres the message again.
    cGrid1->viewport()->installEventFilter(this);
    // The grid, the empty-list panel and its labels all take dropped files.
    for (QWidget* target : {cGrid1->viewport(), static_cast<QWidget*>(picEmptyMsg),
                            static_cast<QWidget*>(emptyTitle), static_cast<QWidget*>(emptyHint)}) {
        target->setAcceptDrops(true);
        // Drops on any of these go through eventFilter to HandleDropEvent.
        target->installEventFilter(this);
    }

    connect(m_tracks, &QAbstractItemModel::rowsInserted, this, [this] { UpdateEmptyMessage(); });
    connect(m_tracks, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateEmptyMessage(); });
    connect(m_tracks, &QAbstractItemModel::modelReset, this, [this] { UpdateEmptyMessage(); });
    connect(m_tracks, &tracks::TracksModel::totalsChanged, this, [this] { ShowTotals(); });
    // A decode flag or a format changed in a track's properties changes the
    // disc too.
    connect(m_tracks, &QAbstractItemModel::dataChanged, this, [this] {
        // BuildGrid runs before BuildStatusBar makes the timer, so a change in between finds it
        // null.
        if (m_discSizeTimer) {
            m_discSizeTimer->start();
        }
    });
}

void frmMain::BuildStatusBar() {
    cStatusBar1 = new QStatusBar(this);
    cStatusBar1->setObjectName(QStringLiteral("cStatusBar1"));
    cStatusBar1->setSizeGripEnabled(true);
    // Panels 1 and 2 are fixed at 150 px and panel 3 stretches. The disc-size panel goes in after
    // the second, so the order is Panel1, Panel2, PanelDiscSize, Panel3, and m_panels holds only
    // the three numbered panels.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(cStatusBar1);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        if (i < 2) {
            panel->setFixedWidth(150);
        }
        cStatusBar1->addWidget(panel, i < 2 ? 0 : 1);
        m_panels.append(panel);
        if (i == 1) {
            m_discSizePanel = new QLabel(cStatusBar1);
            m_discSizePanel->setObjectName(QStringLiteral("PanelDiscSize"));
            m_discSizePanel->setFrameShape(QFrame::StyledPanel);
            m_discSizePanel->setFrameShadow(QFrame::Sunken);
            m_discSizePanel->setContentsMargins(4, 0, 4, 0);
            m_discSizePanel->setToolTip(
                QStringLiteral("The size of the disc this list makes, worked out before decoding"));
            cStatusBar1->addWidget(m_discSizePanel, 0);
        }
    }
    // The estimate lays the names out as libisofs would, which takes a
    // moment for a long list: once after a burst of changes.
    m_discSizeTimer = new QTimer(this);
    // Each start restarts the timer, so a burst of changes runs one estimate, 250 ms after the
    // last one. An empty list blanks the panel.
    m_discSizeTimer->setSingleShot(true);
    m_discSizeTimer->setInterval(250);
    connect(m_discSizeTimer, &QTimer::timeout, this, [this] {
        m_discSizePanel->setText(m_tracks->Rows() == 0
                                     ? QString()
                                     : tracks::discSizeText(tracks::estimateListSize(*m_tracks)));
    });
    cProgressBar1 = new QProgressBar(cStatusBar1);
    cProgressBar1->setObjectName(QStringLiteral("cProgressBar1"));
    cProgressBar1->setMaximumWidth(200);
    cStatusBar1->addPermanentWidget(cProgressBar1);
    // The progress bar sits at the right edge and stays hidden until shown.
    cProgressBar1->hide();
    setStatusBar(cStatusBar1);
}

void frmMain::BuildDriveBand() {
    tlbrDrive = new QToolBar(QStringLiteral("Drive:"), this);
    tlbrDrive->setObjectName(QStringLiteral("tlbrDrive"));
    tlbrDrive->setMovable(false);
    tlbrDrive->setFloatable(false);
    // One band widget that stretches with the window: the drive list takes
    // the room, so neither list can end up behind the toolbar's overflow
    // arrow or stay at a width the window had before.
    auto* band = new QWidget(tlbrDrive);
    band->setObjectName(QStringLiteral("picDriveBand"));
    band->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(3);
    auto* caption = new QLabel(QStringLiteral("Drive:"), band);
    caption->setObjectName(QStringLiteral("lblDrive"));
    caption->setContentsMargins(4, 0, 3, 0);
    cboDrv = new QComboBox(band);
    cboDrv->setObjectName(QStringLiteral("cboDrv"));
    cboDrv->setMinimumWidth(kNarrowestDriveList);
    cboDrv->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cboDrv->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboSpeed = new QComboBox(band);
    cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    cboSpeed->setFixedWidth(kSpeedListWidth);
    row->addWidget(caption);
    row->addWidget(cboDrv, 1);
    row->addWidget(cboSpeed);
    tlbrDrive->addWidget(band);
    // The break puts the drive band on its own row under the top toolbar, which BuildTopToolbar
    // has added before.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tlbrDrive);
}

void frmMain::BuildTitleBar() {
    picTitle = new QFrame(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setFixedHeight(kTitleHeight);
    // The whole bar is one click target for the Volume ID. Both the frame and the label are
    // watched, so a click on either reaches eventFilter.
    picTitle->setCursor(Qt::PointingHandCursor);
    // Starts with the default volume ID until one is set.
    lblTitle = new QLabel(burn::kDefaultVolumeId, picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    tracks::SetUpTitleBar(picTitle, lblTitle, 1.1);
    const QString tip = QStringLiteral("Click here to set the Volume ID");
    picTitle->setToolTip(tip);
    lblTitle->setToolTip(tip);
    auto* layout = new QHBoxLayout(picTitle);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(lblTitle);
    picTitle->installEventFilter(this);
    lblTitle->installEventFilter(this);
}

void frmMain::BuildPlayerPanel() {
    PicStatus = new QWidget(this);
    PicStatus->setObjectName(QStringLiteral("PicStatus"));
    picPlayer = new QWidget(PicStatus);
    picPlayer->setObjectName(QStringLiteral("picPlayer"));
    picPlayer->setFixedHeight(kPlayerHostHeight);
    tlbrPlayButtons = new QToolBar(picPlayer);
    tlbrPlayButtons->setObjectName(QStringLiteral("tlbrPlayButtons"));
    tlbrPlayButtons->setIconSize(QSize(32, 32));
    tlbrPlayButtons->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* play = tlbrPlayButtons->addAction(
        platform::themeIcon(QStringLiteral("media-playback-start")), QString());
    play->setObjectName(QStringLiteral("cmdPlay"));
    QAction* stop = tlbrPlayButtons->addAction(
        platform::themeIcon(QStringLiteral("media-playback-stop")), QString());
    stop->setObjectName(QStringLiteral("cmdStop"));
    connect(play, &QAction::triggered, this, [this] {
        const int row = m_tracks->SelectedRow();
        // Plays the selected row's file only when the grid has rows and the selected row is above
        // 0.
        if (m_player && m_tracks->rowCount() > 0 && row > 0) {
            m_player->playButton(m_tracks->CellText(row, tracks::TrackColumn::Location));
        }
    });
    connect(stop, &QAction::triggered, this, [this] {
        if (m_player) {
            m_player->stopButton();
        }
    });
    sld = new QSlider(Qt::Horizontal, picPlayer);
    sld->setObjectName(QStringLiteral("sld"));
    // An empty range: the slider has no position until the player sets one.
    sld->setRange(0, 0);
    lblPos = new QLabel(QStringLiteral("0:00:00"), picPlayer);
    lblPos->setObjectName(QStringLiteral("lblPos"));
    lblPos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for "00:00:00" plus 8 px, so the label does not change width as the time grows.
    lblPos->setMinimumWidth(lblPos->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) +
                            8);
    QPalette grey = lblPos->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    lblPos->setPalette(grey);
    if (m_player) {
        m_player->setMainControls(sld, lblPos);
    }
    auto* row = new QHBoxLayout(picPlayer);
    row->setContentsMargins(4, 0, 8, 0);
    row->addWidget(tlbrPlayButtons);
    row->addWidget(sld, 1);
    row->addWidget(lblPos);
}

void frmMain::BuildCentralLayout() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("picCentral"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    // 40 twips is 3 px on each side and below. DisplayTitle looks this row up as the layout's
    // first item, so it must stay first.
    titleRow->setContentsMargins(twips(40), 0, twips(40), twips(40));
    titleRow->addWidget(picTitle);
    layout->addLayout(titleRow);
    // Only the grid gets stretch, so it takes all height the title bar and player area leave.
    layout->addWidget(cGrid1, 1);
    auto* statusLayout = new QVBoxLayout(PicStatus);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    statusLayout->addWidget(picPlayer);
    auto* cReBar2 = new QWidget(PicStatus);
    cReBar2->setObjectName(QStringLiteral("cReBar2"));
    auto* band = new QHBoxLayout(cReBar2);
    band->setContentsMargins(0, 0, 0, 0);
    // The grid toolbar sits at the left, with the stretch taking the rest of the band.
    band->addWidget(tlbrGrid);
    band->addStretch();
    statusLayout->addWidget(cReBar2);
    layout->addWidget(PicStatus);
    setCentralWidget(central);
}

void frmMain::SetMinimumWindowSize() {
    // No button may go behind a toolbar's overflow arrow, the drive and
    // speed lists keep their narrowest widths, and the grid keeps its header
    // and a few rows between the title bar and the player.
    constexpr int kRowsAlwaysShown = 3;
    for (QToolBar* bar : {tlbrTop, tlbrDrive, tlbrGrid, tlbrPlayButtons}) {
        // Each toolbar is at least as wide as all its buttons.
        bar->setMinimumWidth(bar->sizeHint().width());
    }
    // A 24 px header, three 22 px rows and a 1 px frame give 24 + 66 + 2 = 92 px.
    cGrid1->setMinimumHeight(cGrid1->horizontalHeader()->sizeHint().height() +
                             kRowsAlwaysShown * cGrid1->verticalHeader()->defaultSectionSize() +
                             2 * cGrid1->frameWidth());
    // Called after the title bar and player have been shown or hidden, so a hidden part no longer
    // counts in the minimum.
    setMinimumSize(minimumSizeHint());
}

QString frmMain::VolumeID() const {
    // Empty before the title bar is built.
    return lblTitle ? lblTitle->text() : QString();
}

void frmMain::SetVolumeID(const QString& volumeId) {
    if (lblTitle) {
        // The bar shows the label the next disc gets.
        lblTitle->setText(burn::DiscVolumeId(volumeId));
    }
}

void frmMain::OpenVolumeIDDialog() {
    // Ask is given the current ID, and its answer goes through SetVolumeID.
    SetVolumeID(burn::frmVolumeID::Ask(this, VolumeID()));
}

void frmMain::LoadOptionsWindow() {
    options::OptionsHost host;
    // The options window applies changes through these callbacks and does not reach into the main
    // window's widgets.
    host.applyDisplayOptions = [this] {
        ApplyDisplayOptions();
    };
    // Colours only the title bar, for the options window's use. The stored options are not
    // touched.
    host.paintTitle = [this](quint32 appColor, quint32 fontColor) {
        if (picTitle) {
            QPalette colours = picTitle->palette();
            colours.setColor(QPalette::Window, tracks::OptionColor(appColor));
            colours.setColor(QPalette::WindowText, tracks::OptionColor(fontColor));
            picTitle->setPalette(colours);
            lblTitle->setPalette(colours);
        }
    };
    // Its GetOptions loads the settings and applies the display options.
    m_options = new options::frmOptions(std::move(host), this);
}

options::frmOptions* frmMain::Options() {
    // Made on first use. Once the Closing flag is set, none is made and callers get null.
    if (!m_options && !tracks::programFlags().Closing) {
        LoadOptionsWindow();
    }
    return m_options;
}

void frmMain::DisplayTitle() {
    if (!picTitle) {
        return;
    }
    const auto& options = settings::ProgramOptions;
    QPalette colours = picTitle->palette();
    colours.setColor(QPalette::Window, tracks::OptionColor(options.AppColor));
    colours.setColor(QPalette::WindowText, tracks::OptionColor(options.FontColor));
    picTitle->setPalette(colours);
    lblTitle->setPalette(colours);
    // A hidden bar also gets height 0, so it takes no room in the layout.
    picTitle->setFixedHeight(options.ShowTitleBar ? kTitleHeight : 0);
    picTitle->setVisible(options.ShowTitleBar);
    if (auto* titleRow = centralWidget() ? centralWidget()->layout() : nullptr) {
        // The gap under the title bar goes with it.
        if (auto* row = qobject_cast<QHBoxLayout*>(titleRow->itemAt(0)->layout())) {
            row->setContentsMargins(twips(40), 0, twips(40), options.ShowTitleBar ? twips(40) : 0);
        }
    }
    UpdateEmptyMessage();
}

void frmMain::DisplayPlayer() {
    if (picPlayer) {
        picPlayer->setVisible(settings::ProgramOptions.ShowPlayer);
    }
    UpdateEmptyMessage();
}

void frmMain::ApplyDisplayOptions() {
    // Title and player first, so the minimum window size is worked out with their new visibility.
    DisplayTitle();
    DisplayPlayer();
    SetMinimumWindowSize();
    if (cGrid1) {
        cGrid1->setShowGrid(settings::ProgramOptions.ShowGridLines);
        const bool hot = settings::ProgramOptions.ShowGridHotTrack;
        // Hot tracking needs mouse tracking and hover events on the viewport. The style rule then
        // lights the row under the pointer unless it is selected.
        cGrid1->setMouseTracking(hot);
        cGrid1->viewport()->setAttribute(Qt::WA_Hover, hot);
        cGrid1->setProperty("hotTrack", hot);
        cGrid1->setStyleSheet(hot ? QStringLiteral("QTableView::item:hover:!selected {"
                                                   " background-color: palette(midlight); }")
                                  : QString());
    }
}

void frmMain::SetOnTopMode(bool on) {
    tracks::programFlags().OnTop = on;
    SetOnTop(this, on);
    // Transparency changes only when that option is on. Otherwise on-top mode leaves the opacity
    // as it is.
    if (settings::ProgramOptions.TransparentOnOnTop) {
        if (on) {
            SetTransparent(this, kOnTopAlpha);
        } else {
            SetOpaque(this);
        }
    }
    // Keeps the toolbar's toggle in step when the mode is set from code.
    if (QAction* button = Action(MainCommand::OnTop)) {
        button->setChecked(on);
    }
}

bool frmMain::OnTopMode() const {
    return tracks::programFlags().OnTop;
}

QString frmMain::StatusPanelText(int panel) const {
    // Panels are counted from 1: panel 1 is m_panels[0], and 0 or 4 give an empty string.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

QString frmMain::DiscSizePanelText() const {
    return m_discSizePanel ? m_discSizePanel->text() : QString();
}

void frmMain::ShowTotals() {
    // Panel 1 takes the track count and panel 2 the total time. The disc size follows through the
    // timer.
    if (m_panels.size() >= 2) {
        m_panels[0]->setText(m_tracks->TracksPanelText());
        m_panels[1]->setText(m_tracks->TimePanelText());
    }
    if (m_discSizeTimer) {
        m_discSizeTimer->start();
    }
}

void frmMain::UpdateEmptyMessage() {
    if (!picEmptyMsg || !cGrid1) {
        return;
    }
    picEmptyMsg->adjustSize();
    const QWidget* area = cGrid1->viewport();
    // Centred across the viewport, with its middle a quarter of the way down and never nearer the
    // top than 8 px. A 300 px viewport and a 60 px panel give 75 - 30 = 45.
    picEmptyMsg->move((area->width() - picEmptyMsg->width()) / 2,
                      std::max(8, area->height() / 4 - picEmptyMsg->height() / 2));
    picEmptyMsg->setVisible(height() >= kEmptyMessageMinWindowHeight && m_tracks->Rows() == 0);
}

bool frmMain::IsBusy() const {
    const QCursor* pointer = QApplication::overrideCursor();
    // Busy when either the application's override cursor or the window's own cursor is the wait
    // cursor.
    return (pointer && pointer->shape() == Qt::WaitCursor) || cursor().shape() == Qt::WaitCursor;
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The window's height decides whether the message may show at all.
    UpdateEmptyMessage();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == picTitle || watched == lblTitle) &&
        event->type() == QEvent::MouseButtonRelease) {
        OpenVolumeIDDialog();
        // The release is consumed, so the frame and label do nothing else with it.
        return true;
    }
    // Tried for every watched object, so the viewport, the empty panel and its labels all take
    // drops.
    if (HandleDropEvent(event)) {
        return true;
    }
    if (cGrid1 && watched == cGrid1->viewport() && event->type() == QEvent::Resize) {
        UpdateEmptyMessage();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::SortByHeader(int section) {
    // Sections outside the known columns are ignored.
    if (section < 0 || section >= tracks::kTrackColumnCount) {
        return;
    }
    // The direction is taken before the model sorts, and the header's arrow is set from it.
    const bool ascending = m_tracks->NextSortAscending();
    // The wait cursor covers the sort, which makes IsBusy true while it runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_tracks->SortByHeader(static_cast<tracks::TrackColumn>(section));
    QApplication::restoreOverrideCursor();
    cGrid1->horizontalHeader()->setSortIndicatorShown(true);
    cGrid1->horizontalHeader()->setSortIndicator(section, ascending ? Qt::AscendingOrder
                                                                    : Qt::DescendingOrder);
}

} // namespace vantrel::app
