#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace vantrel::burn {

// The countdown to turning the machine off after a written disc. It stays on
// top without taking the focus; Cancel leaves the machine running, "Shutdown
// Now" or the end of the countdown turns it off and closes the program. When
// the system refuses, the program says why and keeps running.
class frmTurnOff : public QDialog {
    Q_OBJECT
public:
    // `closeProgram` closes the main window (and with it the program).
    explicit frmTurnOff(std::function<void()> closeProgram, QWidget* owner = nullptr);

    // Starts the countdown at `seconds` and runs the first tick at once.
    void StartShutDown(qint32 seconds);
    // One tick of Timer1.
    void Timer1_Timer();
    // Turns the machine off and closes the program; a refusal is shown in a
    // box and the program stays open.
    void ShutDown();
    // The box's text for a refused power-off.
    static QString PowerOffRefusedText(const QString& reason);

    qint32 lNumOfSecToShutDown = 0;
    QTimer* Timer1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowSeconds();

    std::function<void()> m_closeProgram;
    QLabel* lblStatus;
    QLabel* lblSecToShutDown;
    QLabel* lblSeconds;
    QLabel* lblApplInfo;
    QPushButton* cmdCancel;
    QPushButton* cmdTurnOffNow;
};

} // namespace vantrel::burn
