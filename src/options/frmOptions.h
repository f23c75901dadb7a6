#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel::settings {
struct Options;
}

namespace vantrel::options {

// What the options dialog does to the main window, without knowing it.
struct OptionsHost {
    // Applies the display options of ProgramOptions: title bar (colours and
    // visibility), player, grid lines and hot tracking.
    std::function<void()> applyDisplayOptions;
    // Paints the main window's title bar and title text at once, before
    // the colours are stored (a swatch was just picked).
    std::function<void(quint32 appColor, quint32 fontColor)> paintTitle;
};

// The options window: four pages (General, Events, MP3, View) chosen from a
// tree. Made the first time it is opened and then kept, hidden between uses;
// its controls are filled from a config value (settings::Options) and read
// back into one. Shown modally at a page any number of times; OK stores every
// value in one store transaction and loads them again. Cancel, Escape and the
// close box hide it and put the stored values back into its controls and the
// main window's title bar (a picked colour shows there at once). While the
// program closes it really closes, and the main window deletes it.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(OptionsHost host, QWidget* owner = nullptr);

    // Loads the settings into ProgramOptions, fills the controls from them and
    // applies the display options.
    void GetOptions();
    void FillControls(const settings::Options& options);
    // The config the controls show; what the dialog does not edit comes from
    // ProgramOptions.
    settings::Options ControlValues() const;
    // Selects a page by its key ("General", "Events", "MP3", "VIEW") as a
    // click on its tree entry does.
    void SelectPage(const QString& key);
    QString SelectedPage() const;
    // Selects `page` and shows the window modally.
    void ShowPage(const QString& page);

    void cmdOK_Click();
    void done(int result) override;

private:
    // The check boxes with the config flags they edit (bool* or const bool*).
    template <typename Config> auto flagControls(Config& options) const;
    QWidget* BuildGeneralPage();
    QWidget* BuildEventsPage();
    QWidget* BuildMp3Page();
    QWidget* BuildViewPage();
    void BuildTree();
    void SaveOptions();
    void SetSoundPath(const QString& path);
    void PaintTitle();
    void PaintSwatch(QPushButton* swatch, quint32 colour);
    void cmdBrowseTemp_Click();
    void cmdAddSound_Click();
    void cmdTestSound_Click();
    void cmdTestApp_Click();
    void picColor_Click(bool textColour);

    OptionsHost m_host;
    QString m_soundPath; // the full path beside txtPlayAtEnd
    quint32 m_appColor = 0;
    quint32 m_fontColor = 0;

    QTreeWidget* tvwOptions = nullptr;
    QFrame* picTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* froGeneral = nullptr;
    QWidget* froEvents = nullptr;
    QWidget* froToMP3 = nullptr;
    QWidget* froView = nullptr;
    QCheckBox* chkTransparentOnOnTop = nullptr;
    QCheckBox* chkCloseAddWindowAfterAddingFiles = nullptr;
    QCheckBox* chkUseProgramBrowser = nullptr;
    QCheckBox* chkAutoSaveTraksList = nullptr;
    QLineEdit* txtTempDIr = nullptr;
    QPushButton* cmdBrowseTemp = nullptr;
    QCheckBox* chkEraseTmpOnOpen = nullptr;
    QCheckBox* chkEraseTmpOnExit = nullptr;
    QCheckBox* chkOpenDestFolder = nullptr;
    QCheckBox* chkTurnOffComputer = nullptr;
    QCheckBox* chkPlaySound = nullptr;
    QLineEdit* txtPlayAtEnd = nullptr;
    QPushButton* cmdAddSound = nullptr;
    QPushButton* cmdTestSound = nullptr;
    QCheckBox* chkNoticeApp = nullptr;
    QPlainTextEdit* txtAppNotice = nullptr;
    QPushButton* cmdTestApp = nullptr;
    QLabel* lblAppRes = nullptr;
    QComboBox* cboMP3Bit = nullptr;
    QComboBox* cboQualityMP3 = nullptr;
    QComboBox* cboMP3VBRBit = nullptr;
    QCheckBox* chkMP3VBR = nullptr;
    QCheckBox* chkCopyTagsSourceMP3 = nullptr;
    QCheckBox* chkConvertMP3AsWell = nullptr;
    QCheckBox* chkDisplayTitle = nullptr;
    QCheckBox* chkDisplayPlayer = nullptr;
    QCheckBox* chkDisplayGridHotTrack = nullptr;
    QCheckBox* chkDisplayGridLine = nullptr;
    QPushButton* picColor = nullptr;
    QPushButton* picTextColor = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace vantrel::options
