/*
 * The modal burn window. It builds its widgets, owns its own transcode and disc-writer engines and
 * drives a BurnJob, which reads the window's current choices through the BurnChoices callbacks
 * whenever it asks for them. Before a job, CheckDisc plans the disc from the track list, the
 * chosen player profile and the volume ID and lists the findings; a profile change, or a pause
 * after the volume ID changes, repeats the check. During a job, its signals update the status
 * line, the bars and the size labels, and OnStateChanged locks the choices and the closing of the
 * window. When the job finishes, OnFinished runs the end-of-job events and turns Burn into Done,
 * which closes the window.
 */
#include "burn/frmBurner.h"

#include "burn/BurnMessages.h"
#include "burn/DiscVolumeId.h"
#include "burn/DriveSpeedLists.h"
#include "burn/EndSound.h"
#include "burn/LoudnessPanel.h"
#include "burn/NoticeCommand.h"
#include "burn/frmTurnOff.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "settings/FitFloorConfig.h"
#include "settings/ProgramOptions.h"
#include "tracks/DiscSize.h"
#include "tracks/TracksModel.h"
#include "ui/ProgramColours.h"

#include <QBrush>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel::burn {

namespace {
const QString kReady = QStringLiteral("Ready.");
const QString kDone = QStringLiteral("Done");
} // namespace

frmBurner::frmBurner(tracks::TracksModel& tracks, BurnerHost host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_tracks(tracks), m_host(std::move(host)), m_transcoder(engines::createTranscodeEngine()),
      m_writer(engines::createDiscWriterEngine()), m_messages(std::make_unique<BurnMessages>(this)),
      picTitle(new QFrame(this)), lblTitle(new QLabel(picTitle)),
      lblCurrent(new QLabel(kReady, this)), PrgCurrent(new QProgressBar(this)),
      PrgTotal(new QProgressBar(this)), cmdBurn(new QPushButton(QStringLiteral("Burn"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)), txtVolumeID(new QLineEdit(this)),
      cboDrv(new QComboBox(this)), cboSpeed(new QComboBox(this)),
      chkOpenDestFolder(new QCheckBox(QStringLiteral("Eject CD"), this)),
      chkPlaySound(new QCheckBox(QStringLiteral("Play sound"), this)),
      chkTurnOffComputer(new QCheckBox(QStringLiteral("Turn off computer"), this)),
      chkVerify(new QCheckBox(QStringLiteral("Verify written data"), this)),
      cboProfile(new QComboBox(this)), lstFindings(new QTreeWidget(this)),
      lblDiscSize(new QLabel(this)), lblCache(new QLabel(this)),
      chkFit(new QCheckBox(QStringLiteral("Fit to disc, at least"), this)),
      cboFitFloor(new QComboBox(this)),
      chkSplit(new QCheckBox(QStringLiteral("Split over several discs"), this)),
      spnCopies(new QSpinBox(this)), m_checkLater(new QTimer(this)) {
    setObjectName(QStringLiteral("frmBurner"));
    setModal(true);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    PrgCurrent->setObjectName(QStringLiteral("PrgCurrent"));
    PrgTotal->setObjectName(QStringLiteral("PrgTotal"));
    cmdBurn->setObjectName(QStringLiteral("cmdBurn"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    txtVolumeID->setObjectName(QStringLiteral("txtVolumeID"));
    // Typing and pasting are cut to the disc label here; text set by the program is cut later,
    // because every use goes through DiscVolumeId.
    LimitToDiscLabel(txtVolumeID);
    cboDrv->setObjectName(QStringLiteral("cboDrv"));
    cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    chkOpenDestFolder->setObjectName(QStringLiteral("chkOpenDestFolder"));
    chkPlaySound->setObjectName(QStringLiteral("chkPlaySound"));
    chkTurnOffComputer->setObjectName(QStringLiteral("chkTurnOffComputer"));
    chkVerify->setObjectName(QStringLiteral("chkVerify"));
    cboProfile->setObjectName(QStringLiteral("cboProfile"));
    lstFindings->setObjectName(QStringLiteral("lstFindings"));
    lblDiscSize->setObjectName(QStringLiteral("lblDiscSize"));
    lblCache->setObjectName(QStringLiteral("lblCache"));
    chkFit->setObjectName(QStringLiteral("chkFit"));
    cboFitFloor->setObjectName(QStringLiteral("cboFitFloor"));
    chkSplit->setObjectName(QStringLiteral("chkSplit"));
    spnCopies->setObjectName(QStringLiteral("spnCopies"));

    // Layout: title bar, volume ID, drive and speed, events, status, bars, buttons.
    auto* titleLayout = new QHBoxLayout(picTitle);
    titleLayout->addWidget(lblTitle);
    tracks::SetUpTitleBar(picTitle, lblTitle);
    QFrame* separator = tracks::MakeTitleSeparator(this);

    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("Volume ID:"), this), 0, 0);
    choices->addWidget(txtVolumeID, 0, 1, 1, 3);
    choices->addWidget(new QLabel(QStringLiteral("Drive:"), this), 1, 0);
    choices->addWidget(cboDrv, 1, 1);
    choices->addWidget(new QLabel(QStringLiteral("Speeds:"), this), 1, 2);
    choices->addWidget(cboSpeed, 1, 3);
    choices->addWidget(new QLabel(QStringLiteral("Players:"), this), 2, 0);
    choices->addWidget(cboProfile, 2, 1, 1, 3);
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(chkFit);
    layoutRow->addWidget(cboFitFloor);
    layoutRow->addSpacing(12);
    layoutRow->addWidget(chkSplit);
    layoutRow->addStretch();
    auto* copiesLabel = new QLabel(QStringLiteral("Copies:"), this);
    copiesLabel->setBuddy(spnCopies);
    layoutRow->addWidget(copiesLabel);
    layoutRow->addWidget(spnCopies);
    choices->addWidget(new QLabel(QStringLiteral("Discs:"), this), 3, 0);
    choices->addLayout(layoutRow, 3, 1, 1, 3);
    choices->setColumnStretch(1, 1);
    cboDrv->setMinimumWidth(220);
    cboSpeed->setMinimumWidth(140);

    auto* events = new QGroupBox(QStringLiteral("Events when done"), this);
    events->setObjectName(QStringLiteral("fraEvents"));
    auto* eventsLayout = new QHBoxLayout(events);
    eventsLayout->addWidget(chkOpenDestFolder);
    eventsLayout->addWidget(chkPlaySound);
    eventsLayout->addWidget(chkTurnOffComputer);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBurn);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picTitle);
    layout->addWidget(separator);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addLayout(choices);
    body->addWidget(events);
    body->addWidget(chkVerify);
    body->addWidget(lstFindings);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(lblDiscSize);
    sizes->addStretch();
    sizes->addWidget(lblCache);
    body->addLayout(sizes);
    body->addWidget(lblCurrent);
    body->addWidget(PrgCurrent);
    body->addWidget(PrgTotal);
    body->addLayout(buttons);
    layout->addLayout(body);
    PrgCurrent->setRange(0, 100);
    PrgCurrent->setValue(0);
    PrgCurrent->setTextVisible(false);
    PrgTotal->setRange(0, 100);
    PrgTotal->setValue(0);
    PrgTotal->setTextVisible(false);
    cmdBurn->setDefault(true);
    lstFindings->setColumnCount(3);
    lstFindings->setHeaderLabels(
        {QStringLiteral("Track"), QStringLiteral("Finding"), QStringLiteral("What happens")});
    lstFindings->setRootIsDecorated(false);
    lstFindings->setMinimumHeight(110);
    lstFindings->header()->setStretchLastSection(true);
    // Each floor entry carries its kbit/s as item data, which ChosenLayout reads back and which is
    // compared with the stored floor.
    for (const int kbps : tracks::mp3Bitrates()) {
        cboFitFloor->addItem(QStringLiteral("%1 kbit/s").arg(kbps), kbps);
    }
    cboFitFloor->setToolTip(
        QStringLiteral("The lowest bit rate fit to disc may choose for the tracks it decodes"));
    chkFit->setToolTip(QStringLiteral("When the list does not fit, decode it at the highest bit "
                                      "rate with which it does (the list keeps its own formats)"));
    chkSplit->setToolTip(QStringLiteral("When the list does not fit, write it over several "
                                        "discs in list order, asking for each blank disc"));
    spnCopies->setRange(1, kMaxCopies);
    spnCopies->setValue(1);
    spnCopies->setToolTip(QStringLiteral("Write each disc this many times; the tracks are "
                                         "decoded once"));
    // Each profile entry carries its id as an int; ChosenProfile casts it back to the enum.
    for (const settings::DiscProfileId id : settings::allDiscProfiles()) {
        cboProfile->addItem(settings::profileDisplayName(id), static_cast<int>(id));
    }

    // Load: icon and colours, lists, volume ID, end-of-job choices.
    setWindowIcon(platform::themeIcon(QStringLiteral("media-optical-burn")));
    setWindowTitle(platform::kProductTitle);
    lblTitle->setText(platform::kProductTitle);
    PaintColours();

    // The callbacks read the widgets at call time, so the job gets the choices as they are when it
    // asks. Two of them use m_lists, which is only created below, so the job must not call them
    // before that.
    m_job = std::make_unique<BurnJob>(
        m_tracks, *m_transcoder, *m_writer, *m_messages,
        BurnChoices{[this] { return m_lists->SelectedDriveEntry(); },
                    [this] { return m_lists->SelectedSpeed(); },
                    [this] { return DiscVolumeId(txtVolumeID->text()); },
                    [this] { return chkVerify->isChecked(); }, [this] { return ChosenProfile(); },
                    [this] {
                        return ChosenLayout();
                    }});
    m_job->SetParallelJobs(ParallelJobCount(settings::ProgramOptions.ParallelJobs));

    // The panel needs the job, so it is built after it, then placed right after the verify box.
    fraLoudness = new LoudnessPanel(*m_job, this);
    body->insertWidget(body->indexOf(chkVerify) + 1, fraLoudness);

    m_lists = new DriveSpeedLists(cboDrv, cboSpeed, *m_writer, this);
    // Connected before FillDrives, so the first fill already resets the status line.
    connect(m_lists, &DriveSpeedLists::driveChanged, this, [this] { ShowStatus(kReady, false); });
    m_lists->FillDrives();
    // Comes after FillDrives, because the host's positions refer to the filled lists.
    m_lists->TakeOverPositions(m_host.drivePosition, m_host.speedPosition);

    // An empty host callback leaves the box empty, and DiscVolumeId later turns that into the
    // default. The textChanged connections are made below, so setting the text here neither
    // reports back to the host nor starts the check timer.
    txtVolumeID->setText(m_host.volumeId ? m_host.volumeId() : QString());
    txtVolumeID->selectAll();
    // The box has the focus when the window opens, so typing replaces the
    // selected text.
    txtVolumeID->setFocus();
    connect(txtVolumeID, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_host.setVolumeId) {
            m_host.setVolumeId(text);
        }
    });

    chkOpenDestFolder->setChecked(settings::ProgramOptions.EjectCD);
    chkTurnOffComputer->setChecked(settings::ProgramOptions.TurnOffComputer);
    chkPlaySound->setChecked(settings::ProgramOptions.PlaySound);
    // The boxes are set before the verify toggle is connected, so loading the options stores
    // nothing.
    chkVerify->setChecked(settings::ProgramOptions.Verify);
    // Unlike the end-of-job boxes, which the options dialog keeps, this
    // choice is kept from here: the next burn starts with it.
    connect(chkVerify, &QCheckBox::toggled, this,
            [](bool checked) { settings::storeVerifyChoice(checked); });

    // A stored floor that is not in the list falls back to the first entry; this happens before
    // the change handler exists, so nothing is written back.
    cboFitFloor->setCurrentIndex(
        std::max(0, cboFitFloor->findData(settings::FitFloorConfig::read().floorKbps)));
    connect(cboFitFloor, &QComboBox::currentIndexChanged, this, [this] {
        settings::FitFloorConfig floor;
        floor.floorKbps = cboFitFloor->currentData().toInt();
        floor.write();
    });

    settings::DiscProfileConfig profiles;
    profiles.readFromStore();
    cboProfile->setCurrentIndex(
        std::max(0, cboProfile->findData(static_cast<int>(profiles.chosen))));
    // Like the verify box, the choice is kept from here for the next burn.
    connect(cboProfile, &QComboBox::currentIndexChanged, this, [this] {
        // The new profile is stored first, then the disc is checked again, since the findings
        // depend on the profile.
        settings::DiscProfileConfig::storeChoice(ChosenProfile().id);
        CheckDisc();
    });
    m_checkLater->setSingleShot(true);
    // Each change of the ID restarts the single-shot timer, so the check runs once, 400 ms after
    // the last keystroke, not on every key.
    m_checkLater->setInterval(400);
    connect(m_checkLater, &QTimer::timeout, this, &frmBurner::CheckDisc);
    connect(txtVolumeID, &QLineEdit::textChanged, m_checkLater, qOverload<>(&QTimer::start));
    // While a job runs, CheckDisc does nothing, and the findings come from the job's own check
    // through this signal.
    connect(m_job.get(), &BurnJob::discChecked, this, &frmBurner::ShowFindings);
    connect(m_job.get(), &BurnJob::discSized, this, [this](const tracks::DiscSize& size) {
        lblDiscSize->setText(tracks::discSizeText(size));
        lblCache->clear();
    });
    // Appends to the text that discSized set, so it relies on discSized coming first; the same
    // holds for discsSplit below.
    connect(m_job.get(), &BurnJob::bitrateFitted, this, [this](int kbps) {
        lblDiscSize->setText(lblDiscSize->text() +
                             QStringLiteral(", fitted at %1 kbit/s").arg(kbps));
    });
    connect(m_job.get(), &BurnJob::discsSplit, this, [this](int count) {
        lblDiscSize->setText(lblDiscSize->text() + QStringLiteral(", on %1 discs").arg(count));
    });
    // The label stays empty when no track comes from the cache.
    connect(m_job.get(), &BurnJob::cacheCounted, this, [this](int fromCache, int toDecode) {
        lblCache->setText(
            fromCache > 0
                ? QStringLiteral("%1 of %2 tracks from the cache").arg(fromCache).arg(toDecode)
                : QString());
    });
    // The first check runs after every connection is made, so the window opens with findings and a
    // size.
    CheckDisc();

    connect(m_job.get(), &BurnJob::statusChanged, this, &frmBurner::ShowStatus);
    connect(m_job.get(), &BurnJob::currentProgressChanged, PrgCurrent, &QProgressBar::setValue);
    connect(m_job.get(), &BurnJob::totalProgressChanged, this, [this](int value, int maximum) {
        // A maximum of at least 1 keeps the bar from a 0..0 range, and the value is clamped into
        // it: (5, 0) becomes maximum 1, value 1.
        PrgTotal->setMaximum(std::max(maximum, 1));
        PrgTotal->setValue(std::clamp(value, 0, PrgTotal->maximum()));
    });
    connect(m_job.get(), &BurnJob::stateChanged, this, &frmBurner::OnStateChanged);
    // A bold Burn button is the mark that the writer failed.
    connect(m_job.get(), &BurnJob::writerFailed, this, [this] {
        QFont font = cmdBurn->font();
        font.setBold(true);
        cmdBurn->setFont(font);
    });
    connect(m_job.get(), &BurnJob::finished, this, &frmBurner::OnFinished);
    connect(cmdBurn, &QPushButton::clicked, this, &frmBurner::cmdBurn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBurner::cmdCancel_Click);
    adjustSize();
}

frmBurner::~frmBurner() {
    // The job and the lists go first: they use both engines.
    m_job.reset();
    delete m_lists;
    m_lists = nullptr;
    m_writer->Cancel();
    m_transcoder->Shutdown();
}

void frmBurner::PaintColours() {
    tracks::PaintProgramColours({picTitle,
                                 {lblTitle},
                                 findChild<QFrame*>(QStringLiteral("linSeparator")),
                                 {PrgCurrent, PrgTotal}});
}

DiscLayoutChoice frmBurner::ChosenLayout() const {
    DiscLayoutChoice layout;
    layout.fitToDisc = chkFit->isChecked();
    layout.floorKbps = cboFitFloor->currentData().toInt();
    layout.split = chkSplit->isChecked();
    layout.copies = spnCopies->value();
    return layout;
}

// The stored profiles are read on each call, so a profile edited in the settings is used at the
// next check or burn.
settings::DiscProfile frmBurner::ChosenProfile() const {
    settings::DiscProfileConfig profiles;
    profiles.readFromStore();
    return profiles.profile(
        static_cast<settings::DiscProfileId>(cboProfile->currentData().toInt()));
}

void frmBurner::CheckDisc() {
    if (m_job->Running()) {
        return;
    }
    const tracks::DiscPlan plan = tracks::planDisc(tracks::planTracks(m_tracks), ChosenProfile(),
                                                   DiscVolumeId(txtVolumeID->text()));
    ShowFindings(plan);
    // An empty track list shows no size at all rather than a zero estimate.
    lblDiscSize->setText(m_tracks.Rows() == 0
                             ? QString()
                             : tracks::discSizeText(tracks::estimateListSize(m_tracks, plan)));
}

void frmBurner::ShowFindings(const tracks::DiscPlan& plan) {
    lstFindings->clear();
    for (const tracks::DiscFinding& finding : plan.findings) {
        const bool error = finding.level == tracks::DiscFinding::Level::Error;
        QString track = QStringLiteral("Disc");
        // Finding tracks are 1-based: track 3 is named from names[2]. Track 0, or a number past
        // the names, is shown as "Disc".
        if (finding.track > 0 && finding.track - 1 < plan.names.size()) {
            track = QStringLiteral("%1. %2")
                        .arg(finding.track)
                        .arg(plan.names[finding.track - 1].wanted);
        }
        auto* item = new QTreeWidgetItem(lstFindings, {track, finding.problem, finding.outcome});
        item->setIcon(0, platform::themeIcon(error ? QStringLiteral("dialog-error")
                                                   : QStringLiteral("dialog-warning")));
        item->setToolTip(1, tracks::findingText(finding, plan));
        if (error) {
            for (int column = 0; column < 3; ++column) {
                item->setForeground(column, QBrush(Qt::darkRed));
            }
        }
    }
    // A single explanatory row when the plan has no findings, so the list is never blank.
    if (plan.findings.isEmpty()) {
        new QTreeWidgetItem(
            lstFindings,
            {QString(), QStringLiteral("The disc suits the chosen players."), QString()});
    }
    lstFindings->resizeColumnToContents(0);
    // The first column fits its contents but is never wider than 220 pixels, leaving room for the
    // finding.
    lstFindings->setColumnWidth(0, std::min(lstFindings->columnWidth(0), 220));
    lstFindings->resizeColumnToContents(1);
}

void frmBurner::ShowStatus(const QString& text, bool bold) {
    QFont font = lblCurrent->font();
    font.setBold(bold);
    lblCurrent->setFont(font);
    lblCurrent->setText(text);
}

void frmBurner::cmdBurn_Click() {
    // The button's text doubles as state: after OnFinished it reads "Done", and a click closes the
    // window instead of burning again.
    if (cmdBurn->text() == kDone) {
        close();
        return;
    }
    // The loudness choice is handed over before Start, so the job runs with what is shown now.
    fraLoudness->ApplyToJob();
    m_job->Start();
}

void frmBurner::cmdCancel_Click() {
    // An enabled Burn button means no job is running, so Cancel closes the window; otherwise it
    // cancels the job.
    if (cmdBurn->isEnabled()) {
        close();
        return;
    }
    m_job->Cancel();
}

void frmBurner::OnStateChanged(BurnState state) {
    // The state of Burn is what closeEvent and reject test, so disabling it while a job runs also
    // keeps the window open.
    cmdBurn->setEnabled(!m_job->Running());
    fraLoudness->SetBusy(m_job->Running());
    // What a running job was started with stays as it was.
    for (QWidget* choice :
         std::initializer_list<QWidget*>{chkFit, cboFitFloor, chkSplit, spnCopies}) {
        choice->setEnabled(!m_job->Running());
    }
    if (state == BurnState::Decoding) {
        cmdBurn->setText(QStringLiteral("Burn"));
    }
}

void frmBurner::OnFinished() {
    // Burn is enabled before the end events, so from here on the window can be closed the usual
    // ways.
    cmdBurn->setEnabled(true);
    DoEndEvents();
    cmdBurn->setText(kDone);
    cmdCancel->setEnabled(false);
}

void frmBurner::DoEndEvents() {
    if (chkPlaySound->isChecked()) {
        PlayEndSound(settings::ProgramOptions.SoundFile);
    }
    if (chkOpenDestFolder->isChecked()) {
        // Ejects the drive whose letter leads the selected drive entry.
        m_writer->Eject(m_lists->SelectedDriveLetter());
    }
    if (settings::ProgramOptions.NoticeApp) {
        RunNoticeCommand(settings::ProgramOptions.NoticeAppCommand);
    }
    // The turn-off countdown is offered only when the job raised no error; exec blocks until it
    // ends.
    if (!m_job->ErrorFlag() && chkTurnOffComputer->isChecked()) {
        frmTurnOff countdown(
            [this] {
                // The program ends: this window goes too, then the main one.
                done(QDialog::Accepted);
                if (m_host.closeProgram) {
                    m_host.closeProgram();
                }
            },
            this);
        countdown.StartShutDown(30);
        countdown.exec();
    }
}

void frmBurner::closeEvent(QCloseEvent* event) {
    // A disabled Burn button means a job is running, so the close is refused.
    if (!cmdBurn->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmBurner::reject() {
    // Escape and the close box: not while a job runs.
    if (cmdBurn->isEnabled()) {
        // Escape and the close box only reach the normal reject when no job is running; otherwise
        // they do nothing.
        QDialog::reject();
    }
}

} // namespace vantrel::burn
