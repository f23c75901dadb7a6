#include "platform/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace vantrel::platform {

namespace {

QString standardFolder(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

} // namespace

QString SpecialFolderPath(int shellFolderNumber) {
    QString path;
    switch (shellFolderNumber) {
    case 0:  // the desktop as the shell shows it
    case 16: // the desktop folder
    case 25: // the desktop shared by all users
        path = standardFolder(QStandardPaths::DesktopLocation);
        break;
    case 5:  // documents
    case 46: // documents shared by all users
        path = standardFolder(QStandardPaths::DocumentsLocation);
        break;
    case 13: // music
    case 53: // music shared by all users
        path = standardFolder(QStandardPaths::MusicLocation);
        break;
    case 14: // videos
    case 55:
        path = standardFolder(QStandardPaths::MoviesLocation);
        break;
    case 39: // pictures
    case 54:
        path = standardFolder(QStandardPaths::PicturesLocation);
        break;
    case 40: // the user's profile: the home folder
        path = QDir::homePath();
        break;
    case 26: // per-user application data
        path = standardFolder(QStandardPaths::GenericConfigLocation);
        break;
    case 28: // per-user local application data
        path = standardFolder(QStandardPaths::GenericDataLocation);
        break;
    case 32: // the internet cache
        path = standardFolder(QStandardPaths::GenericCacheLocation);
        break;
    case 2:  // the start menu's programs
    case 11: // the start menu
        path = standardFolder(QStandardPaths::ApplicationsLocation);
        break;
    case 20: // fonts
        path = standardFolder(QStandardPaths::FontsLocation);
        break;
    default:
        // 17 (My Computer), 18 (network) and the other virtual places have no
        // folder; numbers Windows does not know have none either.
        break;
    }
    return withoutTrailingSlash(path);
}

} // namespace vantrel::platform
