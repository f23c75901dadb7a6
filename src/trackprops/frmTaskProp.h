#pragma once

#include "tracks/TracksModel.h"

#include <QDialog>
#include <QPersistentModelIndex>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vantrel::trackprops {

// The properties window of one track: its decode flag, MP3 format and tags,
// and the name of its source file. Modeless; several can be open, one per
// track, each working directly on the tracks list.
//
// The window follows its track rather than a row number: when rows are
// moved, sorted or removed above it, it goes on showing and writing the same
// track, and it closes when its track leaves the list (removed, list cleared
// or replaced). "<<" and ">>" make it follow the neighbouring track.
class frmTaskProp : public QDialog {
    Q_OBJECT
public:
    frmTaskProp(tracks::TracksModel& tracks, int slot, QWidget* owner = nullptr);

    // The row it shows and writes to (0 once its track has gone).
    int l_lGridRowNum() const;
    // Its slot in the main window's table of properties windows.
    int l_lMyTaskNumber() const { return m_slot; }

    // Fills the window from `row` when the row is in the list; selects it in
    // the list and makes it the window's track. Outside the list nothing
    // changes.
    void LoadRow(int row);
    // Writes the window into its track's row.
    void ApplyChanges();
    void SetFormat(const QString& formatText);
    void SetMp3Format(const QString& formatText);
    // The MP3 page as a format text; "" for any target but "mp3".
    QString GetFormat(const QString& targetFormat) const;

private:
    void BuildGeneralPage(QWidget* page);
    void BuildMp3Page(QWidget* page);
    void BuildTagsPage(QWidget* page);
    void cmdRename_Click();
    void Step(int offset);
    void UpdateStepButtons();
    void CloseIfTrackGone();
    // Shows what others (the burn job) wrote into the track's source path
    // and decode flag while the window was open.
    void FollowTrackCells(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void ShowDecodedFile(int row);
    void ShowDecodeFlag(const QString& info);

    tracks::TracksModel& m_tracks;
    const int m_slot;
    QPersistentModelIndex m_track;
    bool m_following = false;
    // The decode flag as the window last took it from the row.
    QString m_shownInfo;

    QTabWidget* tabMain;
    QPlainTextEdit* lblSource = nullptr;
    // The MP3 a burn made of the track, when one did.
    QLabel* lblDecodedFile = nullptr;
    QPushButton* cmdRename = nullptr;
    QCheckBox* chkConvertThisFIle = nullptr;
    QComboBox* cboMP3Bit = nullptr;
    QComboBox* cboQualityMP3 = nullptr;
    QComboBox* cboMP3VBRBit = nullptr;
    QCheckBox* chkMP3VBR = nullptr;
    QCheckBox* chkCopyTagsSourceMP3 = nullptr;
    QLineEdit* txtArtist = nullptr;
    QLineEdit* txtSong = nullptr;
    QLineEdit* txtAlbum = nullptr;
    QLineEdit* txtGenre = nullptr;
    QLineEdit* txtTrack = nullptr;
    QLineEdit* txtYear = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QPushButton* cmdOK;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;
    QPushButton* cmdPrev;
    QPushButton* cmdNext;
};

} // namespace vantrel::trackprops
