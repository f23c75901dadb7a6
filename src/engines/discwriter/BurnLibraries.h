#pragma once

// libburn declares its API inside namespace burn for C++, while libisofs
// declares a global struct burn_source of its own; include both only through
// this header so the two meet in one place.
#include <stdint.h>

#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <QList>
#include <QString>

#include <mutex>

namespace vantrel::engines::discwriter {

// Starts libburn and libisofs once for the whole process, however many
// engines exist: UTF-8 names, nothing printed on the terminal, every message
// queued for us, and a source file that cannot be read in full aborts the
// image instead of being filled with zeros. False when a library failed to start.
bool ensureBurnLibraries();

// libburn keeps one table of drives for the process: scanning, grabbing and
// forgetting drives from several threads must take turns.
std::mutex& driveTableMutex();

// libisofs's burn_source is libburn's struct under another declaration.
inline burn::burn_source* asBurnSource(::burn_source* source) {
    return reinterpret_cast<burn::burn_source*>(source);
}

// libburn message codes the writer acts on.
inline constexpr int kDriveStillBusyCode = 0x00020102;   // "A drive operation is still going on"
inline constexpr int kWriteThreadEndedCode = 0x00020178; // "Write thread on drive N ended"

struct LibraryMessage {
    int code = 0;
    QString text;
    QString severity;
    int rank = 0; // higher is more severe
    int osErrno = 0;
    bool fromImageLibrary = false; // libisofs rather than libburn
};

// Severity ranks as both libraries number them.
int severityRank(const char* severity);

// Both libraries keep one message queue for the process. Every reader moves
// what is queued into one shared history, so two jobs never take each
// other's messages: a job notes the mark when it starts and reads what came
// after it.
qint64 libraryMessageMark();
QList<LibraryMessage> libraryMessagesSince(qint64 mark);
// The sentence a user should read for a failure: the most severe message,
// or `fallback` when the libraries said nothing of weight.
QString failureText(const QList<LibraryMessage>& messages, const QString& fallback);

} // namespace vantrel::engines::discwriter
