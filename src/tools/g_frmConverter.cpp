/*
 * Builds the modal audio converter window around a transcoding engine created with the window. The
 * window has source and target paths, a target format with one settings panel per format, a
 * loudness levelling switch and a progress bar. Only the panel of the chosen format is shown, and
 * changing the format also rewrites the target's extension. Convert checks both paths, copies the
 * paths and the visible panel's choices into the engine's fields, and starts the engine. The
 * engine reports back through Progress, ConvertDone, ConvertStopped and ConvertError; the last
 * three each enable Convert again. Every way of closing runs ShutdownEngine, which stops and shuts
 * down the engine only the first time.
 */
#include "tools/g_frmConverter.h"

#include "engines/transcode/TranscodeEngine.h"
#include "platform/FileDialogs.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "settings/LoudnessConfig.h"
#include "settings/ProgramOptions.h"
#include "tools/BalloonTip.h"
#include "tracks/Functions.h"
#include "ui/Mp3BitrateList.h"
#include "ui/Mp3FormatEditor.h"
#include "ui/ProgramColours.h"
#include "ui/ProgramMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace vantrel::tools {

using engines::TranscodeEngine;

namespace {

// The same title and text are shown for a bad source and a bad target.
const QString kBadPathTitle = QStringLiteral("Error");
const QString kBadPathText = QStringLiteral("Enter a legal file name.");

QList<platform::FileFilter> audioFilter() {
    return {{QStringLiteral("Audio Files (*.wav; *.mp3; *.wma; *.ogg; *.ape)"),
             QStringLiteral("*.wav; *.mp3; *.wma; *.ogg; *.ape")}};
}

// Builds a named combo box with the given entries. A chosen value not in the list, such as the
// empty one given for the WMA lists, makes indexOf return -1, which becomes index 0.
QComboBox* makeList(QWidget* parent, const char* name, const QStringList& entries,
                    const QString& chosen) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(entries);
    list->setCurrentIndex(std::max<qsizetype>(0, entries.indexOf(chosen)));
    return list;
}

// A format panel: a column of label and list rows.
QWidget* makePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // Column 1 stretches so the lists take the spare width; the width of the label column is set
    // later.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    return panel;
}

void addRow(QWidget* panel, const QString& label, QWidget* field) {
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    // Each row goes below the rows already in the grid. An empty label leaves column 0 blank.
    const int row = grid->rowCount();
    if (!label.isEmpty()) {
        grid->addWidget(new QLabel(label, panel), row, 0);
    }
    grid->addWidget(field, row, 1);
}

} // namespace

g_frmConverter::g_frmConverter(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_engine(engines::createTranscodeEngine()), m_balloon(nullptr), picTitle(new QFrame(this)),
      lblTitle(new QLabel(QStringLiteral("Audio Converter"), picTitle)),
      lblDescription(new QLabel(QStringLiteral("Convert MP3, WAV, WMA, OGG and APE audio files "
                                               "from one format to another."),
                                picTitle)),
      txtSource(new QLineEdit(this)), cmdSource(new QPushButton(QStringLiteral("..."), this)),
      txtDest(new QLineEdit(this)), cmdDest(new QPushButton(QStringLiteral("..."), this)),
      cboConvertTo(nullptr), fraWAV(makePanel(this, "fraWAV")),
      cboBitrateWAV(makeList(fraWAV, "cboBitrateWAV",
                             {QStringLiteral("44100"), QStringLiteral("22050"),
                              QStringLiteral("11025"), QStringLiteral("8000")},
                             QStringLiteral("44100"))),
      cboSamplesWAV(makeList(fraWAV, "cboSamplesWAV", {QStringLiteral("8"), QStringLiteral("16")},
                             QStringLiteral("16"))),
      cboChannelsWAV(makeList(fraWAV, "cboChannelsWAV",
                              {QStringLiteral("Mono"), QStringLiteral("Stereo")},
                              QStringLiteral("Stereo"))),
      fraMP3(makePanel(this, "fraMP3")), cboMP3Bit(nullptr), chkMP3VBR(nullptr),
      cboQualityMP3(nullptr), cboMP3VBRBit(nullptr), fraWMA(makePanel(this, "fraWMA")),
      cboWMACodecs(makeList(fraWMA, "cboWMACodecs", {}, {})),
      cboWMAFormat(makeList(fraWMA, "cboWMAFormat", {}, {})), fraOGG(makePanel(this, "fraOGG")),
      ptnQualityOGG(new QRadioButton(QStringLiteral("Quality:"), fraOGG)),
      sldOGG(new QScrollBar(Qt::Horizontal, fraOGG)), lblOggQuality(new QLabel(fraOGG)),
      optOggBit(new QRadioButton(QStringLiteral("Bitrate:"), fraOGG)),
      cboOggBitNom(makeList(fraOGG, "cboOggBitNom",
                            {QStringLiteral("32"), QStringLiteral("40"), QStringLiteral("48"),
                             QStringLiteral("64"), QStringLiteral("80"), QStringLiteral("96"),
                             QStringLiteral("128"), QStringLiteral("160"), QStringLiteral("196"),
                             QStringLiteral("256"), QStringLiteral("350")},
                            QStringLiteral("32"))),
      fraAPE(makePanel(this, "fraAPE")),
      cboAPELevel(
          makeList(fraAPE, "cboAPELevel",
                   {QStringLiteral("fast"), QStringLiteral("normal"), QStringLiteral("high"),
                    QStringLiteral("extra high"), QStringLiteral("too slow!")},
                   QStringLiteral("fast"))),
      lblProgress(new QLabel(QStringLiteral("Progress"), this)), PrgCurrent(new QProgressBar(this)),
      cmdConvert(new QPushButton(QStringLiteral("Convert"), this)),
      cmdStop(new QPushButton(QStringLiteral("Stop"), this)),
      cmdExit(new QPushButton(QStringLiteral("Exit"), this)) {
    setObjectName(QStringLiteral("g_frmConverter"));
    setModal(true);
    setWindowTitle(QStringLiteral("Audio Converter"));
    // The format list is built here, in the body; the initializer list only sets it to null.
    cboConvertTo = makeList(this, "cboConvertTo",
                            {QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("WMA"),
                             QStringLiteral("OGG"), QStringLiteral("APE")},
                            QStringLiteral("WAV"));
    picTitle->setObjectName(QStringLiteral("picTitle"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    txtSource->setObjectName(QStringLiteral("txtSource"));
    cmdSource->setObjectName(QStringLiteral("cmdSource"));
    txtDest->setObjectName(QStringLiteral("txtDest"));
    cmdDest->setObjectName(QStringLiteral("cmdDest"));
    ptnQualityOGG->setObjectName(QStringLiteral("ptnQualityOGG"));
    sldOGG->setObjectName(QStringLiteral("sldOGG"));
    optOggBit->setObjectName(QStringLiteral("optOggBit"));
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    PrgCurrent->setObjectName(QStringLiteral("PrgCurrent"));
    cmdConvert->setObjectName(QStringLiteral("cmdConvert"));
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    // Title bar in the program's colours.
    tracks::SetUpTitleBar(picTitle, lblTitle, 1.2);
    auto* titleLayout = new QVBoxLayout(picTitle);
    titleLayout->addWidget(lblTitle);
    titleLayout->addWidget(lblDescription);

    // The panels' contents.
    addRow(fraWAV, QStringLiteral("Bitrate:"), cboBitrateWAV);
    addRow(fraWAV, QStringLiteral("Samples:"), cboSamplesWAV);
    addRow(fraWAV, QStringLiteral("Channels:"), cboChannelsWAV);
    auto* format = new tracks::Mp3FormatEditor(fraMP3);
    // These widgets belong to the editor; the pointers are kept so that ApplyFormatSettings can
    // read them.
    cboMP3Bit = format->bitrateList();
    chkMP3VBR = format->vbrBox();
    cboQualityMP3 = format->qualityList();
    cboMP3VBRBit = format->maxVbrBitrateList();
    // The editor brings its own labels: they take the panels' label column.
    static_cast<QGridLayout*>(fraMP3->layout())->addWidget(format, 0, 0, 1, 2);
    // A converted file starts from 128 kbit/s, VBR at the best quality.
    tracks::SelectBitrate(cboMP3Bit, 128);
    tracks::SelectBitrate(cboMP3VBRBit, 128);
    cboQualityMP3->setCurrentIndex(0);
    chkMP3VBR->setChecked(true);
    addRow(fraWMA, QStringLiteral("Codec:"), cboWMACodecs);
    // The target list above is "Format:" already: this one is the codec's
    // setting (bitrate, rate, channels).
    addRow(fraWMA, QStringLiteral("Setting:"), cboWMAFormat);
    // The quality runs on the engine's scale, 0 to 100 (a tenth of it is
    // Vorbis' own 0 to 10); 50 is the engine's default.
    sldOGG->setRange(0, 100);
    sldOGG->setPageStep(10);
    sldOGG->setValue(50);
    lblOggQuality->setObjectName(QStringLiteral("lblOggQuality"));
    // The width is fixed to the text "100 " so the layout does not shift as the value moves
    // between 5 and 100.
    lblOggQuality->setMinimumWidth(
        lblOggQuality->fontMetrics().horizontalAdvance(QStringLiteral("100 ")));
    auto* quality = new QWidget(fraOGG);
    auto* qualityLayout = new QHBoxLayout(quality);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    qualityLayout->addWidget(sldOGG, 1);
    qualityLayout->addWidget(lblOggQuality);
    auto* oggGrid = static_cast<QGridLayout*>(fraOGG->layout());
    // The OGG radio buttons take the label column themselves, so this panel is filled by hand
    // rather than with addRow.
    oggGrid->addWidget(ptnQualityOGG, 0, 0);
    oggGrid->addWidget(quality, 0, 1);
    oggGrid->addWidget(optOggBit, 1, 0);
    oggGrid->addWidget(cboOggBitNom, 1, 1);
    // The quality mode is the starting choice; ApplyFormatSettings uses the bitrate only when
    // optOggBit is checked.
    ptnQualityOGG->setChecked(true);
    addRow(fraAPE, QStringLiteral("Level:"), cboAPELevel);
    for (QWidget* panel : {fraWAV, fraMP3, fraWMA, fraOGG, fraAPE}) {
        // A stretch on the empty row below the last one keeps a panel's rows at the top when the
        // panel is given more height.
        static_cast<QGridLayout*>(panel->layout())
            ->setRowStretch(static_cast<QGridLayout*>(panel->layout())->rowCount(), 1);
    }

    auto* paths = new QGridLayout;
    paths->addWidget(new QLabel(QStringLiteral("Source:"), this), 0, 0);
    paths->addWidget(txtSource, 0, 1);
    paths->addWidget(cmdSource, 0, 2);
    paths->addWidget(new QLabel(QStringLiteral("Target:"), this), 1, 0);
    paths->addWidget(txtDest, 1, 1);
    paths->addWidget(cmdDest, 1, 2);
    paths->addWidget(new QLabel(QStringLiteral("Format:"), this), 2, 0);
    paths->addWidget(cboConvertTo, 2, 1, Qt::AlignLeft);
    paths->setColumnStretch(1, 1);
    // One label column for the boxes above and every format panel, so all
    // the lists start at the same line.
    int labelWidth = std::max(ptnQualityOGG->sizeHint().width(), optOggBit->sizeHint().width());
    for (const QWidget* panel : {fraWAV, fraMP3, fraWMA, fraOGG, fraAPE}) {
        for (const QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            labelWidth = std::max(labelWidth, label->sizeHint().width());
        }
    }
    // Only the labels in column 0 of the path grid count here; the buttons in column 2 do not.
    for (int row = 0; row < paths->rowCount(); ++row) {
        if (const QLayoutItem* item = paths->itemAtPosition(row, 0); item && item->widget()) {
            labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
        }
    }
    labelWidth = std::max(labelWidth, format->labelWidth());
    // The editor is given back the shared width, so its own labels line up with the other panels.
    format->setLabelWidth(labelWidth);
    paths->setColumnMinimumWidth(0, labelWidth);
    for (QWidget* panel : {fraWAV, fraMP3, fraWMA, fraOGG, fraAPE}) {
        static_cast<QGridLayout*>(panel->layout())->setColumnMinimumWidth(0, labelWidth);
    }
    txtSource->setMinimumWidth(360);
    // The button is as wide as the text "..." plus 24 pixels. cmdDest copies that width, read back
    // from cmdSource after its fixed width is set.
    cmdSource->setFixedWidth(cmdSource->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                             24);
    cmdDest->setFixedWidth(cmdSource->width());
    cboConvertTo->setMinimumWidth(90);

    auto* panels = new QVBoxLayout;
    for (QWidget* panel : {fraWAV, fraMP3, fraWMA, fraOGG, fraAPE}) {
        panels->addWidget(panel);
    }
    // The box text shows the target read when the window is built. ConvertFile reads the setting
    // again for each conversion.
    const double loudnessTarget = settings::LoudnessConfig::read().targetLufs;
    chkLevelLoudness = new QCheckBox(
        QStringLiteral("Even loudness: level to %1 LUFS, never above -1 dBTP").arg(loudnessTarget),
        this);
    chkLevelLoudness->setObjectName(QStringLiteral("chkLevelLoudness"));
    lblLoudness = new QLabel(this);
    lblLoudness->setObjectName(QStringLiteral("lblLoudness"));
    panels->addWidget(chkLevelLoudness);
    panels->addWidget(lblLoudness);

    PrgCurrent->setRange(0, 100);
    PrgCurrent->setValue(0);
    PrgCurrent->setTextVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConvert);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdExit);
    cmdConvert->setDefault(true);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 8);
    body->addLayout(paths);
    body->addLayout(panels);
    body->addWidget(lblProgress);
    body->addWidget(PrgCurrent);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picTitle);
    layout->addLayout(body);

    // Loading: icon, colours, balloon tips, lists, defaults (the format last).
    setWindowIcon(platform::themeIcon(QStringLiteral("view-refresh")));
    PaintColours();
    // The balloon tip is made only now. Until then m_balloon is null, which ShutdownEngine allows
    // for.
    m_balloon = new BalloonTip(this);

    connect(m_engine.get(), &TranscodeEngine::Progress, this,
            [this](int percent) { PrgCurrent->setValue(std::clamp(percent, 0, 100)); });
    connect(m_engine.get(), &TranscodeEngine::ConvertDone, this, [this] {
        // The loudness line is written only when levelling was asked for. An empty AppliedLevel
        // means nothing was loud enough to measure.
        if (m_engine->LevelLoudness) {
            const auto level = m_engine->AppliedLevel();
            lblLoudness->setText(
                level ? QStringLiteral("Levelled: ") +
                            engines::describeLevel(*level, m_engine->LoudnessTarget)
                      : QStringLiteral("Not levelled: nothing loud enough to measure."));
        }
        // Only error text is shown in bold.
        SetProgressText(QStringLiteral("Done."), false);
        cmdConvert->setEnabled(true);
    });
    connect(m_engine.get(), &TranscodeEngine::ConvertStopped, this, [this] {
        SetProgressText(QStringLiteral("Stopped."), false);
        cmdConvert->setEnabled(true);
    });
    connect(m_engine.get(), &TranscodeEngine::ConvertError, this,
            [this](int number, const QString& description) {
                // For example, description "Bad input" with number 3 shows "Bad input (3)" in
                // bold.
                SetProgressText(description + QStringLiteral(" (") + QString::number(number) +
                                    QLatin1Char(')'),
                                true);
                cmdConvert->setEnabled(true);
            });
    // activated fires only on a user's choice, not on setCurrentIndex. Code that sets the index
    // therefore calls the handler itself.
    connect(cboConvertTo, &QComboBox::activated, this, [this] { cboConvertTo_Click(); });
    connect(cboWMACodecs, &QComboBox::activated, this, [this] { cboWMACodecs_Click(); });
    connect(sldOGG, &QScrollBar::valueChanged, lblOggQuality,
            [this](int value) { lblOggQuality->setText(QString::number(value)); });
    connect(cmdSource, &QPushButton::clicked, this, [this] { cmdSource_Click(); });
    connect(cmdDest, &QPushButton::clicked, this, [this] { cmdDest_Click(); });
    connect(cmdConvert, &QPushButton::clicked, this, [this] { cmdConvert_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    // setValue(50) ran before this connection existed, so the label is filled once by hand.
    lblOggQuality->setText(QString::number(sldOGG->value()));

    // The WMA lists are filled before any format is chosen, so the WMA panel is complete whenever
    // it is shown.
    FillLists();
    cboConvertTo->setCurrentIndex(cboConvertTo->findText(QStringLiteral("MP3")));
    // The target is still empty here, so only the MP3 panel is made visible and no extension is
    // rewritten.
    cboConvertTo_Click();
}

g_frmConverter::~g_frmConverter() {
    // After a close this is a no-op, because m_shutDown is already set.
    ShutdownEngine();
}

void g_frmConverter::SetSource(const QString& path) {
    txtSource->setText(path);
}

void g_frmConverter::SetTarget(const QString& path) {
    txtDest->setText(path);
}

QString g_frmConverter::Source() const {
    return txtSource->text();
}

QString g_frmConverter::Target() const {
    return txtDest->text();
}

QString g_frmConverter::TargetFormat() const {
    return cboConvertTo->currentText();
}

void g_frmConverter::closeEvent(QCloseEvent* event) {
    ShutdownEngine();
    QDialog::closeEvent(event);
}

void g_frmConverter::reject() {
    // Escape closes the window as the close box does.
    ShutdownEngine();
    QDialog::reject();
}

void g_frmConverter::ShutdownEngine() {
    // closeEvent, reject and the destructor can each reach this; the flag lets the engine be
    // stopped and shut down only once.
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    if (m_balloon) {
        m_balloon->Detach();
    }
    m_engine->Stop();
    m_engine->Shutdown();
}

void g_frmConverter::FillLists() {
    // The codec list lets the window breathe between entries, as building it
    // may take a moment per codec.
    for (const QString& codec : m_engine->GetWmaCodecs()) {
        cboWMACodecs->addItem(codec);
        QCoreApplication::processEvents();
    }
    if (cboWMACodecs->count() > 0) {
        cboWMACodecs->setCurrentIndex(0);
        // The format list is filled for the first codec here, because activated does not fire for
        // a choice made in code.
        cboWMACodecs_Click();
    }
}

void g_frmConverter::cboConvertTo_Click() {
    const QString format = cboConvertTo->currentText();
    const std::array<std::pair<QWidget*, const char*>, 5> panels{
        {{fraWAV, "WAV"}, {fraMP3, "MP3"}, {fraWMA, "WMA"}, {fraOGG, "OGG"}, {fraAPE, "APE"}}};
    for (const auto& [panel, name] : panels) {
        // The panel whose name matches the format is shown and all the others are hidden; a format
        // with no panel hides them all.
        panel->setVisible(format == QLatin1String(name));
    }
    // Only the target's extension follows the format: the folder and name
    // the user typed or chose stay as they are.
    if (!txtDest->text().isEmpty()) {
        txtDest->setText(TargetWithFormat(txtDest->text(), format));
    }
}

QString g_frmConverter::TargetWithFormat(const QString& target, const QString& format) {
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    // For example, "/a/out" has no dot after the slash and becomes "/a/out.MP3". "/a/.cfg" has its
    // dot right after the slash and becomes "/a/.cfg.MP3". "/a.b/out" has its last dot before the
    // slash and becomes "/a.b/out.MP3".
    if (dot <= slash + 1) {
        // No extension (a dot that starts the name is none).
        return target + QLatin1Char('.') + format;
    }
    const QString extension = target.mid(dot + 1);
    // The case the name already had: "out.ogg" becomes "out.mp3".
    const bool lower = extension == extension.toLower() && extension != extension.toUpper();
    return target.left(dot + 1) + (lower ? format.toLower() : format);
}

void g_frmConverter::cboWMACodecs_Click() {
    cboWMAFormat->clear();
    const int codec = cboWMACodecs->currentIndex();
    // The index is -1 when the engine gave no codecs; the format list then stays empty.
    if (codec < 0) {
        return;
    }
    cboWMAFormat->addItems(m_engine->GetWmaFormats(static_cast<short>(codec)));
    if (cboWMAFormat->count() > 0) {
        cboWMAFormat->setCurrentIndex(0);
    }
}

void g_frmConverter::cmdSource_Click() {
    const platform::FileDialogResult chosen =
        platform::ShowOpenFilesDialog(this, true, QStringLiteral("Add audio file"), audioFilter());
    if (chosen.Cancelled || chosen.Count < 1) {
        return;
    }
    QString path = chosen.Names.value(0);
    if (path.isEmpty()) {
        // Several files were picked: the first one, in the dialog's folder.
        path = QDir(chosen.Folder).filePath(chosen.Names.value(1));
    }
    txtSource->setText(path);
    // The target starts as the whole source name plus the format, so "song.wav" gives
    // "song.wav.MP3".
    txtDest->setText(path + QLatin1Char('.') + cboConvertTo->currentText());
}

void g_frmConverter::cmdDest_Click() {
    const platform::FileDialogResult chosen = platform::ShowSaveFileDialog(
        this, QString(), true, QStringLiteral("Save to"), audioFilter());
    if (chosen.Cancelled || chosen.Count < 1) {
        return;
    }
    // The folder the user chose is kept: a bare name would land in whatever
    // folder the program happens to run in. The name is the one the dialog
    // asked about; an extension naming another format switches to it, and a
    // name without one gets the format's.
    const QString path = chosen.Folder + chosen.Names.value(1);
    // The extension is upper-cased because findText matches exactly and the list holds "WAV",
    // "MP3" and so on. "out.ogg" with MP3 chosen keeps the path and switches the format to OGG.
    // "out.xyz" is kept as typed, and the format stays. "out" becomes "out.MP3".
    const QString extension = QFileInfo(path).suffix().toUpper();
    const int format = extension.isEmpty() ? -1 : cboConvertTo->findText(extension);
    txtDest->setText(extension.isEmpty() ? TargetWithFormat(path, cboConvertTo->currentText())
                                         : path);
    if (format >= 0 && format != cboConvertTo->currentIndex()) {
        cboConvertTo->setCurrentIndex(format);
        // activated does not fire for a choice made in code, so the panel and extension are
        // updated here. The extension keeps its case, so "out.ogg" stays "out.ogg".
        cboConvertTo_Click();
    }
}

void g_frmConverter::cmdConvert_Click() {
    const QString source = txtSource->text();
    // The source must name an existing file, not a folder.
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        m_balloon->Show(txtSource, BalloonTip::Icon::Information, kBadPathTitle, kBadPathText);
        return;
    }
    const QString target = txtDest->text();
    // Only the file name part of the target is checked for legal characters; the folder part is
    // not checked here.
    if (target.isEmpty() || !tracks::IsLegalFileName(tracks::FileNamePart(target))) {
        m_balloon->Show(txtDest, BalloonTip::Icon::Information, kBadPathTitle, kBadPathText);
        return;
    }
    // The user is asked only when the target already exists; any answer but Yes leaves it
    // untouched and starts nothing.
    if (QFileInfo::exists(target) &&
        tracks::AskProgramMessage(this, target + QStringLiteral(" already exists, replace it?"),
                                  platform::MessageIcon::Question,
                                  platform::MessageButtons::YesNo) !=
            platform::MessageAnswer::Yes) {
        return;
    }
    ConvertFile();
}

void g_frmConverter::ConvertFile() {
    m_engine->InputFile = txtSource->text();
    // The engine's fields are all set before Convert is called, which is the last step.
    ApplyFormatSettings();
    m_engine->LevelLoudness = chkLevelLoudness->isChecked();
    m_engine->LoudnessTarget = settings::LoudnessConfig::read().targetLufs;
    lblLoudness->clear();
    // Convert stays disabled until one of the engine's done, stopped or error signals enables it
    // again.
    cmdConvert->setEnabled(false);
    PrgCurrent->setValue(0);
    SetProgressText(QStringLiteral("Converting..."), false);
    m_engine->OutputFile = txtDest->text();
    m_engine->Convert();
}

void g_frmConverter::ApplyFormatSettings() {
    const QString format = cboConvertTo->currentText();
    TranscodeEngine& engine = *m_engine;
    if (format == QLatin1String("WAV")) {
        engine.OutputFormat = TranscodeEngine::FormatWav;
        // The list texts are plain numbers, so "44100" gives 44100.
        engine.WavSampleRate = cboBitrateWAV->currentText().toInt();
        engine.WavBitsPerSample = static_cast<short>(cboSamplesWAV->currentText().toInt());
        // The channel count comes from the list position: Mono is 0 and gives 1, Stereo is 1 and
        // gives 2.
        engine.WavChannels = static_cast<short>(cboChannelsWAV->currentIndex() + 1);
    } else if (format == QLatin1String("MP3")) {
        engine.OutputFormat = TranscodeEngine::FormatMp3;
        engine.Mp3Bitrate = cboMP3Bit->currentText().toInt();
        engine.Mp3MaxVbrBitrate = cboMP3VBRBit->currentText().toInt();
        engine.Mp3Vbr = chkMP3VBR->isChecked();
        // The quality is the list position, so the first entry, chosen by default, is 0.
        engine.Mp3Quality = cboQualityMP3->currentIndex();
    } else if (format == QLatin1String("WMA")) {
        engine.OutputFormat = TranscodeEngine::FormatWma;
        // Both WMA settings are passed as list positions, in the order the engine gave them.
        engine.WmaCodecIndex = cboWMACodecs->currentIndex();
        engine.WmaFormatIndex = cboWMAFormat->currentIndex();
    } else if (format == QLatin1String("OGG")) {
        engine.OutputFormat = TranscodeEngine::FormatOgg;
        if (optOggBit->isChecked()) {
            engine.OggMode = TranscodeEngine::OggModeNominalBitrate;
            engine.OggNominalBitrate = cboOggBitNom->currentText().toInt();
        } else {
            // Back to the quality mode: the engine keeps a bitrate chosen for an
            // earlier conversion in this window.
            engine.OggMode = TranscodeEngine::OggModeQuality;
            // The slider's 0 to 100 value goes to the engine unchanged.
            engine.OggQuality = sldOGG->value();
        }
    } else if (format == QLatin1String("APE")) {
        engine.OutputFormat = TranscodeEngine::FormatApe;
        engine.ApeLevel = cboAPELevel->currentIndex();
    }
}

void g_frmConverter::cmdStop_Click() {
    // Convert is enabled again by the engine's signal, not by this handler.
    m_engine->Stop();
}

void g_frmConverter::SetProgressText(const QString& text, bool bold) {
    // The label keeps its font; only the bold setting is switched.
    QFont font = lblProgress->font();
    font.setBold(bold);
    lblProgress->setFont(font);
    lblProgress->setText(text);
}

void g_frmConverter::PaintColours() {
    // This window has no separator line, and the progress bar is painted as well.
    tracks::PaintProgramColours({picTitle, {lblTitle, lblDescription}, nullptr, {PrgCurrent}});
}

} // namespace vantrel::tools
