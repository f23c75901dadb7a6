#include "platform/SingleInstance.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

using vantrel::platform::SingleInstance;

TEST(SingleInstanceTest, ASecondHolderIsRefusedUntilTheFirstGoes) {
    const QString name = QStringLiteral("vantrel-test-%1").arg(QCoreApplication::applicationPid());
    auto first = std::make_unique<SingleInstance>(name);
    ASSERT_TRUE(first->tryLock());
    EXPECT_TRUE(first->tryLock());
    SingleInstance second(name);
    EXPECT_FALSE(second.tryLock());
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST(SingleInstanceTest, TheLockOfAProcessThatDiedIsTakenOver) {
    // A process number that no running process has.
    qint64 deadPid = 4'000'000;
    while (QFile::exists(QStringLiteral("/proc/%1").arg(deadPid))) {
        ++deadPid;
    }
    const QString name = QStringLiteral("vantrel-stale-%1").arg(QCoreApplication::applicationPid());
    SingleInstance instance(name);
    QFile lock(instance.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nvantrel\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();
    EXPECT_TRUE(instance.tryLock());
}
