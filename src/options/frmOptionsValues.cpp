// The options dialog's two halves that meet the settings: filling the
// controls from a config value and reading one back from them. The store is
// read and written only through the config types (settings/ProgramOptions.h).
#include "options/frmOptions.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "ui/Mp3BitrateList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <array>
#include <utility>

namespace vantrel::options {

namespace {

// Selects the entry of a bitrate; none when the list lacks it (0 included).
void showBitrate(QComboBox* box, int rate) {
    box->setCurrentIndex(box->findText(QString::number(rate), Qt::MatchExactly));
}

// The number in a bitrate entry's text; 0 when none is chosen.
qint16 chosenBitrate(const QComboBox* box) {
    return static_cast<qint16>(box->currentText().toInt());
}

} // namespace

// The check boxes and the config flags they edit, in one list for both ways.
template <typename Config> auto frmOptions::flagControls(Config& options) const {
    return std::to_array<std::pair<QCheckBox*, decltype(&options.UseProgramBrowser)>>({
        {chkUseProgramBrowser, &options.UseProgramBrowser},
        {chkCloseAddWindowAfterAddingFiles, &options.CloseAddWindowAfterAddingFiles},
        {chkTransparentOnOnTop, &options.TransparentOnOnTop},
        {chkDisplayPlayer, &options.ShowPlayer},
        {chkDisplayGridHotTrack, &options.ShowGridHotTrack},
        {chkDisplayTitle, &options.ShowTitleBar},
        {chkDisplayGridLine, &options.ShowGridLines},
        {chkAutoSaveTraksList, &options.AutoSaveTracksList},
        {chkEraseTmpOnOpen, &options.EraseTmpOnOpen},
        {chkEraseTmpOnExit, &options.EraseTmpOnExit},
        {chkOpenDestFolder, &options.EjectCD},
        {chkTurnOffComputer, &options.TurnOffComputer},
        {chkPlaySound, &options.PlaySound},
        {chkNoticeApp, &options.NoticeApp},
        {chkMP3VBR, &options.DefaultMp3Vbr},
        {chkCopyTagsSourceMP3, &options.DefaultMp3CopyTags},
        {chkConvertMP3AsWell, &options.ConvertMp3AsWell},
    });
}

void frmOptions::FillControls(const settings::Options& options) {
    for (const auto& [box, flag] : flagControls(options)) {
        box->setChecked(*flag);
    }
    m_appColor = options.AppColor;
    m_fontColor = options.FontColor;
    PaintTitle();
    txtTempDIr->setText(options.TempDir);
    SetSoundPath(options.SoundFile);
    txtAppNotice->setPlainText(options.NoticeAppCommand);
    showBitrate(cboMP3Bit, options.DefaultMp3Bitrate);
    if (options.DefaultMp3Quality >= 0 && options.DefaultMp3Quality < cboQualityMP3->count()) {
        cboQualityMP3->setCurrentIndex(options.DefaultMp3Quality);
    }
    showBitrate(cboMP3VBRBit, options.DefaultMp3MaxVbrBitrate);
}

settings::Options frmOptions::ControlValues() const {
    // What the dialog does not edit (the burn window's verify choice, the
    // parallel jobs) stays as loaded.
    settings::Options options = settings::ProgramOptions;
    for (const auto& [box, flag] : flagControls(options)) {
        *flag = box->isChecked();
    }
    options.AppColor = m_appColor;
    options.FontColor = m_fontColor;
    options.TempDir = txtTempDIr->text();
    options.SoundFile = m_soundPath;
    options.NoticeAppCommand = txtAppNotice->toPlainText();
    options.DefaultMp3Bitrate = chosenBitrate(cboMP3Bit);
    options.DefaultMp3Quality = static_cast<qint16>(cboQualityMP3->currentIndex());
    options.DefaultMp3MaxVbrBitrate = chosenBitrate(cboMP3VBRBit);
    return options;
}

void frmOptions::GetOptions() {
    settings::loadProgramOptions(settings::ProgramOptions);
    FillControls(settings::ProgramOptions);
    if (m_host.applyDisplayOptions) {
        m_host.applyDisplayOptions();
    }
}

void frmOptions::SaveOptions() {
    // A failed write (no key) is not reported; the reload after it shows
    // what the store really holds.
    settings::saveProgramOptions(ControlValues());
}

} // namespace vantrel::options
