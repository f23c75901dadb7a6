#pragma once

#include "burnjob/BurnJob.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace vantrel::tracks {
class TracksModel;
}
namespace vantrel::engines {
class DiscWriterEngine;
class TranscodeEngine;
} // namespace vantrel::engines

namespace vantrel::burn {

class BurnMessages;
class DriveSpeedLists;
class LoudnessPanel;

// What the burn window takes over from the main window, without knowing it.
struct BurnerHost {
    // The volume ID lives in the main window; the burn window's box changes
    // it as the user types.
    std::function<QString()> volumeId;
    std::function<void(const QString&)> setVolumeId;
    // Closes the main window, which ends the program (after the countdown).
    std::function<void()> closeProgram;
    // The positions selected in the main window's drive and speed lists.
    int drivePosition = -1;
    int speedPosition = -1;
};

// The burn window: one burn job over the main window's tracks list, the
// drive, speed and volume ID for it, and what to do when the disc is done.
// Shown modally; it refuses to close while a job runs.
class frmBurner : public QDialog {
    Q_OBJECT
public:
    frmBurner(tracks::TracksModel& tracks, BurnerHost host, QWidget* owner = nullptr);
    ~frmBurner() override;

    BurnJob& Job() { return *m_job; }
    engines::TranscodeEngine& Transcoder() { return *m_transcoder; }
    engines::DiscWriterEngine& Writer() { return *m_writer; }

    // The end-of-job actions: sound, eject, notification command and, when
    // chosen and no engine reported an error, the countdown to power-off.
    void DoEndEvents();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void cmdBurn_Click();
    void cmdCancel_Click();
    void ShowStatus(const QString& text, bool bold);
    void OnStateChanged(BurnState state);
    void OnFinished();
    void PaintColours();
    // Fit, split and copies as chosen in the window.
    DiscLayoutChoice ChosenLayout() const;
    // The profile chosen in cboProfile, with the stored custom values.
    settings::DiscProfile ChosenProfile() const;
    // Checks the list as it stands against the chosen profile and lists
    // what it finds, as a burn would (nothing is decoded).
    void CheckDisc();
    void ShowFindings(const tracks::DiscPlan& plan);

    tracks::TracksModel& m_tracks;
    BurnerHost m_host;
    std::unique_ptr<engines::TranscodeEngine> m_transcoder;
    std::unique_ptr<engines::DiscWriterEngine> m_writer;
    std::unique_ptr<BurnMessages> m_messages;
    std::unique_ptr<BurnJob> m_job;
    DriveSpeedLists* m_lists = nullptr;

    QWidget* picTitle;
    QLabel* lblTitle;
    QLabel* lblCurrent;
    QProgressBar* PrgCurrent;
    QProgressBar* PrgTotal;
    QPushButton* cmdBurn;
    QPushButton* cmdCancel;
    QLineEdit* txtVolumeID;
    QComboBox* cboDrv;
    QComboBox* cboSpeed;
    QCheckBox* chkOpenDestFolder;
    QCheckBox* chkPlaySound;
    QCheckBox* chkTurnOffComputer;
    QCheckBox* chkVerify;
    // The players the disc is for, and what the list breaks of their rules.
    QComboBox* cboProfile;
    QTreeWidget* lstFindings;
    // The size of the disc the list makes, known before decoding, and how
    // many tracks a burn took from the conversion cache.
    QLabel* lblDiscSize;
    QLabel* lblCache;
    // Fit to disc (and the lowest bit rate it may choose), split over
    // several discs, and how many copies of each disc.
    QCheckBox* chkFit;
    QComboBox* cboFitFloor;
    QCheckBox* chkSplit;
    QSpinBox* spnCopies;
    // A check after the volume ID stops changing (it names the playlist).
    QTimer* m_checkLater;
    LoudnessPanel* fraLoudness = nullptr;
};

} // namespace vantrel::burn
