/*
 * Starts libburn and libisofs once per process and collects both libraries' message queues into
 * one shared history under a mutex. Every call to libraryMessageMark or libraryMessagesSince first
 * drains both queues into that history. Sequence numbers stay fixed when old entries are dropped,
 * so a job can take a mark before it starts and later read everything that came after it.
 * failureText turns the messages into one sentence for the user.
 */
#include "engines/discwriter/BurnLibraries.h"

#include <algorithm>
#include <cstring>

namespace vantrel::engines::discwriter {

namespace {

struct Libraries {
    bool ok = false;

    // Each failed step returns early and leaves ok false, and libburn is started only after
    // libisofs has started.
    Libraries() {
        // Bit 0: the locale must not decide how names are encoded; the
        // program hands libisofs UTF-8 whatever the environment says.
        if (iso_init_with_flag(1) < 0) {
            return;
        }
        iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
        // Queue messages of every severity and print none; drainQueues collects them.
        iso_set_msgs_severities(const_cast<char*>("ALL"), const_cast<char*>("NEVER"),
                                const_cast<char*>("libisofs : "));
        iso_set_abort_severity(const_cast<char*>("MISHAP"));
        if (!burn::burn_initialize()) {
            return;
        }
        burn::burn_msgs_set_severities(const_cast<char*>("ALL"), const_cast<char*>("NEVER"),
                                       const_cast<char*>("libburn : "));
        ok = true;
    }
};

} // namespace

int severityRank(const char* severity) {
    int rank = 0;
    // Severity text that cannot be parsed ranks 0, below every real severity.
    if (burn::burn_text_to_sev(const_cast<char*>(severity), &rank, 0) <= 0) {
        return 0;
    }
    return rank;
}

bool ensureBurnLibraries() {
    // Never finished: libburn and libisofs live until the process ends, and
    // every drive is released by the job that grabbed it.
    static const Libraries libraries;
    return libraries.ok;
}

std::mutex& driveTableMutex() {
    static std::mutex mutex;
    return mutex;
}

namespace {

struct MessageHistory {
    std::mutex mutex;
    QList<LibraryMessage> kept;
    qint64 firstSequence = 0; // sequence number of kept.front()
};

MessageHistory& history() {
    static MessageHistory instance;
    return instance;
}

constexpr qsizetype kKeptMessages = 2000;

// Caller holds the history's mutex.
void drainQueues(MessageHistory& messages) {
    if (!ensureBurnLibraries()) {
        return;
    }
    char text[BURN_MSGS_MESSAGE_LEN + 1] = {};
    char severity[81] = {};
    int code = 0;
    int osErrno = 0;
    while (burn::burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) == 1) {
        messages.kept.append({code, QString::fromLocal8Bit(text).trimmed(),
                              QString::fromLatin1(severity), severityRank(severity), osErrno});
    }
    int imageId = 0;
    char isoText[ISO_MSGS_MESSAGE_LEN + 1] = {};
    while (iso_obtain_msgs(const_cast<char*>("ALL"), &code, &imageId, isoText, severity) == 1) {
        messages.kept.append({code, QString::fromUtf8(isoText).trimmed(),
                              QString::fromLatin1(severity), severityRank(severity), 0, true});
    }
    // With 2005 messages kept, the first 5 are dropped and firstSequence rises by 5, so each
    // remaining message keeps its sequence number.
    const qsizetype excess = messages.kept.size() - kKeptMessages;
    if (excess > 0) {
        messages.kept.remove(0, excess);
        messages.firstSequence += excess;
    }
}

} // namespace

qint64 libraryMessageMark() {
    MessageHistory& messages = history();
    const std::lock_guard lock(messages.mutex);
    drainQueues(messages);
    // The mark is the sequence number the next queued message will get.
    return messages.firstSequence + messages.kept.size();
}

QList<LibraryMessage> libraryMessagesSince(qint64 mark) {
    MessageHistory& messages = history();
    const std::lock_guard lock(messages.mutex);
    drainQueues(messages);
    // If firstSequence is 120 and 15 messages are kept, a mark of 130 returns the last 5, and a
    // mark older than 120 returns all of them.
    const qint64 from = std::max<qint64>(0, mark - messages.firstSequence);
    return from >= messages.kept.size() ? QList<LibraryMessage>() : messages.kept.mid(from);
}

QString failureText(const QList<LibraryMessage>& messages, const QString& fallback) {
    // SORRY and above mean an operation did not do what it was asked.
    static const int sorry = severityRank("SORRY");
    const LibraryMessage* worst = nullptr;
    for (const LibraryMessage& message : messages) {
        // Only a strictly higher rank replaces `worst`, so of equally severe messages the earliest
        // wins.
        if (message.rank >= sorry && !message.text.isEmpty() &&
            (!worst || message.rank > worst->rank)) {
            worst = &message;
        }
    }
    if (!worst) {
        return fallback;
    }
    QString text = worst->text;
    // The system's error text is appended unless the message already contains it.
    if (worst->osErrno != 0 &&
        !text.contains(QString::fromLocal8Bit(std::strerror(worst->osErrno)))) {
        text += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(worst->osErrno)) +
                QLatin1Char(')');
    }
    return fallback.isEmpty() ? text : fallback + QStringLiteral(": ") + text;
}

} // namespace vantrel::engines::discwriter
