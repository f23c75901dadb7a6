/*
 * Turns termination signals into a Qt signal through a self-pipe. The handler writes the signal
 * number as one byte into the pipe; a QSocketNotifier on the read end wakes the event loop, which
 * drains the pipe and emits requested() once per byte. instance() makes and installs the single
 * object on first use, and EndProgramOnTerminationSignals() connects requested() to closing
 * windows and quitting.
 */
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read by the event loop. A plain int is all a
// handler may touch safely.
volatile sig_atomic_t g_writeEnd = -1;

extern "C" void onTerminationSignal(int signalNumber) {
    // The write may change errno under the code the signal interrupted, so errno is put back
    // before the handler returns.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request the loop has not read yet; this
    // one is then not needed.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

QPointer<TerminationSignals>& theInstance() {
    static QPointer<TerminationSignals> instance;
    return instance;
}

} // namespace

TerminationSignals* TerminationSignals::instance() {
    QPointer<TerminationSignals>& instance = theInstance();
    // The QPointer clears itself when the object goes with its application, so a later application
    // gets a fresh instance.
    if (!instance && QCoreApplication::instance()) {
        auto* made = new TerminationSignals(QCoreApplication::instance());
        if (made->install()) {
            instance = made;
        } else {
            delete made;
        }
    }
    return instance.data();
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

bool TerminationSignals::install() {
    std::array<int, 2> ends{-1, -1};
    // With non-blocking ends the handler's write never stalls on a full pipe, and readPending's
    // loop stops once the pipe is empty; close-on-exec keeps both ends out of child processes.
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    // Set before any handler is installed, so the first signal already finds an open pipe.
    g_writeEnd = m_writeEnd;
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupted resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
    return true;
}

TerminationSignals::~TerminationSignals() {
    if (m_writeEnd >= 0) {
        // The default handlers go back before the write end is closed, so no handler writes to a
        // closed or reused descriptor.
        for (const int signalNumber : kSignals) {
            ::signal(signalNumber, SIG_DFL);
        }
        g_writeEnd = -1;
        ::close(m_writeEnd);
    }
    if (m_readEnd >= 0) {
        delete m_notifier;
        ::close(m_readEnd);
    }
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    // Two signals that arrive before the loop wakes leave two bytes, which give two requested()
    // emissions.
    while (::read(m_readEnd, &byte, 1) == 1) {
        emit requested(byte);
    }
}

bool EndProgramOnTerminationSignals() {
    TerminationSignals* requests = TerminationSignals::instance();
    if (!requests) {
        return false;
    }
    // Once per instance, however often this is called.
    if (!requests->property("endsProgram").toBool()) {
        requests->setProperty("endsProgram", true);
        QObject::connect(requests, &TerminationSignals::requested, QCoreApplication::instance(),
                         [] {
                             if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
                                 QApplication::closeAllWindows();
                             }
                             QCoreApplication::quit();
                         });
    }
    return true;
}

} // namespace vantrel::platform
