#pragma once

#include "tracks/TrackAdding.h"
#include "tracks/TracksModel.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantrel::engines {
class TranscodeEngine;
}

namespace vantrel::tracks {

// The adding window: the windows add tracks through its AddToDataBurnList,
// which shows the run of AddTracks and answers its questions. It is made for
// one call; making it clears the
// program's adding-cancelled flag, and closing it (its Cancel button, its
// close box, or the end of the call) sets the flag and shuts its own
// TranscodeEngine down.
class frmStat : public QDialog {
    Q_OBJECT
public:
    explicit frmStat(QWidget* owner = nullptr);
    ~frmStat() override;

    // Turns each usable file of `Data`, in order, into a new row of `cGrid1`
    // (AddTracks). Asks before replacing a track of the same file name;
    // files left out are skipped silently. Lets the user interface run once
    // per file, so Cancel acts between two files; rows added so far stay.
    // Closes this window at the end and recomputes the list's totals.
    void AddToDataBurnList(const QStringList& Data, TracksModel& cGrid1, QWidget* frm);

    QLabel* StatusLabel() const { return lblStat; }
    QProgressBar* ProgressBar() const { return cProgressBar1; }
    QPushButton* CancelButton() const { return cmdCancel; }

signals:
    // One path of the run was handled (added or skipped); `number` counts
    // from 1. Lets a caller watch the run without timers.
    void pathDone(int number);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class WindowQuestions;

    void Unload();

    QLabel* lblStat;
    QProgressBar* cProgressBar1;
    QPushButton* cmdCancel;
    std::unique_ptr<engines::TranscodeEngine> m_engine;
    bool m_engineDown = false;
};

} // namespace vantrel::tracks
