/*
 * Lays out one set of tag fields over three panels under a tab bar, reads one MP3 file's tags into
 * them and writes them back on Apply. The version box decides which of the two tag objects take
 * part: cboID3_Click rebuilds the tabs and sets m_id3v1On and m_id3v2On, and both LoadFile and
 * cmdApply_Click go by those flags. Loading clears every field, fills it from ID3v1 first, then
 * lets each non-empty ID3v2 value overwrite it. Apply settles the genre box to a list entry,
 * writes the enabled tags, and for ID3v2 drops the frames whose boxes are empty before Update.
 * Apply stays disabled until OpenFile has set a path.
 */
#include "tools/g_frmMP3TagsEditor.h"

#include "id3/GenreTable.h"
#include "id3/Id3Error.h"
#include "id3/cMP3ID3v1.h"
#include "id3/cMP3ID3v2.h"
#include "platform/FileDialogs.h"
#include "platform/Icons.h"
#include "settings/ProgramOptions.h"
#include "ui/ProgramColours.h"
#include "ui/ProgramMessage.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace vantrel::tools {

namespace {

// These tab texts are also the keys TabStrip_Click matches to pick the visible panel, so a renamed
// tab must keep both uses in step.
const QString kGeneral = QStringLiteral("General");
const QString kAdvanced = QStringLiteral("Advanced");
const QString kLyrics = QStringLiteral("Lyrics");
using id3::kNoGenre;

QLineEdit* makeField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Column 1 stretches so the fields take the spare width while the labels in column 0 keep their
// size; addRow relies on the panel's layout being this QGridLayout.
QWidget* makePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(panel);
    grid->setColumnStretch(1, 1);
    return panel;
}

// Appends a label and field pair below the rows already in the grid; the static_cast holds only
// for panels built by makePanel.
void addRow(QWidget* panel, const QString& label, QWidget* field) {
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const int row = grid->rowCount();
    // Beside the first line of its field: a tall text box's label sits at
    // its top, not half-way down.
    const bool tall = qobject_cast<QPlainTextEdit*>(field) != nullptr;
    grid->addWidget(new QLabel(label, panel), row, 0,
                    tall ? Qt::AlignLeft | Qt::AlignTop : Qt::Alignment());
    grid->addWidget(field, row, 1);
}

// Nothing is loaded from a tag that cannot be read: its fields stay empty,
// as the window has always shown it, and the log says why.
template <typename Load> void loadOrLog(const char* tag, const QString& path, Load load) {
    // Only exceptions derived from std::exception are caught here; any other kind passes on to the
    // caller.
    try {
        load();
    } catch (const std::exception& failure) {
        qWarning().noquote() << QStringLiteral("vantrel: the %1 tag of %2 could not be read: %3")
                                    .arg(QString::fromLatin1(tag), path,
                                         QString::fromUtf8(failure.what()));
    }
}

} // namespace

// The fields are created as children of fraGeneral, fraAdvanced and fraLyrics, so those panels
// must be initialised first, which the members' declaration order in the header provides.
g_frmMP3TagsEditor::g_frmMP3TagsEditor(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      picTitle(new QFrame(this)), lblTitle(new QLabel(QStringLiteral("MP3 Tags Editor"), picTitle)),
      sSourceFile(new QPlainTextEdit(this)),
      cmdSelectFile(new QPushButton(QStringLiteral("..."), this)), cboID3(new QComboBox(this)),
      TabStrip(new QTabBar(this)), fraGeneral(makePanel(this, "fraGeneral")),
      fraAdvanced(makePanel(this, "fraAdvanced")), fraLyrics(makePanel(this, "fraLyrics")),
      txtArtist(makeField(fraGeneral, "txtArtist")), txtTitle(makeField(fraGeneral, "txtTitle")),
      txtAlbum(makeField(fraGeneral, "txtAlbum")), txtYear(makeField(fraGeneral, "txtYear")),
      txtTrackNum(makeField(fraGeneral, "txtTrackNum")), cboGenre(new QComboBox(fraGeneral)),
      txtDescription(makeField(fraGeneral, "txtDescription")),
      txtOriginalArtist(makeField(fraAdvanced, "txtOriginalArtist")),
      txtURL(makeField(fraAdvanced, "txtURL")),
      txtEncodedBy(makeField(fraAdvanced, "txtEncodedBy")),
      txtCopyright(makeField(fraAdvanced, "txtCopyright")), txtLyric(new QPlainTextEdit(fraLyrics)),
      cmdApply(new QPushButton(QStringLiteral("Apply"), this)),
      cmdClose(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("g_frmMP3TagsEditor"));
    setModal(true);
    setWindowTitle(QStringLiteral("MP3 Tags Editor"));
    picTitle->setObjectName(QStringLiteral("picTitle"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    sSourceFile->setObjectName(QStringLiteral("sSourceFile"));
    cmdSelectFile->setObjectName(QStringLiteral("cmdSelectFile"));
    cboID3->setObjectName(QStringLiteral("cboID3"));
    TabStrip->setObjectName(QStringLiteral("TabStrip"));
    cboGenre->setObjectName(QStringLiteral("cboGenre"));
    txtLyric->setObjectName(QStringLiteral("txtLyric"));
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    tracks::SetUpTitleBar(picTitle, lblTitle, 1.2);
    auto* titleLayout = new QHBoxLayout(picTitle);
    titleLayout->addWidget(lblTitle);

    sSourceFile->setReadOnly(true);
    // Room for two lines of text plus 12 pixels of frame and padding, so a long path wraps onto a
    // second line; with a line spacing of 16 pixels the box is 44 pixels high.
    sSourceFile->setFixedHeight(sSourceFile->fontMetrics().lineSpacing() * 2 + 12);
    // As wide as the "..." text plus 24 pixels for the button's margins.
    cmdSelectFile->setFixedWidth(
        cmdSelectFile->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    cboGenre->setEditable(true);
    // A typed genre is settled against the list on Apply, never added to it.
    cboGenre->setInsertPolicy(QComboBox::NoInsert);
    cboGenre->setMaxVisibleItems(20);

    addRow(fraGeneral, QStringLiteral("Artist"), txtArtist);
    addRow(fraGeneral, QStringLiteral("Title"), txtTitle);
    addRow(fraGeneral, QStringLiteral("Album"), txtAlbum);
    addRow(fraGeneral, QStringLiteral("Year"), txtYear);
    addRow(fraGeneral, QStringLiteral("Track Number"), txtTrackNum);
    addRow(fraGeneral, QStringLiteral("Genre"), cboGenre);
    addRow(fraGeneral, QStringLiteral("Comment"), txtDescription);
    addRow(fraAdvanced, QStringLiteral("Original Artist"), txtOriginalArtist);
    addRow(fraAdvanced, QStringLiteral("URL"), txtURL);
    addRow(fraAdvanced, QStringLiteral("Encoded By"), txtEncodedBy);
    addRow(fraAdvanced, QStringLiteral("Copyright"), txtCopyright);
    addRow(fraLyrics, QStringLiteral("Lyrics"), txtLyric);
    // A stretch row after the last field keeps the General and Advanced rows at the top; Lyrics
    // gets none, so its text box can take the panel's full height.
    for (QWidget* panel : {fraGeneral, fraAdvanced}) {
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        grid->setRowStretch(grid->rowCount(), 1);
    }

    // The label and the "..." button are aligned to the top of the two-line path box so they stay
    // beside its first line.
    auto* source = new QGridLayout;
    source->addWidget(new QLabel(QStringLiteral("Source File:"), this), 0, 0, Qt::AlignTop);
    source->addWidget(sSourceFile, 0, 1);
    source->addWidget(cmdSelectFile, 0, 2, Qt::AlignTop);
    source->addWidget(new QLabel(QStringLiteral("Version:"), this), 1, 0);
    source->addWidget(cboID3, 1, 1, Qt::AlignLeft);
    source->setColumnStretch(1, 1);

    // The panels sit in one frame under the tab strip, only one shown.
    auto* tabPage = new QFrame(this);
    tabPage->setObjectName(QStringLiteral("fraTabPage"));
    tabPage->setFrameShape(QFrame::StyledPanel);
    auto* pageLayout = new QVBoxLayout(tabPage);
    // All three panels sit in the same layout; only their visibility, set by TabStrip_Click,
    // decides which one shows.
    for (QWidget* panel : {fraGeneral, fraAdvanced, fraLyrics}) {
        panel->setParent(tabPage);
        pageLayout->addWidget(panel);
    }
    tabPage->setMinimumSize(420, 280);
    TabStrip->setDrawBase(false);
    TabStrip->setExpanding(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdClose);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 8);
    body->setSpacing(6);
    body->addLayout(source);
    auto* tabs = new QVBoxLayout;
    tabs->setSpacing(0);
    tabs->addWidget(TabStrip);
    tabs->addWidget(tabPage, 1);
    body->addLayout(tabs, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picTitle);
    layout->addLayout(body, 1);

    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, which is why the
    // constructor calls cboID3_Click itself at its end.
    connect(cboID3, &QComboBox::activated, this, [this] { cboID3_Click(); });
    // currentChanged also fires on tabs added or removed in code, so cboID3_Click blocks it while
    // it rebuilds the strip.
    connect(TabStrip, &QTabBar::currentChanged, this, [this] { TabStrip_Click(); });
    connect(cmdSelectFile, &QPushButton::clicked, this, [this] { cmdSelectFile_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    // Closing writes nothing; edits not applied are lost.
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    // Loading: icon and colours, versions, tag classes and genres.
    setWindowIcon(platform::themeIcon(QStringLiteral("format-justify-left")));
    PaintColours();
    cmdApply->setEnabled(false);
    cboID3->addItems(
        {QStringLiteral("ID3 v1"), QStringLiteral("ID3 v2"), QStringLiteral("ID3 v1+v2")});
    // Index 2, "ID3 v1+v2", so both tags are read and written until the user picks another
    // version.
    cboID3->setCurrentIndex(2);
    // The tag objects and the genre list must exist before cboID3_Click runs, since it may load a
    // file and LoadFile uses both.
    m_id3v1 = std::make_unique<id3::cMP3ID3v1>();
    m_id3v2 = std::make_unique<id3::cMP3ID3v2>();
    FillGenres();
    cboID3_Click();
}

g_frmMP3TagsEditor::~g_frmMP3TagsEditor() = default;

QString g_frmMP3TagsEditor::SourceFile() const {
    return sSourceFile->toPlainText();
}

// Loads with whichever versions the version box has on at the time of the call.
void g_frmMP3TagsEditor::OpenFile(const QString& path) {
    sSourceFile->setPlainText(path);
    cmdApply->setEnabled(true);
    LoadFile();
}

// Entry 0 is an empty name carrying kNoGenre, then one entry per code from 0 to 255 that has a
// name, carrying that code; a code without a name has no entry, so findData on it returns -1.
void g_frmMP3TagsEditor::FillGenres() {
    cboGenre->clear();
    cboGenre->addItem(QString(), kNoGenre);
    for (int code = 0; code <= 255; ++code) {
        const QString name = id3::cMP3ID3v1::GenreName(code);
        if (!name.isEmpty()) {
            cboGenre->addItem(name, code);
        }
    }
    cboGenre->setCurrentIndex(0);
}

// Version index 0 turns on ID3v1 only, 1 ID3v2 only and 2 both; ID3v1 gets just the General tab,
// as it has no fields for the others.
void g_frmMP3TagsEditor::cboID3_Click() {
    m_id3v1On = false;
    m_id3v2On = false;
    {
        // Without this blocker each removeTab and addTab would call TabStrip_Click on a half-built
        // strip; it is called once, below, when the strip is complete.
        const QSignalBlocker quiet(TabStrip);
        while (TabStrip->count() > 0) {
            TabStrip->removeTab(0);
        }
        const int version = cboID3->currentIndex();
        m_id3v1On = version == 0 || version == 2;
        m_id3v2On = version == 1 || version == 2;
        TabStrip->addTab(kGeneral);
        if (m_id3v2On) {
            TabStrip->addTab(kAdvanced);
            TabStrip->addTab(kLyrics);
        }
        TabStrip->setCurrentIndex(0);
    }
    TabStrip_Click();
    // Reloading makes the fields show only the versions now chosen, with no values left over from
    // a version just turned off.
    if (!SourceFile().isEmpty()) {
        LoadFile();
    }
}

// A panel whose tab is not in the strip is never shown, so with ID3v1 only the Advanced and Lyrics
// panels stay hidden.
void g_frmMP3TagsEditor::TabStrip_Click() {
    const QString tab = TabStrip->tabText(TabStrip->currentIndex());
    fraGeneral->setVisible(tab == kGeneral);
    fraAdvanced->setVisible(tab == kAdvanced);
    fraLyrics->setVisible(tab == kLyrics);
}

void g_frmMP3TagsEditor::cmdSelectFile_Click() {
    const platform::FileDialogResult chosen = platform::ShowOpenFilesDialog(
        this, true, QStringLiteral("Open MP3 audio file"),
        {{QStringLiteral("MP3 Files (*.mp3)"), QStringLiteral("*.mp3")}});
    // On cancel or an empty choice the current file and fields are left as they are.
    if (chosen.Cancelled || chosen.Count < 1) {
        return;
    }
    QString path = chosen.Names.value(0);
    if (path.isEmpty()) {
        // Several files were picked: the first one, in the dialog's folder.
        path = QDir(chosen.Folder).filePath(chosen.Names.value(1));
    }
    OpenFile(path);
}

// Every field is cleared first so no value of the previous file, or of a version now off, survives
// the load.
void g_frmMP3TagsEditor::LoadFile() {
    for (QLineEdit* field : {txtArtist, txtTitle, txtAlbum, txtYear, txtTrackNum, txtDescription,
                             txtOriginalArtist, txtURL, txtEncodedBy, txtCopyright}) {
        field->clear();
    }
    txtLyric->clear();
    cboGenre->setCurrentIndex(0);
    cboGenre->setEditText(QString());
    const QString path = SourceFile();
    // An exact, case-sensitive match selects its entry; the text is set in either case so a genre
    // name missing from the list is still shown.
    const auto showGenre = [this](const QString& name) {
        const int entry = cboGenre->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (entry >= 0) {
            cboGenre->setCurrentIndex(entry);
        }
        cboGenre->setEditText(name);
    };
    // ID3v1 is read first so that ID3v2, read after it, can overwrite it.
    if (m_id3v1On) {
        loadOrLog("ID3v1", path, [&] {
            m_id3v1->setMP3File(path);
            txtArtist->setText(m_id3v1->Artist());
            txtTitle->setText(m_id3v1->Title());
            txtAlbum->setText(m_id3v1->Album());
            txtYear->setText(m_id3v1->Year());
            txtDescription->setText(m_id3v1->Comment());
            // A code with no name in the table clears the genre box back to the no-genre entry.
            const QString genre = id3::cMP3ID3v1::GenreName(m_id3v1->Genre());
            if (genre.isEmpty()) {
                cboGenre->setCurrentIndex(0);
                cboGenre->setEditText(QString());
            } else {
                showGenre(genre);
            }
        });
    }
    if (m_id3v2On) {
        loadOrLog("ID3v2", path, [&] {
            m_id3v2->setMP3File(path);
            // Only a non-empty value replaces what ID3v1 put in the field; with both versions on,
            // an ID3v1 value stays wherever the ID3v2 frame is empty.
            const auto take = [](QLineEdit* field, const QString& value) {
                if (!value.isEmpty()) {
                    field->setText(value);
                }
            };
            take(txtArtist, m_id3v2->Artist());
            take(txtTitle, m_id3v2->Title());
            take(txtAlbum, m_id3v2->Album());
            take(txtYear, m_id3v2->Year());
            take(txtDescription, m_id3v2->Comment());
            take(txtTrackNum, m_id3v2->Track());
            take(txtOriginalArtist, m_id3v2->OriginalArtist());
            if (!m_id3v2->Lyrics().isEmpty()) {
                txtLyric->setPlainText(m_id3v2->Lyrics());
            }
            take(txtCopyright, m_id3v2->Copyright());
            take(txtEncodedBy, m_id3v2->EncodedBy());
            take(txtURL, m_id3v2->LinkTo());
            // The numeric genre code is tried first; the free-text genre is used only when the
            // code has no name.
            const QString genre = id3::cMP3ID3v2::GenreName(m_id3v2->Genre());
            if (!genre.isEmpty()) {
                showGenre(genre);
            } else if (const int named =
                           cboGenre->findData(id3::genreNumber(m_id3v2->OtherGenreName()));
                       named > 0) {
                // Most programs now name the genre only in words ("Electronic",
                // "Hip-Hop"): shown, it is written back instead of being
                // dropped.
                showGenre(cboGenre->itemText(named));
            }
        });
    }
}

// Leaves the box on a list entry with that entry's name as its text: the chosen entry when its
// name still equals the text, otherwise the entry of the code settleGenre finds for the text, or
// entry 0 when findData gives -1.
void g_frmMP3TagsEditor::SettleGenre() {
    const QString typed = cboGenre->currentText();
    const int chosen = cboGenre->currentIndex();
    int entry = 0;
    if (chosen > 0 && cboGenre->itemText(chosen) == typed) {
        // A genre picked from the list or read from the file is the one
        // meant: "Rock" must not turn into the "Classic Rock" above it. Only
        // a typed text is looked up by what the names contain.
        entry = chosen;
    } else {
        // The list holds every named code; a number without a name is none.
        entry = std::max(0, cboGenre->findData(id3::settleGenre(typed)));
    }
    cboGenre->setCurrentIndex(entry);
    // The box shows the settled entry even when the index did not move.
    cboGenre->setEditText(cboGenre->itemText(entry));
}

void g_frmMP3TagsEditor::cmdApply_Click() {
    SettleGenre();
    // Entry 0 gives kNoGenre, any other entry its code from 0 to 255, so the cast keeps the value.
    const auto genre = static_cast<quint8>(cboGenre->currentData().toInt());
    // If the ID3v1 update throws, the ID3v2 tag is not written; only Id3Error is caught here.
    try {
        if (m_id3v1On) {
            m_id3v1->setArtist(txtArtist->text());
            m_id3v1->setTitle(txtTitle->text());
            m_id3v1->setAlbum(txtAlbum->text());
            m_id3v1->setYear(txtYear->text());
            m_id3v1->setComment(txtDescription->text());
            m_id3v1->setGenre(genre);
            m_id3v1->Update();
        }
        if (m_id3v2On) {
            // Each set moves its frame to the end of the tag, so this order is
            // the order of the frames in the file.
            m_id3v2->setArtist(txtArtist->text());
            m_id3v2->setTitle(txtTitle->text());
            m_id3v2->setAlbum(txtAlbum->text());
            m_id3v2->setYear(txtYear->text());
            m_id3v2->setComment(txtDescription->text());
            m_id3v2->setGenre(genre);
            // After SettleGenre this is the name of the settled entry, or empty for the no-genre
            // entry.
            m_id3v2->setOtherGenreName(cboGenre->currentText());
            m_id3v2->setTrack(txtTrackNum->text());
            m_id3v2->setOriginalArtist(txtOriginalArtist->text());
            m_id3v2->setCopyright(txtCopyright->text());
            m_id3v2->setEncodedBy(txtEncodedBy->text());
            m_id3v2->setLinkTo(txtURL->text());
            m_id3v2->setLyrics(txtLyric->toPlainText());
            // Run after all the sets, which may have left frames of empty text, and before Update
            // so the removals reach the file.
            RemoveEmptyFrames(genre);
            m_id3v2->Update();
        }
    } catch (const id3::Id3Error& error) {
        // The description says what failed; the internal error number means
        // nothing to a user.
        tracks::AskProgramMessage(this, error.description(), platform::MessageIcon::Critical,
                                  platform::MessageButtons::Ok);
        return;
    }
    // Shown only when every enabled tag was written without an Id3Error.
    tracks::AskProgramMessage(this, QStringLiteral("Done."), platform::MessageIcon::Information,
                              platform::MessageButtons::Ok);
}

// Pairs each frame id with whether its box is empty; an empty Year removes all three date and time
// frames together.
void g_frmMP3TagsEditor::RemoveEmptyFrames(quint8 genre) {
    // An empty box means "no such tag": a frame of nothing would show in
    // other players as an empty value, and "(255)" as a genre named 255.
    const QString year = txtYear->text();
    // The genre frame goes only when both the code is kNoGenre and the box text is empty, so a
    // typed genre without a code keeps its frame.
    const std::pair<QStringList, bool> frames[] = {
        {{QStringLiteral("TPE1")}, txtArtist->text().isEmpty()},
        {{QStringLiteral("TIT2")}, txtTitle->text().isEmpty()},
        {{QStringLiteral("TALB")}, txtAlbum->text().isEmpty()},
        {{QStringLiteral("TYER"), QStringLiteral("TDAT"), QStringLiteral("TIME")}, year.isEmpty()},
        {{QStringLiteral("COMM")}, txtDescription->text().isEmpty()},
        {{QStringLiteral("TCON")}, genre == kNoGenre && cboGenre->currentText().isEmpty()},
        {{QStringLiteral("TRCK")}, txtTrackNum->text().isEmpty()},
        {{QStringLiteral("TOPE")}, txtOriginalArtist->text().isEmpty()},
        {{QStringLiteral("TCOP")}, txtCopyright->text().isEmpty()},
        {{QStringLiteral("TENC")}, txtEncodedBy->text().isEmpty()},
        {{QStringLiteral("WXXX")}, txtURL->text().isEmpty()},
        {{QStringLiteral("USLT")}, txtLyric->toPlainText().isEmpty()},
    };
    for (const auto& [ids, empty] : frames) {
        for (const QString& id : ids) {
            // Only frames the tag holds are removed.
            if (empty && m_id3v2->TagsInFrame(id) > 0) {
                m_id3v2->RemoveFrame(id);
            }
        }
    }
}

void g_frmMP3TagsEditor::PaintColours() {
    tracks::PaintProgramColours({picTitle, {lblTitle}, nullptr, {}});
}

} // namespace vantrel::tools
