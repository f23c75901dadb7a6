#include "browser/FolderListing.h"

#include "ui/frmStat.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel::browser {

namespace {

// Plain files and folders only: leaving out QDir::Hidden and QDir::System
// drops dot-names, sockets, devices, pipes and dangling links, as the
// shell's enumeration leaves out hidden and system entries.
constexpr QDir::Filters kEnumeration = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot;

} // namespace

int CountEntries(const QString& path) {
    return int(QDir(path).entryList(kEnumeration, QDir::Unsorted).size());
}

QList<FolderEntry> ListableEntries(const QString& folder) {
    QList<FolderEntry> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(kEnumeration, QDir::Unsorted);
    entries.reserve(infos.size());
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        if (name.contains(QLatin1Char('?'))) {
            continue;
        }
        FolderEntry entry{name, folder + name, info.isDir(), 0};
        if (!entry.isFolder) {
            if (!tracks::IsSupportedAudioFile(name)) {
                continue;
            }
            entry.size = info.size();
            if (entry.size < 1) {
                continue;
            }
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace vantrel::browser

#include <QStorageInfo>

namespace vantrel::browser {

QList<FolderEntry> TopLevelPlaces() {
    QList<FolderEntry> places;
    const QString home = QDir::homePath();
    places.append({QStringLiteral("Home (%1)").arg(home), home + QLatin1Char('/'), true, 0});
    places.append({QStringLiteral("Root folder (/)"), QStringLiteral("/"), true, 0});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Only volumes on a device: the kernel's own file systems (proc,
        // sysfs, tmpfs, cgroup ...) are no place to keep music.
        if (!volume.isValid() || !volume.isReady() || root == QLatin1String("/") || root == home ||
            !volume.device().startsWith("/dev/") || !QFileInfo(root).isDir()) {
            continue;
        }
        QString name = volume.name();
        if (name.isEmpty()) {
            name = QDir(root).dirName();
        }
        places.append(
            {QStringLiteral("%1 (%2)").arg(name, root), root + QLatin1Char('/'), true, 0});
    }
    return places;
}

} // namespace vantrel::browser
