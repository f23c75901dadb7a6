#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace vantrel::id3 {
class cMP3ID3v1;
class cMP3ID3v2;
} // namespace vantrel::id3

namespace vantrel::tools {

// The MP3 tag editor: the ID3v1 tag, the ID3v2 tag or both of one MP3 file in
// one set of fields, written back through the tag classes on Apply. With both
// versions on, an ID3v2 value wins over the ID3v1 one when loading. Shown
// modally; it keeps no settings.
class g_frmMP3TagsEditor : public QDialog {
    Q_OBJECT
public:
    explicit g_frmMP3TagsEditor(QWidget* owner = nullptr);
    ~g_frmMP3TagsEditor() override;

    // The chosen file (as "..." sets it) and loading it into the fields.
    QString SourceFile() const;
    void OpenFile(const QString& path);
    bool ID3v1On() const { return m_id3v1On; }
    bool ID3v2On() const { return m_id3v2On; }

private:
    void RemoveEmptyFrames(quint8 genre);
    void cboID3_Click();
    void TabStrip_Click();
    void cmdSelectFile_Click();
    void LoadFile();
    void cmdApply_Click();
    void SettleGenre();
    void FillGenres();
    void PaintColours();

    std::unique_ptr<id3::cMP3ID3v1> m_id3v1;
    std::unique_ptr<id3::cMP3ID3v2> m_id3v2;
    bool m_id3v1On = false;
    bool m_id3v2On = false;

    QWidget* picTitle;
    QLabel* lblTitle;
    QPlainTextEdit* sSourceFile;
    QPushButton* cmdSelectFile;
    QComboBox* cboID3;
    QTabBar* TabStrip;
    QWidget* fraGeneral;
    QWidget* fraAdvanced;
    QWidget* fraLyrics;
    QLineEdit* txtArtist;
    QLineEdit* txtTitle;
    QLineEdit* txtAlbum;
    QLineEdit* txtYear;
    QLineEdit* txtTrackNum;
    QComboBox* cboGenre;
    QLineEdit* txtDescription;
    QLineEdit* txtOriginalArtist;
    QLineEdit* txtURL;
    QLineEdit* txtEncodedBy;
    QLineEdit* txtCopyright;
    QPlainTextEdit* txtLyric;
    QPushButton* cmdApply;
    QPushButton* cmdClose;
};

} // namespace vantrel::tools
