/*
 * Implements the recording writer's calls: each call is logged in `calls`, Burn snapshots the file
 * list and IDs and then reports by signals chosen by `outcome`, and Cancel ends only a burn left
 * hanging.
 */
#include "FakeDiscWriters.h"

#include <QTimer>

namespace vantrel::test {

void RecordingWriter::AddFile(const QString& path) {
    calls.append(QStringLiteral("AddFile ") + path);
    // Adding the same path twice logs both calls but lists the file once.
    if (!files.contains(path)) {
        files.append(path);
    }
}

void RecordingWriter::RemoveFile(const QString& path) {
    calls.append(QStringLiteral("RemoveFile ") + path);
    files.removeAll(path);
}

bool RecordingWriter::IsMediaBlank(QChar) {
    // With {false, true} the first answer is false and every later one true; an empty list answers
    // true.
    return blankAnswers.size() > 1 ? blankAnswers.takeFirst() : blankAnswers.value(0, true);
}

void RecordingWriter::Burn(QChar letter, int speed) {
    ++burns;
    burnLetter = letter;
    burnSpeed = speed;
    burnedFiles = files;
    burnedIds = VolumeID() + QLatin1Char('|') + SystemID() + QLatin1Char('|') + PublisherID() +
                QLatin1Char('|') + ApplicationID() + QLatin1Char('|') +
                (BurnFlag() ? QStringLiteral("true") : QStringLiteral("false"));
    calls.append(QStringLiteral("Burn"));
    m_running = true;
    // A hanging burn sends no reports and stays running until Cancel.
    if (outcome == Outcome::Hang) {
        return;
    }
    // Reports arrive later, on the owner's thread, as the real engine's do.
    QTimer::singleShot(0, this, [this] {
        emit BurnStarted();
        emit BurnProgress(50);
        if (outcome == Outcome::Error || outcome == Outcome::ErrorThenDone) {
            emit BurnError(errorNumber, QStringLiteral("Recorded failure"));
        }
        // ErrorThenDone still finishes after its error; Error stops there.
        if (outcome != Outcome::Error) {
            emit BurnProgress(100);
            emit DiscClosing();
            emit BurnDone();
        }
        m_running = false;
    });
}

void RecordingWriter::Cancel() {
    calls.append(QStringLiteral("Cancel"));
    // Cancelling any other burn is only logged and emits nothing.
    if (m_running && outcome == Outcome::Hang) {
        m_running = false;
        QTimer::singleShot(0, this, [this] {
            emit BurnError(engines::DiscWriterError::kCancelled, QStringLiteral("Cancelled"));
        });
    }
}

} // namespace vantrel::test
