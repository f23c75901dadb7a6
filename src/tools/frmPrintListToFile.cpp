/*
 * Builds the modal print window that writes the tracks list as a text report, an HTML report or
 * both, into one folder under one typed name. It can then hand each written file to the system to
 * open. The constructor lays out the widgets, restores the folder and check boxes through
 * PrintReportConfig, and takes the starting name from the host's volume ID callback.
 * cmdPrint_Click collects the report once, then renders and writes each checked format in turn,
 * gathering any problems for one message at the end. m_printing blocks a second run, and blocks
 * closing, while the progress callback pumps events; choices are stored in done() or, if that
 * never ran, in the destructor.
 */
#include "tools/frmPrintListToFile.h"

#include "platform/FileDialogs.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "platform/ProgramHome.h"
#include "platform/SafeFile.h"
#include "platform/ShellOpen.h"
#include "settings/ProgramOptions.h"
#include "tools/PrintListReport.h"
#include "tools/PrintReportConfig.h"
#include "tracks/Functions.h"
#include "tracks/TracksModel.h"
#include "ui/ProgramColours.h"
#include "ui/ProgramMessage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel::tools {

namespace {

// Gives a folder a trailing slash so that a path can be built by plain concatenation:
// "/home/u/Reports" becomes "/home/u/Reports/", and a folder already ending in '/' is returned as
// it is.
QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

frmPrintListToFile::frmPrintListToFile(const tracks::TracksModel& tracks, PrintListHost host,
                                       QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_tracks(tracks), m_host(std::move(host)), picTitle(new QFrame(this)),
      lblTitle(new QLabel(picTitle)),
      lblSubTitle(new QLabel(QStringLiteral("Send the tracks list to the printer by using the "
                                            "default browser or notepad."),
                             picTitle)),
      txtFileName(new QLineEdit(this)), txtUnderDirectory(new QLineEdit(this)),
      cmdSelectPath(new QPushButton(QStringLiteral("..."), this)),
      chkPrintToHTML(new QCheckBox(QStringLiteral("Print to an html file"), this)),
      chkPrintToFile(new QCheckBox(QStringLiteral("Print to a text file"), this)),
      chkOpenResBrowser(
          new QCheckBox(QStringLiteral("Open the results with the web browser"), this)),
      chkOpenResTextFile(
          new QCheckBox(QStringLiteral("Open the results with the text editor"), this)),
      PrgPrint(new QProgressBar(this)), cmdPrint(new QPushButton(QStringLiteral("Print"), this)),
      cmdExit(new QPushButton(QStringLiteral("Exit"), this)), m_balloon(new BalloonTip(this)) {
    setObjectName(QStringLiteral("frmPrintListToFile"));
    setWindowTitle(QStringLiteral("Print"));
    setModal(true);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblSubTitle->setObjectName(QStringLiteral("lblSubTitle"));
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtUnderDirectory->setObjectName(QStringLiteral("txtUnderDirectory"));
    cmdSelectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    chkPrintToHTML->setObjectName(QStringLiteral("chkPrintToHTML"));
    chkPrintToFile->setObjectName(QStringLiteral("chkPrintToFile"));
    chkOpenResBrowser->setObjectName(QStringLiteral("chkOpenResBrowser"));
    chkOpenResTextFile->setObjectName(QStringLiteral("chkOpenResTextFile"));
    PrgPrint->setObjectName(QStringLiteral("PrgPrint"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    // Title bar: heading and the line under it.
    auto* titleLayout = new QVBoxLayout(picTitle);
    titleLayout->addWidget(lblTitle);
    titleLayout->addWidget(lblSubTitle);
    tracks::SetUpTitleBar(picTitle, lblTitle);
    QFrame* separator = tracks::MakeTitleSeparator(this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("File name:"), this), 0, 0);
    fields->addWidget(txtFileName, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Under the directory:"), this), 1, 0);
    fields->addWidget(txtUnderDirectory, 1, 1);
    fields->addWidget(cmdSelectPath, 1, 2);
    fields->setColumnStretch(1, 1);
    // The folder box is read-only, so it changes only through SetFolder, which always leaves it
    // ending in a slash.
    txtUnderDirectory->setReadOnly(true);
    txtFileName->setMinimumWidth(300);
    cmdSelectPath->setFixedWidth(32);

    auto* boxes = new QGridLayout;
    boxes->addWidget(chkPrintToHTML, 0, 0);
    boxes->addWidget(chkOpenResBrowser, 0, 1);
    boxes->addWidget(chkPrintToFile, 1, 0);
    boxes->addWidget(chkOpenResTextFile, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picTitle);
    layout->addWidget(separator);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addLayout(fields);
    body->addLayout(boxes);
    body->addWidget(PrgPrint);
    body->addLayout(buttons);
    layout->addLayout(body);
    // A range of 0 to 1 with value 0 shows an empty bar until a report sets the real row count.
    PrgPrint->setRange(0, 1);
    PrgPrint->setValue(0);
    PrgPrint->setTextVisible(false);
    cmdPrint->setDefault(true);

    // Load: icon, colours, heading, settings, file name.
    setWindowIcon(platform::themeIcon(QStringLiteral("document-print")));
    lblTitle->setText(platform::kProductTitle);
    PaintColours();
    LoadSettings();
    // When the host gives no volume ID callback the name starts empty, and Print refuses to run
    // until one is typed.
    txtFileName->setText(m_host.volumeId ? m_host.volumeId() : QString());

    connect(cmdPrint, &QPushButton::clicked, this, &frmPrintListToFile::cmdPrint_Click);
    // Closing a QDialog goes through reject() and so through done(), which stores the choices.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSelectPath, &QPushButton::clicked, this, &frmPrintListToFile::cmdSelectPath_Click);
    adjustSize();
}

frmPrintListToFile::~frmPrintListToFile() {
    // A window closed by its owner going away still keeps its choices.
    if (!m_settingsSaved) {
        SaveSettings();
    }
}

void frmPrintListToFile::PaintColours() {
    // The separator is found by its object name; if no child has that name, a null pointer is
    // passed.
    tracks::PaintProgramColours({picTitle,
                                 {lblTitle, lblSubTitle},
                                 findChild<QFrame*>(QStringLiteral("linSeparator")),
                                 {}});
}

void frmPrintListToFile::LoadSettings() {
    // SetFolder adds the slash again, so a stored folder saved without one still joins correctly
    // with the file name.
    const PrintReportConfig config = PrintReportConfig::load(withSlash(DefaultReportFolder()));
    SetFolder(config.folder);
    chkPrintToHTML->setChecked(config.toHtml);
    chkPrintToFile->setChecked(config.toTextFile);
    chkOpenResBrowser->setChecked(config.openInBrowser);
    chkOpenResTextFile->setChecked(config.openTextFile);
}

void frmPrintListToFile::SaveSettings() {
    PrintReportConfig config;
    config.folder = txtUnderDirectory->text();
    config.toHtml = chkPrintToHTML->isChecked();
    config.toTextFile = chkPrintToFile->isChecked();
    config.openInBrowser = chkOpenResBrowser->isChecked();
    config.openTextFile = chkOpenResTextFile->isChecked();
    // The reports are written either way; only the choices are not kept for
    // the next time, which the log says.
    if (!config.save()) {
        qWarning().noquote() << QStringLiteral("vantrel: the print window's choices could not be "
                                               "saved in the settings store");
    }
    // This is set even when the store refused the save, so the destructor does not try again and
    // log a second warning.
    m_settingsSaved = true;
}

QString frmPrintListToFile::DefaultReportFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform may report no documents location; the home folder is used then.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString frmPrintListToFile::NotWrittenText(const QString& path, const QString& reason) {
    return QStringLiteral("The report could not be written to ") + path + QStringLiteral(": ") +
           reason + QLatin1Char('.');
}

QString frmPrintListToFile::NotOpenedText(const QString& path) {
    return QStringLiteral("The report ") + path +
           QStringLiteral(" was written, but no program could be started to open it.");
}

void frmPrintListToFile::SetFolder(const QString& folder) {
    txtUnderDirectory->setText(withSlash(folder));
}

QString frmPrintListToFile::TextFilePath() const {
    // For example, folder "/home/u/Reports/" and name "List" give "/home/u/Reports/List.txt". The
    // HTML path differs only in its ending.
    return txtUnderDirectory->text() + txtFileName->text() + QStringLiteral(".txt");
}

QString frmPrintListToFile::HtmlFilePath() const {
    return txtUnderDirectory->text() + txtFileName->text() + QStringLiteral(".html");
}

void frmPrintListToFile::cmdSelectPath_Click() {
    const QString folder = platform::BrowseForFolder(QStringLiteral("Select a temporary directory"),
                                                     txtUnderDirectory->text(), this);
    // An empty result means the dialog was cancelled, and the old folder stays.
    if (!folder.isEmpty()) {
        SetFolder(folder);
    }
}

void frmPrintListToFile::cmdPrint_Click() {
    // processEvents in the row callback can deliver another call while a report is being built;
    // that call does nothing.
    if (m_printing) {
        return;
    }
    const QString name = txtFileName->text();
    // An empty or illegal name shows the balloon at the name box and writes nothing.
    if (name.isEmpty() || !tracks::IsLegalFileName(name)) {
        m_balloon->Show(txtFileName, BalloonTip::Icon::Information, BalloonTitle(), BalloonText());
        return;
    }
    m_printing = true;
    cmdPrint->setEnabled(false);
    cmdExit->setEnabled(false);
    // The list is collected once; both formats are rendered from this same report.
    const ListReport report =
        CollectListReport(m_tracks, m_host.volumeId ? m_host.volumeId() : QString(),
                          m_host.totalTimeText ? m_host.totalTimeText() : QString());
    // The std::max keeps the range at least 0 to 1 for an empty list. A 0 to 0 range would turn
    // the bar into a busy indicator.
    PrgPrint->setRange(0, std::max(1, static_cast<int>(report.rows.size())));
    // The bar follows the rows; the window stays live while a long list is
    // built.
    const RowDone rowDone = [this](int row) {
        PrgPrint->setValue(row);
        QCoreApplication::processEvents();
    };
    // A file that cannot be written or opened does not stop the other one;
    // what went wrong is said once both had their turn.
    QStringList problems;
    const auto print = [&](const QString& path, const QByteArray& content, bool open) {
        QString error;
        // Only the default folder is created when missing. A chosen folder that has gone makes the
        // write fail, and the failure is reported.
        if (path.startsWith(withSlash(DefaultReportFolder()))) {
            // The documents folder of a fresh account may not be there yet.
            QDir().mkpath(DefaultReportFolder());
        }
        // On failure, error carries the reason that NotWrittenText puts into the message.
        if (!platform::ReplaceFileContents(path, content, &error)) {
            problems << NotWrittenText(path, error);
        } else if (open && !platform::shellOpen(path)) {
            problems << NotOpenedText(path);
        }
    };
    if (chkPrintToFile->isChecked()) {
        // Each format counts its rows from zero again, so the bar is reset before each build.
        PrgPrint->setValue(0);
        print(TextFilePath(), BuildTextReport(report, rowDone), chkOpenResTextFile->isChecked());
    }
    if (chkPrintToHTML->isChecked()) {
        PrgPrint->setValue(0);
        print(HtmlFilePath(), BuildHtmlReport(report, rowDone), chkOpenResBrowser->isChecked());
    }
    if (!problems.isEmpty()) {
        // Text and HTML problems appear together in one box, separated by a blank line.
        tracks::AskProgramMessage(this, problems.join(QStringLiteral("\n\n")),
                                  platform::MessageIcon::Critical, platform::MessageButtons::Ok);
    }
    cmdPrint->setEnabled(true);
    cmdExit->setEnabled(true);
    m_printing = false;
}

void frmPrintListToFile::done(int result) {
    // Not while the files are being built: the loop above still uses the
    // window.
    if (m_printing) {
        return;
    }
    // The choices are stored on every close, accepted or not, before the balloon tip is let go.
    SaveSettings();
    m_balloon->Detach();
    QDialog::done(result);
}

} // namespace vantrel::tools
