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
#include "settings/ProgramOptions.h"
#include "tracks/ProgramColours.h"
#include "tracks/TracksModel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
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
      chkVerify(new QCheckBox(QStringLiteral("Verify written data"), this)) {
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
    LimitToDiscLabel(txtVolumeID);
    cboDrv->setObjectName(QStringLiteral("cboDrv"));
    cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    chkOpenDestFolder->setObjectName(QStringLiteral("chkOpenDestFolder"));
    chkPlaySound->setObjectName(QStringLiteral("chkPlaySound"));
    chkTurnOffComputer->setObjectName(QStringLiteral("chkTurnOffComputer"));
    chkVerify->setObjectName(QStringLiteral("chkVerify"));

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

    // Load: icon and colours, lists, volume ID, end-of-job choices.
    setWindowIcon(platform::themeIcon(QStringLiteral("media-optical-burn")));
    setWindowTitle(platform::kProductTitle);
    lblTitle->setText(platform::kProductTitle);
    PaintColours();

    m_job =
        std::make_unique<BurnJob>(m_tracks, *m_transcoder, *m_writer, *m_messages,
                                  BurnChoices{[this] { return m_lists->SelectedDriveEntry(); },
                                              [this] { return m_lists->SelectedSpeed(); },
                                              [this] { return DiscVolumeId(txtVolumeID->text()); },
                                              [this] {
                                                  return chkVerify->isChecked();
                                              }});
    m_job->SetParallelJobs(ParallelJobCount(settings::ProgramOptions.ParallelJobs));

    fraLoudness = new LoudnessPanel(*m_job, this);
    body->insertWidget(body->indexOf(chkVerify) + 1, fraLoudness);

    m_lists = new DriveSpeedLists(cboDrv, cboSpeed, *m_writer, this);
    connect(m_lists, &DriveSpeedLists::driveChanged, this, [this] { ShowStatus(kReady, false); });
    m_lists->FillDrives();
    m_lists->TakeOverPositions(m_host.drivePosition, m_host.speedPosition);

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
    chkVerify->setChecked(settings::ProgramOptions.Verify);
    // Unlike the end-of-job boxes, which the options dialog keeps, this
    // choice is kept from here: the next burn starts with it.
    connect(chkVerify, &QCheckBox::toggled, this,
            [](bool checked) { settings::storeVerifyChoice(checked); });

    connect(m_job.get(), &BurnJob::statusChanged, this, &frmBurner::ShowStatus);
    connect(m_job.get(), &BurnJob::currentProgressChanged, PrgCurrent, &QProgressBar::setValue);
    connect(m_job.get(), &BurnJob::totalProgressChanged, this, [this](int value, int maximum) {
        PrgTotal->setMaximum(std::max(maximum, 1));
        PrgTotal->setValue(std::clamp(value, 0, PrgTotal->maximum()));
    });
    connect(m_job.get(), &BurnJob::stateChanged, this, &frmBurner::OnStateChanged);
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

void frmBurner::ShowStatus(const QString& text, bool bold) {
    QFont font = lblCurrent->font();
    font.setBold(bold);
    lblCurrent->setFont(font);
    lblCurrent->setText(text);
}

void frmBurner::cmdBurn_Click() {
    if (cmdBurn->text() == kDone) {
        close();
        return;
    }
    fraLoudness->ApplyToJob();
    m_job->Start();
}

void frmBurner::cmdCancel_Click() {
    if (cmdBurn->isEnabled()) {
        close();
        return;
    }
    m_job->Cancel();
}

void frmBurner::OnStateChanged(BurnState state) {
    cmdBurn->setEnabled(!m_job->Running());
    fraLoudness->SetBusy(m_job->Running());
    if (state == BurnState::Decoding) {
        cmdBurn->setText(QStringLiteral("Burn"));
    }
}

void frmBurner::OnFinished() {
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
        m_writer->Eject(m_lists->SelectedDriveLetter());
    }
    if (settings::ProgramOptions.NoticeApp) {
        RunNoticeCommand(settings::ProgramOptions.NoticeAppCommand);
    }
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
    if (!cmdBurn->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmBurner::reject() {
    // Escape and the close box: not while a job runs.
    if (cmdBurn->isEnabled()) {
        QDialog::reject();
    }
}

} // namespace vantrel::burn
