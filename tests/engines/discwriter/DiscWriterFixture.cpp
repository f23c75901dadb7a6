/*
 * Records every report a disc writer engine emits, and gives each test a fresh engine whose image
 * writer writes into a scratch folder. BurnRecorder connects to each engine signal in its
 * constructor. Each handler appends an event text and any percent, runs a one-shot hook, and sets
 * finished on BurnDone or BurnError. waitForEnd runs the event loop until that flag is set, and
 * succeededInOrder then checks the whole sequence. The recorder must exist before Burn is called,
 * or it misses the early signals that burn waits on.
 */
#include "DiscWriterFixture.h"

#include "engines/discwriter/ImageWriterSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>

namespace vantrel::test {

using engines::DiscWriterEngine;

BurnRecorder::BurnRecorder(DiscWriterEngine& engine) {
    connect(&engine, &DiscWriterEngine::BurnStarted, this, [this] {
        record(QStringLiteral("started"));
        if (onStarted) {
            // std::exchange empties the hook before calling it, so it runs at most once, even if
            // the hook itself makes the engine emit the same signal again.
            std::exchange(onStarted, nullptr)();
        }
    });
    connect(&engine, &DiscWriterEngine::BurnProgress, this, [this](int percent) {
        percents.append(percent);
        record(QStringLiteral("progress %1").arg(percent));
    });
    connect(&engine, &DiscWriterEngine::DiscClosing, this, [this] {
        record(QStringLiteral("closing"));
        if (onClosing) {
            std::exchange(onClosing, nullptr)();
        }
    });
    connect(&engine, &DiscWriterEngine::VerifyProgress, this, [this](int percent) {
        verifyPercents.append(percent);
        record(QStringLiteral("verify %1").arg(percent));
        if (onVerifying) {
            std::exchange(onVerifying, nullptr)();
        }
    });
    connect(&engine, &DiscWriterEngine::BurnDone, this, [this] {
        record(QStringLiteral("done"));
        finished = true;
    });
    connect(&engine, &DiscWriterEngine::BurnError, this,
            [this](int number, const QString& description) {
                errorNumber = number;
                errorText = description;
                record(QStringLiteral("error %1").arg(number));
                // An error also ends the wait, so waitForEnd returns true for a failed burn; only
                // succeededInOrder or errorNumber tell the two apart.
                finished = true;
            });
}

void BurnRecorder::record(const QString& event) {
    // The wrong thread is only flagged here, not failed, so succeededInOrder can report it after
    // the burn has ended.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        wrongThread = true;
    }
    events.append(event);
}

bool BurnRecorder::waitForEnd(int timeoutMs) {
    // qWaitFor keeps processing events, so queued signals are delivered while waiting; it returns
    // false on timeout.
    return QTest::qWaitFor([this] { return finished; }, timeoutMs);
}

::testing::AssertionResult BurnRecorder::succeededInOrder(bool verified) const {
    const QString all = events.join(QStringLiteral(", "));
    if (wrongThread) {
        return ::testing::AssertionFailure() << "a report came on another thread";
    }
    const qsizetype checks = verifyPercents.size();
    // The events must be started, progress reports, closing, the verify reports, then done, so
    // closing sits at size minus two minus the verify count; e.g. started, progress 50, progress
    // 100, closing, verify 0, verify 100, done gives 7 - 2 - 2 = 3.
    const qsizetype closing = events.size() - 2 - checks;
    if (closing < 1 || events.front() != QLatin1String("started") ||
        events.back() != QLatin1String("done") || events[closing] != QLatin1String("closing")) {
        return ::testing::AssertionFailure() << "events: " << all.toStdString();
    }
    // Every event between started and closing must be a progress report: with closing at 3 that is
    // exactly 2 percents, never falling and ending at 100.
    if (closing - 1 != percents.size() || percents.isEmpty() || percents.back() != 100 ||
        !std::is_sorted(percents.begin(), percents.end()) || percents.front() < 0) {
        return ::testing::AssertionFailure() << "progress: " << all.toStdString();
    }
    // adjacent_find with greater_equal finds the first pair that does not rise, so passing needs
    // strictly rising verify percents from 0 to 100 and at least two reports.
    const bool verifiedWell = checks >= 2 && verifyPercents.front() == 0 &&
                              verifyPercents.back() == 100 &&
                              std::adjacent_find(verifyPercents.begin(), verifyPercents.end(),
                                                 std::greater_equal<int>()) == verifyPercents.end();
    // Without verification, even one verify report fails.
    if (verified ? !verifiedWell : checks != 0) {
        return ::testing::AssertionFailure() << "verification: " << all.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// m_home is declared first, so it is built before the scratch folders are taken from it; the
// settings then point the image writer at m_images.
DiscWriterTest::DiscWriterTest()
    : m_images(m_home.scratch(QStringLiteral("images"))),
      m_sources(m_home.scratch(QStringLiteral("sources"))),
      m_engine(engines::createDiscWriterEngine()) {
    setFolder(m_images);
}

QString DiscWriterTest::source(const QString& name, const QByteArray& bytes) {
    return writeFile(QDir(m_sources).filePath(name), bytes);
}

QString DiscWriterTest::largeSource(const QString& name, qint64 bytes) {
    const QString path = QDir(m_sources).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // resize extends the empty file without writing data; the QFile closes at the end of scope,
    // and EXPECT is used because ASSERT cannot return a value.
    EXPECT_TRUE(file.resize(bytes));
    return path;
}

void DiscWriterTest::setCapacity(qint64 bytes) {
    // Load, change one field, save, so the other stored fields keep their values; an ASSERT
    // failure here leaves only this helper, not the test.
    auto settings = engines::discwriter::loadImageWriterSettings();
    settings.capacity = bytes;
    ASSERT_TRUE(engines::discwriter::saveImageWriterSettings(settings));
}

void DiscWriterTest::setFolder(const QString& folder) {
    auto settings = engines::discwriter::loadImageWriterSettings();
    settings.folder = folder;
    ASSERT_TRUE(engines::discwriter::saveImageWriterSettings(settings));
}

QStringList DiscWriterTest::folderEntries() const {
    // Hidden and System include dot files; sorting by name lets tests compare against fixed lists.
    return QDir(m_images).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void DiscWriterTest::burn(const QStringList& files, const QString& volumeId,
                          BurnRecorder& recorder) {
    for (const QString& file : files) {
        m_engine->AddFile(file);
    }
    // BurnFlag(true) is a test run that writes no image (see ATestRunWritesNoImage), so false
    // makes a real image.
    m_engine->BurnFlag(false);
    m_engine->VolumeID(volumeId);
    m_engine->SystemID(QStringLiteral("CDFS"));
    m_engine->PublisherID(QStringLiteral("Vantrel"));
    m_engine->ApplicationID(QStringLiteral("Vantrel"));
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    // On timeout the events received so far are printed.
    ASSERT_TRUE(recorder.waitForEnd()) << recorder.events.join(u',').toStdString();
}

// A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one 32-bit draw.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(generator.generate() & 0xff);
    }
    return bytes;
}

} // namespace vantrel::test
