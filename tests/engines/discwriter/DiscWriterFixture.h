#pragma once

#include "TestEnvironment.h"

#include "engines/discwriter/DiscWriterEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantrel::test {

// Everything an engine reported, in order, and whether each report arrived
// on the thread that owns the engine.
class BurnRecorder : public QObject {
    Q_OBJECT

public:
    explicit BurnRecorder(engines::DiscWriterEngine& engine);

    // "started", "progress 42", "closing", "verify 42", "done", "error 7"
    QStringList events;
    QList<int> percents;
    QList<int> verifyPercents;
    int errorNumber = 0;
    QString errorText;
    bool finished = false;
    bool wrongThread = false;
    // Each runs once: on the first BurnStarted, DiscClosing, VerifyProgress.
    std::function<void()> onStarted;
    std::function<void()> onClosing;
    std::function<void()> onVerifying;

    // Waits (running the event loop) until BurnDone or BurnError.
    bool waitForEnd(int timeoutMs = 120000);
    // started, progress rising to 100, closing, done — and nothing else;
    // `verified`: verify rising from 0 to 100 between closing and done.
    ::testing::AssertionResult succeededInOrder(bool verified = false) const;

private:
    void record(const QString& event);
};

// An engine whose image writer writes into a fresh folder of its own.
class DiscWriterTest : public ::testing::Test {
protected:
    DiscWriterTest();

    static constexpr QChar kImageDrive = u'Z';

    QString source(const QString& name, const QByteArray& bytes);
    // A sparse file: quick to make, large to write.
    QString largeSource(const QString& name, qint64 bytes);
    void setCapacity(qint64 bytes);
    void setFolder(const QString& folder);
    // Files in the image folder, hidden ones included.
    QStringList folderEntries() const;
    // Adds the files, sets the IDs the burn window sets, writes and waits.
    void burn(const QStringList& files, const QString& volumeId, BurnRecorder& recorder);

    ScopedProgramHome m_home;
    QString m_images;
    QString m_sources;
    std::unique_ptr<engines::DiscWriterEngine> m_engine;
};

QByteArray randomBytes(qsizetype size, quint32 seed);

} // namespace vantrel::test
