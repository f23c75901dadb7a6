/*
 * Creates one temporary folder per process on first call, in /dev/shm when that exists and
 * otherwise in the system temp folder, and returns its path each time.
 */
#include "FuzzFolder.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace vantrel::id3::fuzz {

QString fuzzFolder() {
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/vantrel-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/vantrel-fuzz-XXXXXX"));
    return folder.path();
}

} // namespace vantrel::id3::fuzz
