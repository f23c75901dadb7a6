#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// Reads a disc image with xorriso, which shares no code path with the engine's
// own reading of it.
struct IsoReader {
    QString image;

    // "Volume Id", "System Id", "Publisher Id", "App Id" ... as xorriso names them.
    QMap<QString, QString> primaryDescriptor() const;
    // Names at the root as Rock Ridge gives them, sorted.
    QStringList rockRidgeNames() const;
    // Names at the root as the Joliet tree gives them, sorted.
    QStringList jolietNames() const;
    // Copies one file of the disc (by its Rock Ridge name) out to `target`.
    bool extract(const QString& discName, const QString& target) const;
    // xorriso's check of every file against its recorded MD5: its exit code,
    // 0 when all match, or kNoChecksums when the image records none.
    static constexpr int kNoChecksums = -2;
    int checkMd5() const;
};

} // namespace vantrel::test
