#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace vantrel::platform {

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C, a
// service manager stopping the program) reach the event loop as the signal
// requested(), on the thread that owns the application object. A signal
// handler may do almost nothing, so it only writes the signal's number into
// a pipe; the event loop reads it there and emits.
//
// Made once by EndProgramOnTerminationSignals() as a child of the
// application object; it puts the default handlers back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // The one instance, made on first use; nullptr without a
    // QCoreApplication or when the pipe cannot be made.
    static TerminationSignals* instance();
    ~TerminationSignals() override;

signals:
    void requested(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent);
    bool install();
    void readPending();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

// Makes a termination signal end the program the orderly way: every window
// is closed, as if its user closed it (so each one saves what it holds and
// the main window runs its shutdown), and the event loop quits. Returns false
// when the signals could not be taken over; they then end the program as
// before, at once.
bool EndProgramOnTerminationSignals();

} // namespace vantrel::platform
