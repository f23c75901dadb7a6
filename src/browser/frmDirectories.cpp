/*
 * Runs the add-files browser: a path box with history, a favourites pane, a grid of folders and
 * audio files, a player strip and Add and Close buttons. ListFolder is the path every navigation
 * takes: it cancels the play-time reader, fills the grid at once, puts the folder on top of the
 * history file, and leaves the window busy until the reader's last time arrives and FinishListing
 * sorts, counts and records the place in the back/forward history. Sorting keeps a list of keys
 * applied as sorts from the last to the first, then moves folders above files. Closing only hides
 * the window unless the program is quitting, and ShowModal shows it again after each Add unless
 * the options say to close.
 */
#include "browser/frmDirectories.h"

#include "browser/FavouritesPane.h"
#include "browser/FolderListing.h"
#include "browser/PathHistory.h"
#include "platform/FileSystemServices.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "player/PlayerController.h"
#include "settings/ProgramOptions.h"
#include "tracks/Functions.h"
#include "tracks/ProgramState.h"
#include "tracks/Translation.h"
#include "ui/InfoMessage.h"
#include "ui/frmStat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel::browser {

namespace {

constexpr int kStartWidth = 629;      // 9435 twips
constexpr int kStartHeight = 427;     // 6405 twips
constexpr int kMinimumWidth = 534;    // 8000 twips
constexpr int kPaneWidth = 145;       // 2175 twips
constexpr int kPlayerHostHeight = 32; // 480 twips
constexpr int kProgressFrom = 20;     // entries before the progress bar shows

// Cells sort by the value they carry (names, seconds, bytes), not by the
// text they show.
class SortItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // When both values are text they compare ignoring case, with a locale-aware compare only for
    // names equal but for case; otherwise they compare as numbers, a missing value counting as 0.
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant mine = data(Qt::UserRole);
        const QVariant theirs = other.data(Qt::UserRole);
        if (mine.typeId() == QMetaType::QString && theirs.typeId() == QMetaType::QString) {
            const QString a = mine.toString();
            const QString b = theirs.toString();
            const int folded = QString::compare(a, b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : QString::localeAwareCompare(a, b) < 0;
        }
        // Folder rows carry -1 in time and size, so an ascending sort on either puts them first.
        return mine.toLongLong() < theirs.toLongLong();
    }
};

// A folder "Rock" sorts as "0Rock" and a file "rock.mp3" as "1rock.mp3", so even a
// case-insensitive compare keeps every folder ahead.
QString nameSortValue(const QString& name, bool folder) {
    // Folders come before files in an ascending name sort.
    return (folder ? QStringLiteral("0") : QStringLiteral("1")) + name;
}

} // namespace

frmDirectories::frmDirectories(tracks::TracksModel& tracks, player::PlayerController* player,
                               QWidget* owner)
    : QDialog(owner), m_tracks(tracks), m_player(player), m_owner(owner) {
    setObjectName(QStringLiteral("frmDirectories"));
    // 1. Caption, captions, progress bar hidden, the display settings.
    setWindowTitle(tracks::TransLine(tracks::Line::AddAudioFiles));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    // The stored display choices: fast mode and whether the favourites pane shows.
    m_display = settings::BrowserDisplayConfig::load();
    // 2.-3. Favourites menu, toolbars, player strip.
    BuildControls();
    resize(kStartWidth, kStartHeight);
    // 4. The two display settings.
    m_fastModeButton->setChecked(m_display.fastMode);
    m_favouritesButton->setChecked(m_display.favouritesPane);
    m_pane->setVisible(m_display.favouritesPane);
    // 6. History into the path box, the columns.
    m_comboGuard = true;
    FillCombInLast();
    SetGridHeaders();
    m_comboGuard = false;
    // Column 1, the name, is the sort FinishListing applies again after each listing.
    m_listingSortColumn = 1;
    // 7.-8. Without a history the browser starts at the top level ("/" is a
    // real folder here, the root of the file system).
    if (PathText().isEmpty()) {
        SetPathText(kTopLevel);
    }
    // The first listing is recorded in the back/forward history.
    ListFolder(PathText(), true);
    // 9. Play time descending, then name ascending.
    SortStep(2);
    m_sortTag = QStringLiteral("DESC");
    // A step on column 1 keeps the time key, so after both steps time decides and names break its
    // ties.
    SortStep(1);
    // 10. Favourites, layout.
    m_pane->AddFastNav();
    ResizeForm();
}

// Stops the reader threads and engines, and takes the slider and position label away from the
// player before they go.
frmDirectories::~frmDirectories() {
    m_reader.Shutdown();
    if (m_player) {
        m_player->setBrowserControls(nullptr, nullptr);
    }
}

// Top strip: the path toolbar and the navigation toolbar; middle: the pane and the grid; bottom:
// slider, play buttons and the two buttons; last the status bar, whose progress bar shows only for
// long listings.
void frmDirectories::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    picHolderTop = new QWidget(this);
    picHolderTop->setObjectName(QStringLiteral("picHolderTop"));
    auto* top = new QHBoxLayout(picHolderTop);
    top->setContentsMargins(2, 2, 2, 2);
    tlbrDrive = new QToolBar(picHolderTop);
    tlbrDrive->setObjectName(QStringLiteral("tlbrDrive"));
    tlbrDrive->setIconSize(QSize(24, 24));
    auto* band = new QLabel(tracks::TransLine(tracks::Line::BrowserPath), tlbrDrive);
    tlbrDrive->addWidget(band);
    m_cboDrv = new QComboBox(tlbrDrive);
    m_cboDrv->setObjectName(QStringLiteral("cboDrv"));
    m_cboDrv->setEditable(true);
    // Return never adds the typed text as an item: the items come only from the history file.
    m_cboDrv->setInsertPolicy(QComboBox::NoInsert);
    m_cboDrv->setMinimumContentsLength(28);
    m_cboDrv->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tlbrDrive->addWidget(m_cboDrv);
    m_moveTo = tlbrDrive->addAction(platform::themeIcon(QStringLiteral("go-jump")),
                                    QStringLiteral("Move to"));
    m_moveTo->setObjectName(QStringLiteral("MoveTo"));
    m_moveTo->setToolTip(QStringLiteral("Move to"));
    top->addWidget(tlbrDrive, 1);

    tlbrTop = new QToolBar(picHolderTop);
    tlbrTop->setObjectName(QStringLiteral("tlbrTop"));
    tlbrTop->setIconSize(QSize(24, 24));
    // Every navigation action, separators included, goes into m_navigation in toolbar order, which
    // navigationButton indexes.
    auto button = [this](const char* name, const char* icon, const QString& tip) {
        QAction* action = tlbrTop->addAction(platform::themeIcon(QString::fromLatin1(icon)), tip);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(tip);
        m_navigation.append(action);
        return action;
    };
    m_back = button("actionBack", "go-previous", tracks::TransLine(tracks::Line::Back));
    m_back->setShortcut(QKeySequence::Back);
    m_forward = button("actionForward", "go-next", tracks::TransLine(tracks::Line::Forward));
    m_forward->setShortcut(QKeySequence::Forward);
    m_navigation.append(tlbrTop->addSeparator());
    m_up = button("actionUp", "go-up", QStringLiteral("One step up"));
    m_up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    m_navigation.append(tlbrTop->addSeparator());
    m_fastModeButton =
        button("actionFastMode", "media-seek-forward", tracks::TransLine(tracks::Line::FastMode));
    m_fastModeButton->setCheckable(true);
    m_favouritesButton =
        button("actionFavourites", "emblem-favorite", tracks::TransLine(tracks::Line::Favourites));
    m_favouritesButton->setCheckable(true);
    top->addWidget(tlbrTop);
    layout->addWidget(picHolderTop);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    // The pane reads the path box only when it needs a new favourite's folder.
    m_pane = new FavouritesPane([this] { return PathText(); }, this);
    m_pane->setFixedWidth(kPaneWidth);
    middle->addWidget(m_pane);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdFiles"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setShowGrid(false);
    m_grid->setIconSize(QSize(16, 16));
    middle->addWidget(m_grid, 1);
    layout->addLayout(middle, 1);

    picDown = new QWidget(this);
    picDown->setObjectName(QStringLiteral("picDown"));
    // A press on the player strip rebuilds the favourites pane, through eventFilter.
    picDown->installEventFilter(this);
    auto* down = new QVBoxLayout(picDown);
    down->setContentsMargins(4, 4, 4, 4);
    m_sld = new QSlider(Qt::Horizontal, picDown);
    m_sld->setObjectName(QStringLiteral("sld"));
    down->addWidget(m_sld);
    auto* strip = new QHBoxLayout;
    tlbrPlayButtons = new QToolBar(picDown);
    tlbrPlayButtons->setObjectName(QStringLiteral("tlbrPlayButtons"));
    tlbrPlayButtons->setFixedHeight(kPlayerHostHeight);
    tlbrPlayButtons->setIconSize(QSize(24, 24));
    QAction* play = tlbrPlayButtons->addAction(
        platform::themeIcon(QStringLiteral("media-playback-start")), QString());
    play->setObjectName(QStringLiteral("Play"));
    tlbrPlayButtons->addSeparator();
    QAction* stop = tlbrPlayButtons->addAction(
        platform::themeIcon(QStringLiteral("media-playback-stop")), QString());
    stop->setObjectName(QStringLiteral("Stop"));
    strip->addWidget(tlbrPlayButtons);
    m_lblPos = new QLabel(tracks::TimeText(0), picDown);
    m_lblPos->setObjectName(QStringLiteral("lblPos"));
    m_lblPos->setStyleSheet(QStringLiteral("color: grey;"));
    strip->addWidget(m_lblPos);
    strip->addStretch(1);
    cmdClose = new QPushButton(tracks::TransLine(tracks::Line::Close), picDown);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Without auto-default, Return in the path box presses neither Close nor Add.
    cmdClose->setAutoDefault(false);
    cmdAdd = new QPushButton(tracks::TransLine(tracks::Line::AddToList), picDown);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setAutoDefault(false);
    QFont bold = cmdAdd->font();
    bold.setBold(true);
    cmdAdd->setFont(bold);
    strip->addWidget(cmdClose);
    strip->addWidget(cmdAdd);
    down->addLayout(strip);
    layout->addWidget(picDown);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(true);
    m_status = new QLabel(m_statusBar);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setMinimumWidth(150);
    m_statusBar->addWidget(m_status);
    m_progress = new QProgressBar(m_statusBar);
    m_progress->setObjectName(QStringLiteral("PrgListing"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(14);
    m_progress->hide();
    m_statusBar->addWidget(m_progress, 1);
    layout->addWidget(m_statusBar);

    setMinimumWidth(kMinimumWidth);

    connect(m_back, &QAction::triggered, this, &frmDirectories::Back);
    connect(m_forward, &QAction::triggered, this, &frmDirectories::Forward);
    connect(m_up, &QAction::triggered, this, &frmDirectories::Up);
    connect(m_fastModeButton, &QAction::triggered, this, &frmDirectories::SetFastMode);
    connect(m_favouritesButton, &QAction::triggered, this, &frmDirectories::SetFavouritesPane);
    connect(m_moveTo, &QAction::triggered, this, &frmDirectories::MoveTo);
    // Return reaches the path box's line through the combo box, which hands
    // it on past any event filter: the line's own signal is the one that
    // always comes, for a typed path as for one of the history.
    connect(&m_reader, &PlayTimeReader::timeRead, this, &frmDirectories::onTimeRead);
    connect(&m_reader, &PlayTimeReader::finished, this, &frmDirectories::onTimesFinished);
    connect(m_cboDrv->lineEdit(), &QLineEdit::returnPressed, this, &frmDirectories::PathEnter);
    // activated fires when a line of the history is chosen; the guard keeps a refill of the box
    // from listing.
    connect(m_cboDrv, &QComboBox::activated, this, [this] {
        if (!m_comboGuard && !m_busy) {
            ListFolder(PathText(), true);
            // Return on a line of the history activates it first and then
            // reaches PathEnter, which must not list the folder again.
            m_activationListed = true;
            // Cleared after the pending events, so only the Return that led to this activation is
            // swallowed.
            QMetaObject::invokeMethod(
                this, [this] { m_activationListed = false; }, Qt::QueuedConnection);
        }
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { GridDoubleClick(row); });
    // Header sections count from 0, sort columns from 1.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_busy) {
            SortStep(section + 1);
        }
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmDirectories::cmdAdd_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(play, &QAction::triggered, this, &frmDirectories::PlayClick);
    connect(stop, &QAction::triggered, this, &frmDirectories::StopClick);
    connect(m_pane, &FavouritesPane::folderClicked, this, [this](const QString& location) {
        if (!m_busy) {
            ListFolder(location, true);
        }
    });
    connect(m_pane, &FavouritesPane::resizeRequested, this, &frmDirectories::ResizeForm);
    if (m_player) {
        m_player->setBrowserControls(m_sld, m_lblPos);
        // Playback errors show in the status bar only while the browser is visible.
        connect(m_player, &player::PlayerController::playFailed, this, [this](const QString& text) {
            if (isVisible()) {
                m_status->setText(text);
            }
        });
    }
}

// Indexes m_navigation, separators included; an index out of range gives null.
QAction* frmDirectories::navigationButton(int index) const {
    return index >= 0 && index < m_navigation.size() ? m_navigation.at(index) : nullptr;
}

// Four columns; the last holds each row's full path, hidden, and is read by double-click, Add and
// Play.
void frmDirectories::SetGridHeaders() {
    m_grid->setUpdatesEnabled(false);
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("File Name"), QStringLiteral("Time Length"), QStringLiteral("Size"), {}});
    m_grid->setColumnWidth(ColName, 160);
    m_grid->setColumnWidth(ColTime, 100);
    m_grid->setColumnWidth(ColSize, 80);
    m_grid->setColumnHidden(ColPath, true);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // The name column takes the spare width; the other columns keep their set widths.
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
}

QString frmDirectories::PathText() const {
    return m_cboDrv->currentText();
}

void frmDirectories::SetPathText(const QString& text) {
    m_cboDrv->setEditText(text);
}

// The caller's guard is saved and put back, so a caller that already holds it keeps it.
void frmDirectories::FillCombInLast() {
    const bool guard = m_comboGuard;
    m_comboGuard = true;
    m_cboDrv->clear();
    const QStringList lines = ReadPathHistory();
    m_cboDrv->addItems(lines);
    if (!lines.isEmpty()) {
        m_cboDrv->setCurrentIndex(0);
        SetPathText(lines.constFirst());
    }
    m_comboGuard = guard;
}

// Every cell is a SortItem holding its sort value under Qt::UserRole; the grid takes ownership of
// it.
QTableWidgetItem* frmDirectories::AddCell(int row, int column, const QString& text,
                                          const QVariant& sortValue) {
    auto* item = new SortItem(text);
    item->setData(Qt::UserRole, sortValue);
    m_grid->setItem(row, column, item);
    return item;
}

// Lists pathIn, or the top level, into the grid and starts reading play times; record says whether
// the finished listing enters the back/forward history, false for Back, Forward and a listing done
// again.
void frmDirectories::ListFolder(const QString& pathIn, bool record) {
    m_busy = true;
    // Results of an earlier run are dropped before its time cells go away with the old rows.
    m_reader.cancel();
    m_timeItems.clear();
    m_grid->setRowCount(0);
    if (IsTopLevelText(pathIn)) {
        ListTopLevel(record);
        return;
    }
    // A typed path may be relative to the working folder or hold "." and
    // ".." steps: the rows, the histories, Up and the tracks added from here
    // carry the plain full path, which means the same folder from any
    // working folder and whose parent is the folder above.
    const QString path = WithTrailingSlash(QDir::cleanPath(QDir(pathIn).absolutePath()));
    const int n = CountEntries(path);
    // More than 20 entries show the bar; its range n + 1 spans the counted entries, folders
    // filling it at once and each play time one step more.
    if (n > kProgressFrom) {
        m_progress->show();
    }
    m_progress->setRange(0, n + 1);
    m_progress->setValue(0);
    const QList<FolderEntry> entries = ListableEntries(path);

    m_grid->setUpdatesEnabled(false);
    SetPathText(path);
    m_comboGuard = true;
    // The history file is rewritten with this folder on top, then the box is refilled from it
    // under the guard.
    RangeComboLast(path);
    FillCombInLast();
    // Filling selects the history's first line, which is another folder when
    // the history could not be rewritten: the box names the listed one.
    SetPathText(path);
    m_comboGuard = false;

    QFileIconProvider icons;
    const QIcon fileIcon = icons.icon(QFileIconProvider::File);
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    QStringList files;
    m_grid->setRowCount(int(entries.size()));
    int row = 0;
    for (const FolderEntry& entry : entries) {
        QTableWidgetItem* name =
            AddCell(row, ColName, entry.name, nameSortValue(entry.name, entry.isFolder));
        // Fast mode uses two stock icons; otherwise each entry gets its own icon from the
        // provider.
        if (m_display.fastMode) {
            name->setIcon(entry.isFolder ? folderIcon : fileIcon);
        } else {
            name->setIcon(icons.icon(QFileInfo(entry.full)));
        }
        if (entry.isFolder) {
            // -1 marks a folder row, both for sorting and for MoveFoldersFirst.
            AddCell(row, ColTime, tracks::TransLine(tracks::Line::Folder), qint64(-1));
            AddCell(row, ColSize, QString(), qint64(-1));
        } else {
            // The time cells of files, in the same order as files, so a reader index finds its
            // cell.
            m_timeItems.append(AddCell(row, ColTime, QString(), qint64(0)));
            AddCell(row, ColSize, platform::FormatFileSize(double(entry.size)), entry.size);
            files.append(entry.full);
        }
        AddCell(row, ColPath, entry.full, entry.full);
        ++row;
    }
    // Rows hold folders and files only, so the rest are folders.
    const int folders = row - int(files.size());
    m_progress->setValue(folders);
    // The rows show at once; the play times fill in as they are read.
    m_grid->setUpdatesEnabled(true);
    // rowsListed carries the row count before any play time is in.
    emit rowsListed(row);

    // The listing ends when the last play time is in; until then the window
    // is busy and its navigation refused, but the event loop runs on: the
    // times fill in as the reader reports them.
    m_listingPath = path;
    m_listingRecord = record;
    m_listingFolders = folders;
    m_listingFiles = int(files.size());
    m_timesRead = 0;
    // No files: the listing finishes at once, as complete.
    if (files.isEmpty()) {
        FinishListing(true);
        return;
    }
    m_listing = true;
    m_reader.start(files);
}

// Ignored once the listing has ended; index is the file's position in the list the reader was
// given, which m_timeItems matches.
void frmDirectories::onTimeRead(int index, qint64 seconds) {
    if (!m_listing) {
        return;
    }
    if (index >= 0 && index < m_timeItems.size()) {
        QTableWidgetItem* item = m_timeItems.at(index);
        item->setText(tracks::TimeText(seconds));
        item->setData(Qt::UserRole, seconds);
    }
    // Folders count as done from the start, so the bar reaches folders plus files.
    m_progress->setValue(m_listingFolders + ++m_timesRead);
}

void frmDirectories::onTimesFinished() {
    if (m_listing) {
        // Complete only when every file reported a time.
        FinishListing(m_timesRead == m_listingFiles);
    }
}

// Ends a listing: hides the progress, sorts again with the name ascending, shows the file count,
// clears busy and records the place; listingFinished is emitted only for a complete listing.
void frmDirectories::FinishListing(bool complete) {
    if (!complete) {
        // The window is going away or the program is quitting.
        m_reader.cancel();
    }
    m_listing = false;
    m_progress->setValue(0);
    m_progress->hide();
    // With the tag set, the step on column 1 makes the name key ascend and keeps any other keys
    // before it.
    m_sortTag = QStringLiteral("DESC");
    SortStep(m_listingSortColumn);
    m_status->setText(tracks::CountText(m_listingFiles, tracks::TransLine(tracks::Line::Files)));
    m_busy = false;
    if (m_listingRecord) {
        m_history.record(m_listingPath, false);
    }
    if (complete) {
        emit listingFinished();
    }
}

// The top level has no play times: the rows fill and the listing ends at once, without a line in
// the path history file.
void frmDirectories::ListTopLevel(bool record) {
    m_busy = true;
    m_reader.cancel();
    m_listing = false;
    SetPathText(kTopLevel);
    m_grid->setRowCount(0);
    m_timeItems.clear();
    QFileIconProvider icons;
    const QList<FolderEntry> places = TopLevelPlaces();
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(int(places.size()));
    int row = 0;
    for (const FolderEntry& place : places) {
        QTableWidgetItem* name = AddCell(row, ColName, place.name, nameSortValue(place.name, true));
        if (!m_display.fastMode) {
            // The root folder gets the computer icon and every other place the drive icon; fast
            // mode shows none.
            name->setIcon(icons.icon(place.full == QLatin1String("/") ? QFileIconProvider::Computer
                                                                      : QFileIconProvider::Drive));
        }
        AddCell(row, ColTime, QString(), qint64(-1));
        AddCell(row, ColSize, QString(), qint64(-1));
        AddCell(row, ColPath, place.full, place.full);
        ++row;
    }
    m_grid->setUpdatesEnabled(true);
    emit rowsListed(row);
    if (record) {
        m_history.record(kTopLevel, true);
    }
    m_busy = false;
    emit listingFinished();
}

// Adds or flips one sort key and sorts again. Any column but 1 drops the other keys first; column
// 1 keeps them, so the name can break ties of an earlier key. The direction alternates through
// m_sortTag, shared by all columns: with the tag empty the key descends and the tag is set, with
// it set the key ascends and the tag is cleared.
void frmDirectories::SortStep(int column) {
    // Columns count from 1; 0 or a number past the last column does nothing.
    if (column < 1 || column > m_grid->columnCount()) {
        return;
    }
    if (column != 1) {
        m_sortKeys.clear();
    }
    auto key = std::find_if(m_sortKeys.begin(), m_sortKeys.end(),
                            [column](const SortKey& k) { return k.column == column; });
    if (key == m_sortKeys.end()) {
        m_sortKeys.append({column, false});
        key = std::prev(m_sortKeys.end());
    }
    if (!m_sortTag.isEmpty()) {
        m_sortTag.clear();
        key->descending = false;
    } else {
        m_sortTag = QStringLiteral("DESC");
        key->descending = true;
    }
    ApplySort();
}

void frmDirectories::ApplySort() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stable sorts from the last key to the first leave the first key
    // deciding and the later ones breaking its ties.
    for (auto key = m_sortKeys.crbegin(); key != m_sortKeys.crend(); ++key) {
        m_grid->sortItems(key->column - 1,
                          key->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    MoveFoldersFirst();
    // The header shows the first key's column and direction.
    if (!m_sortKeys.isEmpty()) {
        m_grid->horizontalHeader()->setSortIndicatorShown(true);
        m_grid->horizontalHeader()->setSortIndicator(
            m_sortKeys.constFirst().column - 1,
            m_sortKeys.constFirst().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    QApplication::restoreOverrideCursor();
}

void frmDirectories::MoveFoldersFirst() {
    // As file browsers do: folders above the files in every sort, each
    // group in the sorted order.
    const int count = m_grid->rowCount();
    // Rows folder, file, folder, file give the order 0, 2, 1, 3; an order already 0, 1, 2, 3
    // returns without moving anything.
    QList<int> order;
    for (const bool folders : {true, false}) {
        for (int row = 0; row < count; ++row) {
            const QTableWidgetItem* time = m_grid->item(row, ColTime);
            // A row without a time cell counts as a file.
            const bool folder = time && time->data(Qt::UserRole).toLongLong() < 0;
            if (folder == folders) {
                order.append(row);
            }
        }
    }
    bool moved = false;
    for (int i = 0; i < count && !moved; ++i) {
        moved = order.at(i) != i;
    }
    if (!moved) {
        return;
    }
    const int columns = m_grid->columnCount();
    // Every item is taken out first, so putting rows back cannot overwrite rows not yet moved.
    QList<QList<QTableWidgetItem*>> taken;
    for (const int row : order) {
        QList<QTableWidgetItem*> items;
        for (int column = 0; column < columns; ++column) {
            items.append(m_grid->takeItem(row, column));
        }
        taken.append(items);
    }
    const bool sorting = m_grid->isSortingEnabled();
    // Sorting is off while the items go back, so the grid does not reorder rows between setItem
    // calls.
    m_grid->setSortingEnabled(false);
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < columns; ++column) {
            m_grid->setItem(row, column, taken.at(row).at(column));
        }
    }
    m_grid->setSortingEnabled(sorting);
}

// Busy, or the progress bar still showing, refuses Back, Forward, Up and Move to.
bool frmDirectories::NavigationRefused() const {
    return m_busy || !m_progress->isHidden();
}

void frmDirectories::Back() {
    if (NavigationRefused()) {
        return;
    }
    // An empty place means there is no further step in that direction.
    const QString place = m_history.back();
    if (!place.isEmpty()) {
        // Not recorded, so Back and Forward do not add to the history they walk.
        ListFolder(place, false);
    }
}

void frmDirectories::Forward() {
    if (NavigationRefused()) {
        return;
    }
    const QString place = m_history.forward();
    if (!place.isEmpty()) {
        ListFolder(place, false);
    }
}

void frmDirectories::Up() {
    if (NavigationRefused()) {
        return;
    }
    // The folder getUpDir gives for the box's text, recorded as a new step.
    ListFolder(getUpDir(PathText()), true);
}

void frmDirectories::MoveTo() {
    if (NavigationRefused()) {
        return;
    }
    ListFolder(PathText(), true);
}

// Takes effect with the next listing; the icons already shown stay.
void frmDirectories::SetFastMode(bool on) {
    m_display.fastMode = on;
    m_fastModeButton->setChecked(on);
    SaveDisplay();
}

void frmDirectories::SetFavouritesPane(bool shown) {
    m_favouritesButton->setChecked(shown);
    m_display.favouritesPane = shown;
    SaveDisplay();
    m_pane->setVisible(shown);
    // A hidden pane gets width 0 in ResizeForm.
    ResizeForm();
}

void frmDirectories::SaveDisplay() const {
    // The window works the same either way; the choice is only not kept for
    // the next run, which the log says.
    if (!m_display.save()) {
        qWarning().noquote() << QStringLiteral("vantrel: the browser's display choices could not "
                                               "be saved in the settings store");
    }
}

// Return in the path box: refused while busy, and skipped once right after a line of the history
// was activated and listed.
void frmDirectories::PathEnter() {
    if (m_busy) {
        return;
    }
    if (m_activationListed) {
        m_activationListed = false;
        return;
    }
    const QString text = PathText();
    if (IsTopLevelText(text)) {
        ListTopLevel(true);
        return;
    }
    // A typed folder, with or without its final "/"; anything else (a
    // missing path, a file) says so and leaves the view as it is.
    const QFileInfo typed(text);
    if (typed.isDir()) {
        // ListFolder gets the text as typed and makes it absolute with a final "/".
        ListFolder(text, true);
    } else {
        m_status->setText(NoFolderText(text));
    }
}

QString frmDirectories::NoFolderText(const QString& path) {
    return QStringLiteral("No such folder: ") + path;
}

// A folder row opens that folder; a file row adds the selected rows, as Add does.
void frmDirectories::GridDoubleClick(int row) {
    if (m_grid->rowCount() == 0 || row < 0 || m_busy) {
        return;
    }
    const QTableWidgetItem* item = m_grid->item(row, ColPath);
    const QString path = item ? item->text() : QString();
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).isDir()) {
        ListFolder(path, true);
    } else if (platform::FileExists(path)) {
        cmdAdd_Click();
    }
}

void frmDirectories::cmdAdd_Click() {
    // Cleared first, so a refused Add does not bring the window back.
    m_showAgain = false;
    QList<int> selected;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows()) {
        selected.append(index.row());
    }
    if (selected.isEmpty()) {
        tracks::ShowInfoMessage(tracks::TransLine(tracks::Line::SelectFilesFirst), false, this);
        return;
    }
    // Rows in grid order, so tracks are added in the order they show.
    std::sort(selected.begin(), selected.end());
    QStringList paths;
    QStringList emptyFolders;
    for (const int row : selected) {
        const QTableWidgetItem* item = m_grid->item(row, ColPath);
        // Rows whose path no longer exists are skipped.
        if (!item || !QFileInfo::exists(item->text())) {
            continue;
        }
        if (!QFileInfo(item->text()).isDir()) {
            paths.append(item->text());
            continue;
        }
        // A chosen folder brings the audio files it lists, in name order.
        const QStringList files = AudioFilesOf(item->text());
        if (files.isEmpty()) {
            emptyFolders.append(item->text());
        }
        paths += files;
    }
    // Nothing to add: only a chosen folder without audio files gives a message, naming the first
    // such folder.
    if (paths.isEmpty()) {
        if (!emptyFolders.isEmpty()) {
            tracks::ShowInfoMessage(NoAudioFilesText(emptyFolders.constFirst()), false, this);
        }
        return;
    }
    // Hiding also ends a listing still reading times, through hideEvent.
    hide();
    {
        // Scoped, so the adding window is gone before the browser closes or shows again.
        tracks::frmStat adding(m_owner);
        adding.AddToDataBurnList(paths, m_tracks, m_owner);
    }
    // close() only hides unless quitting, and ShowModal's loop stops because m_showAgain is false.
    if (settings::ProgramOptions.CloseAddWindowAfterAddingFiles) {
        close();
    } else {
        // The add command runs again and brings the browser back.
        m_showAgain = true;
    }
}

// Not recursive: only the folder's own audio files, by name ignoring case, ties kept in listing
// order.
QStringList frmDirectories::AudioFilesOf(const QString& folder) {
    QList<FolderEntry> entries = ListableEntries(WithTrailingSlash(folder));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FolderEntry& a, const FolderEntry& b) {
                         return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
                     });
    QStringList files;
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder) {
            files.append(entry.full);
        }
    }
    return files;
}

QString frmDirectories::NoAudioFilesText(const QString& folder) {
    return QStringLiteral("The folder ") + folder + QStringLiteral(" holds no audio files to add.");
}

// The current row when it is selected, else the first selected row; -1 with no selection.
int frmDirectories::SelectedRowForPlay() const {
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    const int current = m_grid->currentRow();
    for (const QModelIndex& index : rows) {
        if (index.row() == current) {
            return current;
        }
    }
    return rows.constFirst().row();
}

void frmDirectories::PlayClick() {
    const int row = SelectedRowForPlay();
    const QTableWidgetItem* item = row >= 0 ? m_grid->item(row, ColPath) : nullptr;
    const QString path = item ? item->text() : QString();
    // Plays only a supported audio file; anything else clears the browser-playback flag and shows
    // a message.
    if (path.isEmpty() || !tracks::IsSupportedAudioFile(path) || QFileInfo(path).isDir()) {
        tracks::programFlags().BrowserPlayback = false;
        tracks::ShowInfoMessage(QStringLiteral("Please select a legal file.") + QString(15, ' '),
                                false, this);
        return;
    }
    tracks::programFlags().BrowserPlayback = true;
    if (m_player) {
        m_player->PlayIt(path);
    }
}

void frmDirectories::StopClick() {
    if (m_player) {
        m_player->stopButton();
    }
    m_sld->setValue(0);
    m_lblPos->setText(tracks::TimeText(0));
}

// Keeps the minimum width and gives a hidden pane no width before laying out again.
void frmDirectories::ResizeForm() {
    if (width() < kMinimumWidth) {
        resize(kMinimumWidth, height());
    }
    m_pane->setFixedWidth(m_pane->isHidden() ? 0 : kPaneWidth);
    layout()->activate();
}

void frmDirectories::HideAndStop() {
    hide();
    StopClick();
    tracks::programFlags().BrowserPlayback = false;
}

// Unless the program is quitting, closing only hides the window and stops playback; when quitting
// the reader stops before the dialog closes.
void frmDirectories::closeEvent(QCloseEvent* event) {
    if (!tracks::programFlags().Closing) {
        event->ignore();
        HideAndStop();
        return;
    }
    m_reader.Shutdown();
    QDialog::closeEvent(event);
}

void frmDirectories::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Kept for ShowModal's next showing.
    m_shownGeometry = geometry();
    // Closed, or hidden by Add: a listing still reading play times would
    // keep the window busy (its navigation refused) into the next showing;
    // it ends here, and the next showing lists the folder again.
    if (m_listing && !event->spontaneous()) {
        m_listAgain = true;
        FinishListing(false);
    }
}

void frmDirectories::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Listed again without recording, so the back/forward history gets no second step for the same
    // place.
    if (m_listAgain) {
        m_listAgain = false;
        // Once the window is up, so the rows show while the times come in.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_busy) {
                    ListFolder(PathText(), false);
                }
            },
            Qt::QueuedConnection);
    }
}

// Escape comes through reject; like closing, it only hides unless the program is quitting.
void frmDirectories::reject() {
    if (!tracks::programFlags().Closing) {
        HideAndStop();
        return;
    }
    QDialog::reject();
}

// Runs the dialog modally, again after each Add that set m_showAgain, until it is closed or the
// program quits.
void frmDirectories::ShowModal() {
    do {
        m_showAgain = false;
        // Shown again where it was: a window manager that places a window
        // by its frame would otherwise move it down by the title bar's
        // height with every Add.
        if (m_shownGeometry.isValid()) {
            setGeometry(m_shownGeometry);
        }
        exec();
    } while (m_showAgain && !tracks::programFlags().Closing);
}

bool frmDirectories::eventFilter(QObject* watched, QEvent* event) {
    // Every press on the player strip rebuilds the favourites; the event still goes on to the
    // dialog.
    if (watched == picDown && event->type() == QEvent::MouseButtonPress) {
        m_pane->AddFastNav();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vantrel::browser
