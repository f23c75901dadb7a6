#include "platform/FileSystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

namespace vantrel::platform {

namespace {

QString localNumber(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

} // namespace

QString FormatSizeNumber(double value) {
    if (value >= 100) {
        // std::nearbyint rounds halves to even in the default rounding mode.
        return localNumber(std::nearbyint(value), 0);
    }
    if (value >= 10) {
        return localNumber(value, 1);
    }
    return localNumber(value, 2);
}

QString FormatFileSize(double bytes) {
    if (bytes <= 999) {
        return localNumber(bytes, 0) + QStringLiteral(" bytes");
    }
    static const std::array<const char*, 8> units{" KB", " MB", " GB", " TB",
                                                  " PB", " EB", " ZB", " YB"};
    for (std::size_t i = 0; i < units.size(); ++i) {
        const double unit = std::ldexp(1.0, 10 * static_cast<int>(i + 1));
        if (bytes <= 999 * unit || i + 1 == units.size()) {
            return FormatSizeNumber(bytes / unit) + QLatin1String(units[i]);
        }
    }
    return {};
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

void DeleteFolderFiles(const QString& folder) {
    if (folder.isEmpty()) {
        return;
    }
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return;
    }
    // A folder the owner cannot write or enter is opened up for the time it
    // takes to empty it, then given its own mode back. Unlinking a file
    // needs only the folder's permission, so files keep their modes.
    const QFileDevice::Permissions ownerAll =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions mode = info.permissions();
    const bool openedUp = (mode & ownerAll) != ownerAll && !info.isSymLink() &&
                          QFile::setPermissions(folder, mode | ownerAll);
    const QDir dir(folder);
    // The whole listing is taken before anything is deleted or entered.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.filePath();
        if (entry.isDir() && !entry.isSymLink()) {
            DeleteFolderFiles(path);
            continue;
        }
        QFile::remove(path);
    }
    if (openedUp) {
        QFile::setPermissions(folder, mode);
    }
}

} // namespace vantrel::platform
