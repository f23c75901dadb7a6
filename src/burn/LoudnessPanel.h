#pragma once

#include <QGroupBox>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace vantrel::burn {

class BurnJob;

// The burn window's "Even loudness" box: the levelling choice for the disc
// (kept in the settings as soon as it changes), how many tracks the last job
// levelled and left as they were, and the tracks the peak ceiling kept short
// of the target. It hands the choice to the job when Burn is pressed and
// follows the job's signals; the window owns it as a child.
class LoudnessPanel : public QGroupBox {
    Q_OBJECT
public:
    LoudnessPanel(BurnJob& job, QWidget* parent);

    // Gives the job the chosen mode and the stored target; called at Burn.
    void ApplyToJob();
    // The choice cannot change while a job runs.
    void SetBusy(bool busy);

    QComboBox* cboLoudness;
    QLabel* lblLoudnessCount;
    QPlainTextEdit* txtLoudnessReport;

private:
    BurnJob& m_job;
};

} // namespace vantrel::burn
