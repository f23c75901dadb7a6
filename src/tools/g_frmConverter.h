#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace vantrel::engines {
class TranscodeEngine;
}

namespace vantrel::tools {

class BalloonTip;

// The audio converter: one file at a time between WAV, MP3, WMA, OGG and APE
// through the window's own transcode engine, with the progress shown. It
// keeps no settings and knows nothing of the tracks list: the main window may
// fill the source and target boxes before showing it. Shown modally; closing
// it stops a running conversion.
class g_frmConverter : public QDialog {
    Q_OBJECT
public:
    explicit g_frmConverter(QWidget* owner = nullptr);
    ~g_frmConverter() override;

    // The source box and the target box, as the main window fills them.
    void SetSource(const QString& path);
    void SetTarget(const QString& path);
    QString Source() const;
    QString Target() const;
    // The text of the target-format list ("MP3" when the window opens).
    QString TargetFormat() const;
    // `target` with its extension replaced by (or, without one, followed by)
    // `format`, in the case the old extension had.
    static QString TargetWithFormat(const QString& target, const QString& format);

    engines::TranscodeEngine& Engine() { return *m_engine; }
    BalloonTip& Balloon() { return *m_balloon; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FillLists();
    void cboConvertTo_Click();
    void cboWMACodecs_Click();
    void cmdSource_Click();
    void cmdDest_Click();
    void cmdConvert_Click();
    void cmdStop_Click();
    void ConvertFile();
    void ApplyFormatSettings();
    void SetProgressText(const QString& text, bool bold);
    void PaintColours();
    void ShutdownEngine();

    std::unique_ptr<engines::TranscodeEngine> m_engine;
    BalloonTip* m_balloon;
    bool m_shutDown = false;

    QWidget* picTitle;
    QLabel* lblTitle;
    QLabel* lblDescription;
    QLineEdit* txtSource;
    QPushButton* cmdSource;
    QLineEdit* txtDest;
    QPushButton* cmdDest;
    QComboBox* cboConvertTo;
    QWidget* fraWAV;
    QComboBox* cboBitrateWAV;
    QComboBox* cboSamplesWAV;
    QComboBox* cboChannelsWAV;
    QWidget* fraMP3;
    QComboBox* cboMP3Bit;
    QCheckBox* chkMP3VBR;
    QComboBox* cboQualityMP3;
    QComboBox* cboMP3VBRBit;
    QWidget* fraWMA;
    QComboBox* cboWMACodecs;
    QComboBox* cboWMAFormat;
    QWidget* fraOGG;
    QRadioButton* ptnQualityOGG;
    QScrollBar* sldOGG;
    QLabel* lblOggQuality;
    QRadioButton* optOggBit;
    QComboBox* cboOggBitNom;
    QWidget* fraAPE;
    QComboBox* cboAPELevel;
    // Levels the output to even loudness (the settings' target), for any format.
    QCheckBox* chkLevelLoudness;
    // What the last conversion's levelling did.
    QLabel* lblLoudness;
    QLabel* lblProgress;
    QProgressBar* PrgCurrent;
    QPushButton* cmdConvert;
    QPushButton* cmdStop;
    QPushButton* cmdExit;
};

} // namespace vantrel::tools
