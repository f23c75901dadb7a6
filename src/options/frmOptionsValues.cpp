// The options dialog's two halves that meet the settings store: GetOptions
// (store to controls to ProgramOptions) and the writing half of OK.
#include "options/frmOptions.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "tracks/Guarded.h"
#include "ui/Mp3BitrateList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

namespace vantrel::options {

namespace {

// Check boxes are stored as "1" or "0", the text the settings read back.
QString flagText(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void frmOptions::GetOptions() {
    settings::Options& options = settings::ProgramOptions;
    tracks::guarded([&] { settings::loadProgramOptions(options); });

    const std::pair<QCheckBox*, bool> flags[] = {
        {chkUseProgramBrowser, options.UseProgramBrowser},
        {chkCloseAddWindowAfterAddingFiles, options.CloseAddWindowAfterAddingFiles},
        {chkTransparentOnOnTop, options.TransparentOnOnTop},
        {chkDisplayPlayer, options.ShowPlayer},
        {chkDisplayGridHotTrack, options.ShowGridHotTrack},
        {chkDisplayTitle, options.ShowTitleBar},
        {chkDisplayGridLine, options.ShowGridLines},
        {chkAutoSaveTraksList, options.AutoSaveTracksList},
        {chkEraseTmpOnOpen, options.EraseTmpOnOpen},
        {chkEraseTmpOnExit, options.EraseTmpOnExit},
        {chkOpenDestFolder, options.EjectCD},
        {chkTurnOffComputer, options.TurnOffComputer},
        {chkPlaySound, options.PlaySound},
        {chkNoticeApp, options.NoticeApp},
        {chkMP3VBR, options.DefaultMp3Vbr},
        {chkCopyTagsSourceMP3, options.DefaultMp3CopyTags},
        {chkConvertMP3AsWell, options.ConvertMp3AsWell}};
    for (const auto& [box, on] : flags) {
        tracks::guarded([&] { box->setChecked(on); });
    }
    tracks::guarded([&] {
        m_appColor = options.AppColor;
        m_fontColor = options.FontColor;
        PaintTitle();
    });
    tracks::guarded([&] { txtTempDIr->setText(options.TempDir); });
    tracks::guarded([&] { SetSoundPath(options.SoundFile); });
    tracks::guarded([&] { txtAppNotice->setPlainText(options.NoticeAppCommand); });
    tracks::guarded([&] { tracks::SelectBitrate(cboMP3Bit, options.DefaultMp3Bitrate); });
    tracks::guarded([&] {
        if (options.DefaultMp3Quality >= 0 && options.DefaultMp3Quality < cboQualityMP3->count()) {
            cboQualityMP3->setCurrentIndex(options.DefaultMp3Quality);
        }
    });
    tracks::guarded([&] { tracks::SelectBitrate(cboMP3VBRBit, options.DefaultMp3MaxVbrBitrate); });
    tracks::guarded([&] {
        if (m_host.applyDisplayOptions) {
            m_host.applyDisplayOptions();
        }
    });
}

void frmOptions::SaveOptions() {
    settings::RegistryRoutines key;
    key.KeyRoot = settings::applicationKeyRoot();
    // A failed write (no key) is not reported; the reload after it shows
    // what the store really holds.
    const auto write = [&key](const QString& name, const QString& value) {
        tracks::guarded([&] { key.SetRegistryValue(name, value, 1); });
    };

    key.Subkey = QStringLiteral("General");
    write(QStringLiteral("chkDisplayPlayer"), flagText(chkDisplayPlayer));
    write(QStringLiteral("chkDisplayGridHotTrack"), flagText(chkDisplayGridHotTrack));
    write(QStringLiteral("chkDisplayTitle"), flagText(chkDisplayTitle));
    write(QStringLiteral("chkDisplayGridLine"), flagText(chkDisplayGridLine));
    write(QStringLiteral("picColor"), QString::number(m_appColor));
    write(QStringLiteral("picTextColor"), QString::number(m_fontColor));
    write(QStringLiteral("txtTempDIr"), txtTempDIr->text());
    write(QStringLiteral("chkUseProgramBrowser"), flagText(chkUseProgramBrowser));
    write(QStringLiteral("chkCloseAddWindowAfterAddingFiles"),
          flagText(chkCloseAddWindowAfterAddingFiles));
    write(QStringLiteral("chkTransparentOnOnTop"), flagText(chkTransparentOnOnTop));
    write(QStringLiteral("chkAutoSaveTraksList"), flagText(chkAutoSaveTraksList));
    write(QStringLiteral("chkEraseTmpOnOpen"), flagText(chkEraseTmpOnOpen));
    write(QStringLiteral("chkEraseTmpOnExit"), flagText(chkEraseTmpOnExit));

    key.Subkey = QStringLiteral("Events");
    write(QStringLiteral("chkOpenDestFolder"), flagText(chkOpenDestFolder));
    write(QStringLiteral("chkTurnOffComputer"), flagText(chkTurnOffComputer));
    write(QStringLiteral("chkPlaySound"), flagText(chkPlaySound));
    write(QStringLiteral("txtPlayAtEnd"), m_soundPath);
    write(QStringLiteral("chkNoticeApp"), flagText(chkNoticeApp));
    write(QStringLiteral("txtAppNotice"), txtAppNotice->toPlainText());

    key.Subkey = QStringLiteral("Formats\\MP3");
    write(QStringLiteral("cboMP3Bit"), cboMP3Bit->currentText());
    write(QStringLiteral("cboQualityMP3"), QString::number(cboQualityMP3->currentIndex()));
    write(QStringLiteral("cboMP3VBRBit"), cboMP3VBRBit->currentText());
    write(QStringLiteral("chkMP3VBR"), flagText(chkMP3VBR));
    write(QStringLiteral("chkCopyTagsSourceMP3"), flagText(chkCopyTagsSourceMP3));
    write(QStringLiteral("chkConvertMP3AsWell"), flagText(chkConvertMP3AsWell));
}

} // namespace vantrel::options
