/*
 * Runs the adding window that turns a list of file paths into rows of a TracksModel, beside two
 * file-name tests used by other windows. The constructor clears the program-wide AddingCancelled
 * flag; the Cancel button and Unload set it, and AddToDataBurnList checks it together with
 * m_engineDown before each file. Each file is loaded into the window's own TranscodeEngine for its
 * play time before a track is appended. The destructor, closeEvent, reject and the end of
 * AddToDataBurnList all pass through Unload, which shuts the engine down at most once.
 */
#include "tracks/frmStat.h"

#include "engines/transcode/TranscodeEngine.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "settings/ProgramOptions.h"
#include "tracks/Functions.h"
#include "tracks/Guarded.h"
#include "tracks/NewTrack.h"
#include "tracks/ProgramMessage.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksListFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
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

// Lowers only the tail, so `suffix` must be given in lower case; a text shorter than the suffix is
// compared whole and cannot match.
bool endsWithLower(const QString& text, QLatin1String suffix) {
    return text.right(suffix.size()).toLower() == suffix;
}

} // namespace

bool IsSupportedAudioFile(const QString& path) {
    // Under five characters there is no name before a four-character extension: ".mp3" alone is
    // refused, "a.mp3" passes.
    if (path.size() < 5) {
        return false;
    }
    const QString last4 = path.right(4).toLower();
    return last4 == QLatin1String(".wav") || last4 == QLatin1String(".mp3") ||
           last4 == QLatin1String(".wma") || last4 == QLatin1String(".ogg") ||
           last4 == QLatin1String(".ape");
}

bool GetTagsFromSource(const QString& path) {
    // The option is read on every call, so a change in the options applies from the next path on.
    return path.size() >= 5 && endsWithLower(path, QLatin1String(".mp3")) &&
           settings::ProgramOptions.DefaultMp3CopyTags;
}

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
    // The label shows whole paths, and plain text keeps a path with tag-like characters from being
    // read as rich text.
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

    // Only the flag is set; the loop sees it at its next path, so the file in progress is finished
    // first.
    connect(cmdCancel, &QPushButton::clicked, this, [] { programFlags().AddingCancelled = true; });
}

frmStat::~frmStat() {
    Unload();
}

void frmStat::Unload() {
    // m_engineDown makes the shutdown happen once, although the destructor calls Unload again
    // after AddToDataBurnList already did.
    programFlags().AddingCancelled = true;
    if (!m_engineDown && m_engine) {
        m_engineDown = true;
        guarded([this] { m_engine->Shutdown(); });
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
    guarded([&] {
        // Passing windowFlags() matters because setParent with a parent alone resets the flags and
        // would turn the dialog into a child widget.
        if (frm && frm != parentWidget()) {
            setParent(frm, windowFlags());
        }
        // With 3 paths the range is 1 to 4; after each path the value becomes that path's number,
        // so the bar ends at 3.
        cProgressBar1->setRange(1, static_cast<int>(Data.size()) + 1);
        cProgressBar1->setValue(1);
        adjustSize();
        if (const QScreen* screen = this->screen()) {
            // Moving by the difference of the two centres puts the dialog's middle on the middle
            // of the available screen area; adjustSize first gives rect() its final size.
            move(screen->availableGeometry().center() - rect().center());
        }
        show();
    });
    // The grid redraws once after the loop instead of on each added row.
    cGrid1.SetRedraw(false);
    const QString adding = QStringLiteral("Adding ");

    // 2. One path after the other.
    int number = 0;
    for (const QString& path : Data) {
        ++number;
        // Letting queued events run here is what allows Cancel and the close box to act between
        // two files.
        QCoreApplication::processEvents();
        guarded([&] { setWindowTitle(adding + FileNamePart(path)); });
        bool stop = false;
        guarded([&] {
            // Returning leaves only this path's block, so a cancelled run still walks the
            // remaining paths, updating the title, the bar and pathDone without adding anything.
            if (programFlags().AddingCancelled || m_engineDown) {
                return;
            }
            const QFileInfo file(path);
            // Folders, anything that is not a regular file, empty files and paths that do not fit
            // on a list line are skipped with no message.
            if (IsFolder(path) || !file.isFile() || file.size() < 1 || !FitsOnListLine(path)) {
                return;
            }
            const QString name = FileNamePart(path);
            // A nonzero result is the row of the track with the same file name; 0 means no match.
            const int existing = cGrid1.CheckIfNameExist(name);
            if (existing != 0) {
                switch (askReplace(this, name)) {
                case platform::MessageAnswer::Yes:
                case platform::MessageAnswer::Ok:
                    break;
                case platform::MessageAnswer::No:
                    return;
                case platform::MessageAnswer::Cancel:
                    // `return` only leaves the lambda, so the stop is carried out in `stop` and
                    // the loop breaks on it below, without the progress update for this path.
                    stop = true;
                    return;
                }
            }
            m_engine->LoadFileInfo(path);
            const qint64 seconds = PlayTimeSeconds(m_engine->Duration());
            if (seconds == 0) {
                // An unreadable replacement must not cost the track it
                // was meant to replace.
                return;
            }
            if (existing != 0) {
                cGrid1.RemoveRow(existing);
            }
            guarded([&] { lblStat->setText(adding + path); });

            AppendNewTrack(cGrid1, path, file.size(), seconds, *m_engine);
        });
        if (stop) {
            break;
        }
        guarded([&] { cProgressBar1->setValue(number); });
        emit pathDone(number);
    }

    // 3. Redraw once; select the first row.
    cGrid1.SetRedraw(true);
    // Row 1 is the first row, selected only when the list has any row.
    if (cGrid1.Rows() > 0) {
        cGrid1.SetSelectedRow(1);
    }
    // 4. Unload; 5. the totals of the whole list.
    close();
    // close() may already have run Unload through closeEvent; the second call sets the flag again
    // but cannot shut the engine down twice.
    Unload();
    cGrid1.TotalTracksTimes();
}

} // namespace vantrel::tracks
