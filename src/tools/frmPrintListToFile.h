#pragma once

#include "tools/BalloonTip.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vantrel::tracks {
class TracksModel;
}

namespace vantrel::tools {

// What the print window takes from the main window.
struct PrintListHost {
    std::function<QString()> volumeId;      // the title bar's volume ID
    std::function<QString()> totalTimeText; // status bar panel 2
};

// The print window: writes the tracks list as an HTML file, a text file or
// both, into a chosen folder under a chosen name, and opens the text file in
// the user's text editor and the HTML file in the default browser. Its
// folder and check boxes are kept in the per-user settings between runs.
// Opened modally by the main window over a list that is not empty.
class frmPrintListToFile : public QDialog {
    Q_OBJECT
public:
    frmPrintListToFile(const tracks::TracksModel& tracks, PrintListHost host, QWidget* owner);
    ~frmPrintListToFile() override;

    void cmdPrint_Click();
    void cmdSelectPath_Click();

    // Where "Print" writes: folder, file name, ".txt" / ".html".
    QString TextFilePath() const;
    QString HtmlFilePath() const;

    static QString BalloonTitle() { return QStringLiteral("Error"); }
    static QString BalloonText() { return QStringLiteral("Enter a legal file name."); }

    // Where reports go until the user picks a folder: the documents folder.
    static QString DefaultReportFolder();
    // The lines of the box that says a report was not written or opened.
    static QString NotWrittenText(const QString& path, const QString& reason);
    static QString NotOpenedText(const QString& path);

public slots:
    void done(int result) override;

private:
    void LoadSettings();
    void SaveSettings();
    void PaintColours();
    void SetFolder(const QString& folder);

    const tracks::TracksModel& m_tracks;
    PrintListHost m_host;
    bool m_printing = false;
    bool m_settingsSaved = false;

    QFrame* picTitle;
    QLabel* lblTitle;
    QLabel* lblSubTitle;
    QLineEdit* txtFileName;
    QLineEdit* txtUnderDirectory;
    QPushButton* cmdSelectPath;
    QCheckBox* chkPrintToHTML;
    QCheckBox* chkPrintToFile;
    QCheckBox* chkOpenResBrowser;
    QCheckBox* chkOpenResTextFile;
    QProgressBar* PrgPrint;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;
    BalloonTip* m_balloon;
};

} // namespace vantrel::tools
