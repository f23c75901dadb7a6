/*
 * Runs the adding window, which hands its paths to AddTracks and answers that function's questions
 * through the nested WindowQuestions: same-named tracks by message box, cancellation, and progress
 * shown in the title, label and bar. The constructor clears the program-wide AddingCancelled flag;
 * the Cancel button and Unload set it, and Cancelled reads it together with m_engineDown. Unload
 * shuts the window's own engine down at most once, whichever of the destructor, closeEvent, reject
 * or AddToDataBurnList calls it first.
 */
#include "ui/frmStat.h"

#include "engines/transcode/TranscodeEngine.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "tracks/Functions.h"
#include "tracks/ProgramState.h"
#include "ui/ProgramMessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vantrel::tracks {

namespace {

// Yes replaces the track, No skips this file, Cancel ends the run.
platform::MessageAnswer askReplace(QWidget* parent, const QString& name) {
    return AskProgramMessage(
        parent,
        QStringLiteral("The file ") + name +
            QStringLiteral(" is already existing in the tracks list.\n\n"
                           "Click OK to replace the current track with the new one, No "
                           "to skip this file, Cancel to abort this operation."),
        platform::MessageIcon::Information, platform::MessageButtons::YesNoCancel);
}

// One prefix for both the window title and the status label.
const QString kAdding = QStringLiteral("Adding ");

} // namespace

// The window's answers: the user's, by message box; Cancel between two files.
class frmStat::WindowQuestions : public AddingQuestions {
public:
    explicit WindowQuestions(frmStat& window) : m_window(window) {}

    // Yes and Ok replace, No skips; Cancel and any answer the switch does not list give Stop.
    SameName AskSameName(const QString& name) override {
        switch (askReplace(&m_window, name)) {
        case platform::MessageAnswer::Yes:
        case platform::MessageAnswer::Ok:
            return SameName::Replace;
        case platform::MessageAnswer::No:
            return SameName::Skip;
        case platform::MessageAnswer::Cancel:
            break;
        }
        return SameName::Stop;
    }

    // m_engineDown stays set once this window has unloaded, so another window clearing the shared
    // flag cannot restart this run.
    bool Cancelled() override { return programFlags().AddingCancelled || m_window.m_engineDown; }

    // Letting queued events run before each path is what allows Cancel and the close box to act
    // between two files; the path's number is not used here.
    void Looking(int, const QString& path) override {
        QCoreApplication::processEvents();
        m_window.setWindowTitle(kAdding + FileNamePart(path));
    }

    void Adding(const QString& path) override { m_window.lblStat->setText(kAdding + path); }

    // The bar's range is 1 to the path count plus one, so after path n it shows n.
    void Handled(int number) override {
        m_window.cProgressBar1->setValue(number);
        emit m_window.pathDone(number);
    }

private:
    frmStat& m_window;
};

frmStat::frmStat(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      lblStat(new QLabel(QStringLiteral("Adding"), this)), cProgressBar1(new QProgressBar(this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_engine(engines::createTranscodeEngine()) {
    // A flag left set by an earlier window's Unload would otherwise end this run before its first
    // file.
    programFlags().AddingCancelled = false;
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(QStringLiteral("Add"));
    setWindowIcon(platform::themeIcon(QStringLiteral("zoom-in")));
    setWindowModality(Qt::ApplicationModal);
    lblStat->setObjectName(QStringLiteral("lblStat"));
    lblStat->setTextFormat(Qt::PlainText);
    // With the layout's fixed-size constraint the window follows its contents, so a fixed label
    // width stops it from resizing with each path.
    lblStat->setFixedWidth(420);
    cProgressBar1->setObjectName(QStringLiteral("cProgressBar1"));
    cProgressBar1->setTextVisible(false);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStat);
    layout->addWidget(cProgressBar1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only the flag is set; AddTracks sees it through Cancelled, so the file in progress is
    // finished first.
    connect(cmdCancel, &QPushButton::clicked, this, [] { programFlags().AddingCancelled = true; });
}

frmStat::~frmStat() {
    Unload();
}

void frmStat::Unload() {
    programFlags().AddingCancelled = true;
    if (!m_engineDown && m_engine) {
        m_engineDown = true;
        m_engine->Shutdown();
    }
}

void frmStat::closeEvent(QCloseEvent* event) {
    Unload();
    QDialog::closeEvent(event);
}

void frmStat::reject() {
    Unload();
    QDialog::reject();
}

void frmStat::AddToDataBurnList(const QStringList& Data, TracksModel& cGrid1, QWidget* frm) {
    // 1. Show the window over its owner, centred on the screen.
    if (frm && frm != parentWidget()) {
        // Passing windowFlags() matters because setParent with a parent alone resets the flags and
        // would make the dialog a child widget.
        setParent(frm, windowFlags());
    }
    cProgressBar1->setRange(1, static_cast<int>(Data.size()) + 1);
    cProgressBar1->setValue(1);
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        // Moving by the difference of the two centres puts the dialog's middle on the middle of
        // the available screen area; adjustSize first gives rect() its final size.
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    // The grid redraws once after AddTracks instead of on each added row.
    cGrid1.SetRedraw(false);

    // 2. One path after the other, by the rules every adding follows.
    WindowQuestions questions(*this);
    AddTracks(Data, cGrid1, *m_engine, questions);

    // 3. Redraw once; select the first row.
    cGrid1.SetRedraw(true);
    if (cGrid1.Rows() > 0) {
        cGrid1.SetSelectedRow(1);
    }
    // 4. Unload; 5. the totals of the whole list.
    close();
    // close() may already have run Unload through closeEvent; m_engineDown keeps the engine from
    // being shut down twice.
    Unload();
    cGrid1.TotalTracksTimes();
}

} // namespace vantrel::tracks
