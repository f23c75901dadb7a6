/*
 * Builds the levelling group box: a mode combo whose item data are the stored mode keys, a count
 * label and a hidden read-only report. The mode is read from LoudnessConfig when the box is built
 * and written back on each change. ApplyToJob hands the mode and the stored target to the job at
 * Burn and clears the last job's results. While the job runs, its loudnessCounted and
 * trackLevelled signals fill the label and the report.
 */
#include "burn/LoudnessPanel.h"

#include "burnjob/BurnJob.h"
#include "engines/loudness/LevelGain.h"
#include "settings/LoudnessConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

namespace vantrel::burn {

LoudnessPanel::LoudnessPanel(BurnJob& job, QWidget* parent)
    : QGroupBox(QStringLiteral("Even loudness"), parent), cboLoudness(new QComboBox(this)),
      lblLoudnessCount(new QLabel(this)), txtLoudnessReport(new QPlainTextEdit(this)), m_job(job) {
    setObjectName(QStringLiteral("fraLoudness"));
    cboLoudness->setObjectName(QStringLiteral("cboLoudness"));
    lblLoudnessCount->setObjectName(QStringLiteral("lblLoudnessCount"));
    txtLoudnessReport->setObjectName(QStringLiteral("txtLoudnessReport"));

    cboLoudness->addItem(QStringLiteral("Off"), QStringLiteral("off"));
    cboLoudness->addItem(QStringLiteral("Every track alike"), QStringLiteral("track"));
    cboLoudness->addItem(QStringLiteral("Albums as a whole"), QStringLiteral("album"));
    const settings::LoudnessConfig config = settings::LoudnessConfig::read();
    // A stored mode not in the list gives -1 from findData, which max turns into 0, "Off". This
    // runs before the change handler is connected, so restoring the choice writes nothing back.
    cboLoudness->setCurrentIndex(std::max(cboLoudness->findData(config.mode), 0));
    // The target in the tip is the one stored when the panel is built.
    cboLoudness->setToolTip(
        QStringLiteral("Decoded tracks are measured and brought to %1 LUFS while they are "
                       "decoded, never above -1 dBTP. Tracks written as they are stay unchanged.")
            .arg(config.targetLufs));
    txtLoudnessReport->setReadOnly(true);
    txtLoudnessReport->setMaximumHeight(70);
    txtLoudnessReport->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Level:"), this), 0, 0);
    layout->addWidget(cboLoudness, 0, 1);
    layout->addWidget(lblLoudnessCount, 0, 2);
    layout->addWidget(txtLoudnessReport, 1, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    connect(cboLoudness, &QComboBox::currentIndexChanged, this, [this] {
        // Read, change, write: only the mode is replaced and the other stored values are kept.
        settings::LoudnessConfig stored = settings::LoudnessConfig::read();
        stored.mode = cboLoudness->currentData().toString();
        stored.write();
    });
    connect(&m_job, &BurnJob::loudnessCounted, this, [this](int levelled, int left) {
        lblLoudnessCount->setText(
            QStringLiteral("%1 levelled, %2 left as they are").arg(levelled).arg(left));
    });
    connect(&m_job, &BurnJob::trackLevelled, this,
            [this](int row, const engines::LevelGain& level, const QString& text) {
                static_cast<void>(row);
                // Only tracks the peak ceiling held back are reported; the report appears with the
                // first of them.
                if (!level.peakLimited) {
                    return;
                }
                txtLoudnessReport->appendPlainText(text);
                txtLoudnessReport->show();
            });
}

void LoudnessPanel::ApplyToJob() {
    const settings::LoudnessConfig config = settings::LoudnessConfig::read();
    // Mode text the engine does not know gives no value and falls back to Off.
    const auto mode = engines::loudnessModeFromText(cboLoudness->currentData().toString());
    // The target is read again here, so a value stored since the panel was built is the one used.
    m_job.SetLoudness(mode.value_or(engines::LoudnessMode::Off), config.targetLufs);
    // Clears what the previous job showed, before the new job's signals arrive.
    lblLoudnessCount->clear();
    txtLoudnessReport->clear();
    txtLoudnessReport->hide();
}

void LoudnessPanel::SetBusy(bool busy) {
    cboLoudness->setEnabled(!busy);
}

} // namespace vantrel::burn
