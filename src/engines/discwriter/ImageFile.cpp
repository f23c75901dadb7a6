/*
 * Names and places image files: a hidden, randomly named temporary is created and written into
 * first, then publishImage renames it to the first free "<base>.iso" variant without replacing any
 * file and syncs the folder.
 */
#include "engines/discwriter/ImageFile.h"

#include "platform/PosixFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace vantrel::engines::discwriter {

QString imageBaseName(const QString& volumeId) {
    QString base;
    for (const QChar c : volumeId) {
        // Path separators and control characters become "_", so "Backup/May" gives "Backup_May".
        base += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u'_')
                                                                                       : c;
    }
    // Trimmed after the replacement, so an ID of only spaces ends up empty and gives "disc".
    base = base.trimmed();
    if (base.isEmpty()) {
        return QStringLiteral("disc");
    }
    // A leading dot would hide the file; "." and ".." are no names at all.
    if (base.startsWith(QLatin1Char('.'))) {
        // ".hidden" becomes "_hidden" and ".." becomes "_.".
        base[0] = u'_';
    }
    return base;
}

QString createImageTemporary(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        *error = QStringLiteral("The image folder %1 does not exist.").arg(folder);
        return {};
    }
    // Like mkstemp, but with the permissions the user's umask gives a new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(
            QStringLiteral(".vantrel-image-%1.part")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        platform::PosixFile file;
        if (file.open(path, platform::PosixFile::Mode::CreateNew, 0666)) {
            return path;
        }
        // Only a taken name leads to another try, up to 100 in all; any other error ends the
        // search at once.
        if (file.lastErrno() != EEXIST) {
            *error = QStringLiteral("No image file can be created in %1: %2")
                         .arg(folder, file.errorString());
            return {};
        }
    }
    *error = QStringLiteral("No image file can be created in %1.").arg(folder);
    return {};
}

QString publishImage(const QString& temporary, const QString& folder, const QString& base,
                     QString* error) {
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            n == 1 ? base + QStringLiteral(".iso") : base + QStringLiteral(" (%1).iso").arg(n);
        const QString target = QDir(folder).filePath(name);
        QString reason;
        int result = 0;
        if (platform::RenameWithoutReplacing(temporary, target, &reason, &result)) {
            platform::SyncFolder(folder);
            return target;
        }
        // A name already taken moves on to the next number; any other failure stops here.
        if (result != EEXIST) {
            *error = QStringLiteral("The image cannot be named %1: %2").arg(target, reason);
            return {};
        }
    }
    *error = QStringLiteral("No free name for the image is left in %1.").arg(folder);
    return {};
}

} // namespace vantrel::engines::discwriter
