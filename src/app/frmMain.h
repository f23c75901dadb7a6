#pragma once

#include "tracks/TracksModel.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVector>

#include <map>
#include <memory>

class QAction;
class QIcon;
class QComboBox;
class QFrame;
class QLabel;
class QTimer;
class QMenu;
class QProgressBar;
class QSlider;
class QStatusBar;
class QTableView;
class QToolBar;

namespace vantrel::engines {
class DiscWriterEngine;
class PlaybackEngine;
} // namespace vantrel::engines
namespace vantrel::burn {
class DriveSpeedLists;
}
namespace vantrel::player {
class PlayerController;
}
namespace vantrel::browser {
class frmDirectories;
}
namespace vantrel::trackprops {
class TaskPropWindows;
}
namespace vantrel::options {
class frmOptions;
}
namespace vantrel::tools {
class frmNotes;
}

namespace vantrel::app {

class KeyboardHook;

// The main window's commands.
enum class MainCommand {
    OnTop,
    Add,
    Properties,
    Remove,
    Events,
    Burn,
    Options,
    Tools,
    MoveUp,
    MoveDown,
    RenameFile,
    ConvertTrack, // the converter, filled from the selected track
    Converter,
    TagsEditor,
    Notes,
    Print,
    SaveList,
    OpenList,
    Exit,
    SetVolumeId,
    DiscNames, // the names each track gets on the disc
    HelpTopics,
    Support,
    About,
    Mp3Format,
    View,
};

// The main window: the tracks list in the middle, menus, the top toolbar and
// the drive band above it, the volume ID title bar, and the player panel,
// grid toolbar and status bar below.
//
// Building the window runs the start-up sequence; closing it runs the
// shutdown sequence once.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The document; every window reads and writes tracks here.
    tracks::TracksModel& Tracks() { return *m_tracks; }
    QTableView* Grid() const { return cGrid1; }

    // The volume ID is the title bar's caption and lives nowhere else; it
    // is always a label the disc keeps whole (DiscVolumeId).
    QString VolumeID() const;
    void SetVolumeID(const QString& volumeId);
    // Opens the Volume ID dialog over this window.
    void OpenVolumeIDDialog();

    // Lay the window out again after the display options changed.
    void DisplayTitle();
    void DisplayPlayer();
    // Title bar colours and visibility, player panel, grid lines, hot tracking.
    void ApplyDisplayOptions();

    // Plays a file in the player from its beginning; other windows (the
    // browser) play through here too.
    void PlayIt(const QString& sFileName);

    void SetOnTopMode(bool on);
    bool OnTopMode() const;

    // The window's command: one action shared by the menu, the toolbar and
    // the context menu that show it.
    QAction* Action(MainCommand command) const;
    // The keyboard hook's report: "Delete" removes the selected tracks when the
    // tracks list has the focus.
    void EventKeyBoardHook(const QString& key);

    // The action at a toolbar position (separators count) or behind a menu
    // entry's name ("AddAudio", "RCAdd", "Exit", ...).
    QAction* TopButton(int index) const;
    QAction* GridButton(int index) const;
    QAction* MenuItem(const QString& key) const;
    QMenu* Menu(const QString& key) const;

    // Status bar panel 1 to 3.
    QString StatusPanelText(int panel) const;
    // Writes the totals of the tracks list into panels 1 and 2, and soon
    // after the size of the disc the list makes beside them.
    void ShowTotals();
    // The disc size panel beside the play time ("Disc: 612 MB").
    QString DiscSizePanelText() const;
    // Shows the empty-list panel over the grid when the list is empty and
    // the window is tall enough, and centres it.
    void UpdateEmptyMessage();
    // True while a long command shows the hourglass; toolbar clicks are
    // ignored then.
    bool IsBusy() const;

    // Writes the list to a list file (rows whose file has gone are dropped),
    // with the status bar's progress bar; reads one back into the list.
    bool SaveTask(const QString& sPath);
    // False when the file was no list to open (the list stays as it was).
    bool OpenTask(const QString& sPath);
    // True when the list holds tracks or settings that the last list file
    // the user saved or opened does not.
    bool HasUnsavedList() const;
    // The question Exit asks about such a list.
    static QString UnsavedListText();
    // Files dropped on the grid or the empty-list panel: those that pass the
    // supported-file test are added while the window is hidden.
    void AddDroppedFiles(const QStringList& paths);
    // Lists and files handed to the program from outside (its command line,
    // a later start): each list opened as the Open command opens it, then
    // the files, and the audio files in the folders, added as the Add
    // command adds them; the list is then auto-saved as after Add.
    void OpenFromOutside(const QStringList& listFiles, const QStringList& paths);

    // The drive band's choice, which the burn window starts from: positions
    // in the drive and speed lists, -1 when nothing is selected.
    int DrivePosition() const;
    int SpeedPosition() const;
    burn::DriveSpeedLists* DriveLists() const { return m_driveLists; }

    // The open track properties windows, and the options window (made when
    // first asked for, then kept hidden until the shutdown unloads it; none
    // once the program closes).
    trackprops::TaskPropWindows* TaskProps() const { return m_taskProps; }
    options::frmOptions* Options();

    // The shutdown sequence; runs once, also when called again.
    void ShutDown();

signals:
    void shutDownFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartUp();
    void BuildGrid();
    void BuildStatusBar();
    void BuildTopToolbar();
    void BuildDriveBand();
    void BuildTitleBar();
    void BuildPlayerPanel();
    void BuildGridToolbar();
    void BuildMenus();
    void BuildCentralLayout();
    void SetMinimumWindowSize();
    void BuildActions();
    QAction* makeAction(MainCommand command, const QString& name, const QString& text,
                        const QIcon& picture);
    void addMenuItem(QMenu* menu, const QString& key, MainCommand command);
    void addMenuSeparator(QMenu* menu);
    void ShowGridMenu(const QPoint& at);
    void SortByHeader(int section);
    void AddThroughDialog();
    // The one way the Add command, and files from outside, enter the list.
    void AddTracks(const QStringList& paths);
    // Save Tracks List; false when nothing was saved (no tracks, the dialog
    // cancelled, the file not written).
    bool SaveListCommand();
    void OpenListCommand();
    // Before the user closes the program: a list with unsaved changes asks
    // Save / Discard / Cancel; false when the window must stay.
    bool ConfirmCloseWithUnsavedList();
    void RememberSavedList();
    void AutoSaveTracksList();
    bool HandleDropEvent(QEvent* event);
    // Burn: the burn window over the tracks list, or the empty-list message
    // and the add command.
    void OpenBurner();
    // The program's own browser for the add command: made on first use, then
    // only shown again (it hides when closed) until the shutdown.
    void OpenBrowser();
    // The track properties of the selected row; the options at a page.
    void OpenTrackProperties();
    void OpenOptions(const QString& page);
    void LoadOptionsWindow();
    // The audio converter, its boxes filled from the selected track when
    // asked; the MP3 tag editor.
    void OpenConverter(bool fromSelectedTrack);
    void OpenTagsEditor();
    // Print List: the print window over a list that is not empty. Notes:
    // the notes window, brought to the front when it is already open.
    void OpenPrintList();
    void OpenNotes();

    tracks::TracksModel* m_tracks;
    std::unique_ptr<engines::PlaybackEngine> m_playbackEngine;
    player::PlayerController* m_player = nullptr;
    browser::frmDirectories* m_browser = nullptr;
    KeyboardHook* m_keyboardHook = nullptr;
    std::unique_ptr<engines::DiscWriterEngine> m_discWriter;
    burn::DriveSpeedLists* m_driveLists = nullptr;
    bool m_shutDownDone = false;
    // What the list file holds for the list as last saved or opened by the
    // user (the settings companion's bytes cover sources and settings).
    QByteArray m_savedList;
    trackprops::TaskPropWindows* m_taskProps = nullptr;
    options::frmOptions* m_options = nullptr;
    // Outlives this window's closing; the program runs until it is closed.
    QPointer<tools::frmNotes> m_notes;

    // Controls by the names the rest of the program knows them by.
    QToolBar* tlbrTop = nullptr;
    QToolBar* tlbrDrive = nullptr;
    QComboBox* cboDrv = nullptr;
    QComboBox* cboSpeed = nullptr;
    QFrame* picTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QTableView* cGrid1 = nullptr;
    QFrame* picEmptyMsg = nullptr;
    QWidget* PicStatus = nullptr;
    QWidget* picPlayer = nullptr;
    QToolBar* tlbrPlayButtons = nullptr;
    QSlider* sld = nullptr;
    QLabel* lblPos = nullptr;
    QToolBar* tlbrGrid = nullptr;
    QStatusBar* cStatusBar1 = nullptr;
    QVector<QLabel*> m_panels;
    QLabel* m_discSizePanel = nullptr;
    // Coalesces the disc size of many changes in a row into one estimate.
    QTimer* m_discSizeTimer = nullptr;
    QProgressBar* cProgressBar1 = nullptr;

    std::map<MainCommand, QAction*> m_actions;
    QVector<QAction*> m_topButtons;
    QVector<QAction*> m_gridButtons;
    QHash<QString, QAction*> m_menuItems;
    QHash<QString, QMenu*> m_menus;
};

} // namespace vantrel::app
