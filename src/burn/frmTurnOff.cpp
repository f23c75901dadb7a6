/*
 * Counts down and then asks the system to power off. StartShutDown sets the count and starts
 * Timer1 at one-second ticks, running the first tick at once. Each tick shows the count and then
 * lowers it; the tick that finds zero stops the timer and calls ShutDown. Cancel stops the timer
 * and closes, and "Shutdown now" sets the count to zero and shuts down at once. ShutDown calls
 * ShutdownSystem; on refusal it closes and shows the reason, and on success it sets the program's
 * closing flag and runs the callback it was given.
 */
#include "burn/frmTurnOff.h"

#include "burn/mdlShutDown.h"
#include "platform/Identity.h"
#include "ui/ProgramMessage.h"
#include "tracks/ProgramState.h"
#include "tracks/Translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel::burn {

frmTurnOff::frmTurnOff(std::function<void()> closeProgram, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                         Qt::CustomizeWindowHint),
      Timer1(new QTimer(this)), m_closeProgram(std::move(closeProgram)),
      lblStatus(new QLabel(this)), lblSecToShutDown(new QLabel(QStringLiteral("100"), this)),
      lblSeconds(new QLabel(this)), lblApplInfo(new QLabel(this)), cmdCancel(new QPushButton(this)),
      cmdTurnOffNow(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmTurnOff"));
    setModal(true);
    // Together with the stay-on-top flag, the window shows above others without taking the
    // keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblSecToShutDown->setObjectName(QStringLiteral("lblSecToShutDown"));
    lblSeconds->setObjectName(QStringLiteral("lblSeconds"));
    lblApplInfo->setObjectName(QStringLiteral("lblApplInfo"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdTurnOffNow->setObjectName(QStringLiteral("cmdTurnOffNow"));

    setWindowTitle(tracks::TransLine(tracks::Line::TurnOffComputerTitle));
    lblStatus->setText(tracks::TransLine(tracks::Line::ShutdownIn));
    lblSeconds->setText(tracks::TransLine(tracks::Line::Seconds));
    cmdCancel->setText(tracks::TransLine(tracks::Line::Cancel));
    cmdTurnOffNow->setText(tracks::TransLine(tracks::Line::ShutdownNow));
    lblApplInfo->setText(platform::kProductTitle);
    QFont small = lblApplInfo->font();
    // The product line is drawn at 85% of the normal size, and the seconds below at 150% and bold.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblApplInfo->setFont(small);
    QFont bold = lblSecToShutDown->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    lblSecToShutDown->setFont(bold);
    lblSecToShutDown->setAlignment(Qt::AlignCenter);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblSeconds->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblApplInfo);
    buttons->addStretch();
    buttons->addWidget(cmdTurnOffNow);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(lblSecToShutDown);
    layout->addWidget(lblSeconds);
    layout->addLayout(buttons);

    connect(Timer1, &QTimer::timeout, this, &frmTurnOff::Timer1_Timer);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        close();
    });
    connect(cmdTurnOffNow, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        // The timer is stopped first, so a pending tick cannot call ShutDown a second time; the
        // label reads 0 while the request is made.
        lNumOfSecToShutDown = 0;
        ShowSeconds();
        ShutDown();
    });
}

QString frmTurnOff::PowerOffRefusedText(const QString& reason) {
    return QStringLiteral("The computer could not be turned off.\n\n") + reason;
}

void frmTurnOff::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Above every other window, without taking the keyboard from the user.
    if (!testAttribute(Qt::WA_ShowWithoutActivating)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // Raised on every resize, so a layout change cannot leave the countdown behind another window.
    raise();
}

void frmTurnOff::ShowSeconds() {
    lblSecToShutDown->setText(QString::number(lNumOfSecToShutDown));
}

void frmTurnOff::StartShutDown(qint32 seconds) {
    lNumOfSecToShutDown = seconds;
    ShowSeconds();
    Timer1->start();
    // StartShutDown(3) shows 3 at once and then 2, 1 and 0 one second apart; the tick that shows
    // 0, about three seconds in, stops the timer and calls ShutDown.
    Timer1_Timer();
}

void frmTurnOff::Timer1_Timer() {
    ShowSeconds();
    if (lNumOfSecToShutDown > 0) {
        --lNumOfSecToShutDown;
    } else {
        Timer1->stop();
        ShutDown();
    }
}

void frmTurnOff::ShutDown() {
    try {
        // Only ShutDownError is caught here; any other exception leaves ShutDown to its caller.
        ShutdownSystem(EWX_SHUTDOWN);
    } catch (const ShutDownError& refused) {
        // A machine that stays on must not lose the program with it: the user
        // learns why and finds everything as it was.
        close();
        // The box is parented to this dialog's owner, since the dialog itself has just been
        // closed.
        tracks::AskProgramMessage(parentWidget(), PowerOffRefusedText(refused.Description()),
                                  platform::MessageIcon::Warning, platform::MessageButtons::Ok);
        return;
    }
    close();
    // The flag is set before the callback runs, so whatever the callback sets off already sees
    // that the program is ending.
    tracks::programFlags().Closing = true;
    // An empty callback is skipped; the machine is still asked to power off.
    if (m_closeProgram) {
        m_closeProgram();
    }
}

} // namespace vantrel::burn
