#pragma once

#include "tracks/TracksModel.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vantrel::app {

// Renames the file of the list's selected track. The new name is taken as a
// name in the same folder; a name that exists already, holds "/" or cannot
// be given fails with a message naming the system's reason, the window
// stays open and neither file changes.
class frmFileRename : public QDialog {
    Q_OBJECT
public:
    frmFileRename(tracks::TracksModel& tracks, QWidget* owner = nullptr);

    QLineEdit* FileNameBox() const { return txtFileName; }

    // OK: renames, updates the row and closes; false (window kept) on failure.
    bool RenameSelected();

    // Puts the selected row's file name into the box and shows the window
    // modally over `owner`.
    static void Run(tracks::TracksModel& tracks, QWidget* owner);

private:
    tracks::TracksModel& m_tracks;
    QLineEdit* txtFileName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

} // namespace vantrel::app
