#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel::engines::discwriter {

// What an optical drive holds, read by grabbing it for a moment.
struct MediaState {
    bool ready = false; // a disc is in and the drive knows it
    bool blank = false;
    bool writable = false; // blank or open for another session, on a writable type
    qint64 capacity = -1;  // bytes; -1 when not ready
    qint64 used = 0;
};

MediaState inspectMedia(const QString& address);
// The drive's write speeds in KB/s (1000 bytes), slowest first, each once.
QList<int> writeSpeeds(const QString& address);
void ejectDrive(const QString& address);

} // namespace vantrel::engines::discwriter
