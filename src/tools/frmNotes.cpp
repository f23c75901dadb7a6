#include "tools/frmNotes.h"

#include "platform/Icons.h"
#include "tools/NotesFile.h"
#include "ui/ProgramMessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel::tools {

frmNotes::frmNotes(QWidget* parent)
    : QWidget(parent, Qt::Window), Text1(new QPlainTextEdit(this)), m_saveTimer(new QTimer(this)),
      m_path(NotesFilePath()) {
    setObjectName(QStringLiteral("frmNotes"));
    Text1->setObjectName(QStringLiteral("Text1"));
    setWindowTitle(QStringLiteral("Notes"));
    setWindowIcon(platform::themeIcon(QStringLiteral("accessories-text-editor")));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1);
    resize(480, 360);

    bool readable = true;
    Text1->setPlainText(ReadNotesFile(m_path, &readable));
    // A file that is there but cannot be read never showed in the box:
    // writing the box over it would lose the notes it holds.
    m_keepFile = !readable && QFileInfo::exists(m_path);

    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kDefaultSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &frmNotes::SaveIfChanged);
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] {
        m_unsaved = true;
        m_saveTimer->start();
    });
    // The program ending without this window being closed: the event loop
    // quitting (a termination signal, the power-off at the end of a burn),
    // or the desktop session asking every program to save.
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &frmNotes::SaveIfChanged);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, &frmNotes::SaveIfChanged);
    }
}

frmNotes::~frmNotes() {
    SaveIfChanged();
}

void frmNotes::SetSaveDelay(int milliseconds) {
    m_saveTimer->setInterval(milliseconds);
}

bool frmNotes::SaveNotes() {
    m_saveTimer->stop();
    m_saveError.clear();
    const bool ok = m_keepFile ? false : WriteNotesFile(m_path, Text1->toPlainText(), &m_saveError);
    if (m_keepFile) {
        m_saveError = QStringLiteral("the file is there but could not be read when this window "
                                     "opened, so it is not written over");
    }
    if (ok) {
        m_unsaved = false;
    }
    emit notesSaved(ok);
    return ok;
}

void frmNotes::SaveIfChanged() {
    if (m_unsaved) {
        SaveNotes();
    }
}

QString frmNotes::UnsavedCloseText(const QString& path, const QString& reason) {
    return QStringLiteral("The notes could not be saved in ") + path + QStringLiteral(": ") +
           reason + QStringLiteral(".\n\nClose the window and lose the text that is not saved?");
}

void frmNotes::closeEvent(QCloseEvent* event) {
    SaveNotes();
    if (m_unsaved && tracks::AskProgramMessage(this, UnsavedCloseText(m_path, m_saveError),
                                               platform::MessageIcon::Warning,
                                               platform::MessageButtons::YesNo) !=
                         platform::MessageAnswer::Yes) {
        // The text stays where the user can still copy it or try again.
        event->ignore();
        return;
    }
    event->accept();
}

void frmNotes::showEvent(QShowEvent* event) {
    // Centred on the screen the first time it shows.
    if (!m_placed) {
        m_placed = true;
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

} // namespace vantrel::tools
