#pragma once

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

// The test applied to dropped files and the browser's files: at least five
// characters, ending in .wav, .mp3, .wma, .ogg or .ape in any letter case.
bool IsSupportedAudioFile(const QString& path);
// True for an ".mp3" path (any letter case) while the options copy tags by
// default.
bool GetTagsFromSource(const QString& path);

// The adding window: every track enters the list through its
// AddToDataBurnList. It is made for one call; making it clears the
// program's adding-cancelled flag, and closing it (its Cancel button, its
// close box, or the end of the call) sets the flag and shuts its own
// TranscodeEngine down.
class frmStat : public QDialog {
    Q_OBJECT
public:
    explicit frmStat(QWidget* owner = nullptr);
    ~frmStat() override;

    // Turns each usable file of `Data`, in order, into a new row of
    // `cGrid1`: play time and tags from the engine, the decode flag and mark,
    // the default MP3 format. Asks before replacing a track of the same file
    // name. Folders, empty files and files the engine reads as 0 seconds are
    // skipped silently. Lets the user interface run once per file, so Cancel
    // acts between two files; rows added so far stay. Closes this window at
    // the end and recomputes the list's totals.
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
    void Unload();

    QLabel* lblStat;
    QProgressBar* cProgressBar1;
    QPushButton* cmdCancel;
    std::unique_ptr<engines::TranscodeEngine> m_engine;
    bool m_engineDown = false;
};

} // namespace vantrel::tracks
