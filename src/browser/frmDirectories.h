#pragma once

#include "browser/BrowserPaths.h"
#include "browser/PlayTimeReader.h"
#include "settings/BrowserDisplayConfig.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;

namespace vantrel::tracks {
class TracksModel;
}
namespace vantrel::player {
class PlayerController;
}

namespace vantrel::browser {

class FavouritesPane;

// The program's own audio-file browser: one folder at a time (folders and
// audio files with play time and size), the top level of the computer, the
// path box with its history file, back / forward / up, the favourites pane,
// Add into the tracks list and a small player strip.
//
// Made once by the main window, shown modally for each add command, and only
// hidden when closed until the program ends (the closing flag is set), so
// the listed folder, the history and the sort survive between showings. It
// adds through the adding window into the `TracksModel` it is given, and
// plays through the main window's `PlayerController`.
//
// Play times are read on worker threads while the grid already shows the
// folder's rows: ListFolder returns once the rows are in, and the times fill
// in as they arrive. Until the last one is in, the window counts as busy and
// its navigation is refused.
class frmDirectories : public QDialog {
    Q_OBJECT
public:
    frmDirectories(tracks::TracksModel& tracks, player::PlayerController* player,
                   QWidget* owner = nullptr);
    ~frmDirectories() override;

    // Shows the window modally; runs again after an Add that keeps it open
    // (CloseAddWindowAfterAddingFiles off), as the add command would.
    void ShowModal();

    // Grid columns, 0-based.
    enum Column { ColName = 0, ColTime = 1, ColSize = 2, ColPath = 3 };

    void ListFolder(const QString& path, bool record);
    void ListTopLevel(bool record);
    void FillCombInLast();
    void SetGridHeaders();
    // The sort step for a column counted from 1.
    void SortStep(int column);
    void ResizeForm();

    // Navigation commands (ignored while busy).
    void Back();
    void Forward();
    void Up();
    void MoveTo();
    void SetFastMode(bool on);
    void SetFavouritesPane(bool shown);
    // The path box's Enter: lists the typed folder, or says there is none.
    void PathEnter();
    static QString NoFolderText(const QString& path);
    // The audio files a folder chosen for Add brings, in name order.
    static QStringList AudioFilesOf(const QString& folder);
    static QString NoAudioFilesText(const QString& folder);
    void GridDoubleClick(int row);

    void cmdAdd_Click();
    void PlayClick();
    void StopClick();

    bool busy() const { return m_busy; }
    bool reopenRequested() const { return m_showAgain; }
    const NavigationHistory& history() const { return m_history; }
    QString sortTag() const { return m_sortTag; }

    QTableWidget* grid() const { return m_grid; }
    QComboBox* cboDrv() const { return m_cboDrv; }
    QLabel* statusText() const { return m_status; }
    QProgressBar* progressBar() const { return m_progress; }
    FavouritesPane* favourites() const { return m_pane; }
    QSlider* sld() const { return m_sld; }
    QLabel* lblPos() const { return m_lblPos; }
    QAction* navigationButton(int index) const;

signals:
    // The folder's rows are in the grid (play times may still be coming).
    void rowsListed(int rows);
    // A listing is complete: every play time is in and busy is cleared.
    void listingFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SortKey {
        int column = 1;
        bool descending = false;
    };

    void BuildControls();
    void SaveDisplay() const;
    void ApplySort();
    void onTimeRead(int index, qint64 seconds);
    void onTimesFinished();
    // Sorts, counts, records the folder in the history and clears busy;
    // `complete` when every play time is in (then listingFinished).
    void FinishListing(bool complete);
    void MoveFoldersFirst();
    void HideAndStop();
    QTableWidgetItem* AddCell(int row, int column, const QString& text, const QVariant& sortValue);
    bool NavigationRefused() const;
    void SetPathText(const QString& text);
    QString PathText() const;
    int SelectedRowForPlay() const;

    tracks::TracksModel& m_tracks;
    // The main window's player; it may go first when the program ends.
    QPointer<player::PlayerController> m_player;
    QWidget* m_owner;
    // The display choices as last stored.
    settings::BrowserDisplayConfig m_display;

    QWidget* picHolderTop = nullptr;
    QToolBar* tlbrDrive = nullptr;
    QToolBar* tlbrTop = nullptr;
    QComboBox* m_cboDrv = nullptr;
    QAction* m_moveTo = nullptr;
    // The navigation toolbar's buttons in their order, separators counted
    // (navigationButton), and each by its name.
    QList<QAction*> m_navigation;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_up = nullptr;
    QAction* m_fastModeButton = nullptr;
    QAction* m_favouritesButton = nullptr;
    FavouritesPane* m_pane = nullptr;
    QTableWidget* m_grid = nullptr;
    QWidget* picDown = nullptr;
    QSlider* m_sld = nullptr;
    QToolBar* tlbrPlayButtons = nullptr;
    QLabel* m_lblPos = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdAdd = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;

    PlayTimeReader m_reader;
    QVector<QTableWidgetItem*> m_timeItems;
    // The listing whose play times are being read.
    bool m_listing = false;
    QString m_listingPath;
    bool m_listingRecord = false;
    int m_listingFolders = 0;
    int m_listingFiles = 0;
    int m_timesRead = 0;
    bool m_busy = false;
    QRect m_shownGeometry; // where the window was when it last hid
    bool m_comboGuard = false;
    bool m_activationListed = false;
    bool m_showAgain = false;
    // Hiding cut a listing short: the next showing lists the folder again.
    bool m_listAgain = false;
    NavigationHistory m_history;
    QString m_sortTag;
    QList<SortKey> m_sortKeys;
    int m_listingSortColumn = 1;
};

} // namespace vantrel::browser
