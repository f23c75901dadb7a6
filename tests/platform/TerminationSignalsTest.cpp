// Termination signals reach the event loop as a Qt signal, one per arrival,
// with the signal's number.
#include "TestEnvironment.h"

#include "platform/TerminationSignals.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

using vantrel::platform::TerminationSignals;

TEST(TerminationSignalsTest, EachSignalArrivesOnTheEventLoopWithItsNumber) {
    TerminationSignals* requests = TerminationSignals::instance();
    ASSERT_NE(requests, nullptr);
    EXPECT_EQ(TerminationSignals::instance(), requests) << "one instance per program";
    QSignalSpy spy(requests, &TerminationSignals::requested);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    // The handler only wrote into the pipe; nothing is emitted before the
    // event loop runs.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(10000) || spy.count() > 0);
    if (spy.count() < 2) {
        spy.wait(1000);
    }
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGHUP);
}
