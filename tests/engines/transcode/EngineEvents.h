/*
 * Records, in order, each signal a TranscodeEngine emits, so a test can check what happened after
 * pumping the event loop. The constructor connects four handlers with the engine as context
 * object. Each handler calls note(), which appends the signal's name and clears allOnOwnerThread
 * when the handler runs on a thread other than the engine's. ConvertDone, ConvertStopped and
 * ConvertError each raise finished, so waitForEnd and ends() see every kind of ending. Only
 * ConvertDone calls onDone.
 */
#pragma once

#include "engines/transcode/TranscodeEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <functional>

namespace vantrel::test {

// Records every event of an engine, checking each arrives on the thread that
// owns the engine.
class EngineEvents {
public:
    explicit EngineEvents(engines::TranscodeEngine& engine) : m_engine(engine) {
        QObject::connect(&engine, &engines::TranscodeEngine::Progress, &engine, [this](int p) {
            note(QStringLiteral("Progress"));
            progress << p;
        });
        QObject::connect(&engine, &engines::TranscodeEngine::ConvertDone, &engine, [this] {
            note(QStringLiteral("ConvertDone"));
            finished += 1;
            // onDone runs after finished is raised, so it may start another conversion.
            if (onDone) {
                onDone();
            }
        });
        QObject::connect(&engine, &engines::TranscodeEngine::ConvertStopped, &engine, [this] {
            note(QStringLiteral("ConvertStopped"));
            finished += 1;
        });
        QObject::connect(&engine, &engines::TranscodeEngine::ConvertError, &engine,
                         [this](int number, const QString& text) {
                             note(QStringLiteral("ConvertError"));
                             errorNumber = number;
                             errorText = text;
                             finished += 1;
                         });
    }

    // Runs the event loop until `count` conversions have ended.
    bool waitForEnd(int count = 1, int timeoutMs = 60000) {
        // finished counts every end since construction, so a second conversion is awaited with
        // count 2. Events are pumped in slices of at most 50 ms until the deadline.
        QDeadlineTimer deadline(timeoutMs);
        while (finished < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(1);
        }
        return finished >= count;
    }

    // The names of the end events, in order.
    QStringList ends() const {
        QStringList result;
        for (const QString& name : names) {
            if (name != QLatin1String("Progress")) {
                result << name;
            }
        }
        return result;
    }

    QStringList names;
    QList<int> progress;
    int finished = 0;
    int errorNumber = 0;
    QString errorText;
    bool allOnOwnerThread = true;
    std::function<void()> onDone;

private:
    void note(const QString& name) {
        names << name;
        if (QThread::currentThread() != m_engine.thread()) {
            allOnOwnerThread = false;
        }
    }

    engines::TranscodeEngine& m_engine;
};

} // namespace vantrel::test
