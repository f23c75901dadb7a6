#include "platform/ProgramHome.h"

#include "platform/Identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantrel::platform {

QString programHome() {
    QString home = qEnvironmentVariable("VANTREL_HOME");
    if (home.isEmpty()) {
        home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    if (home.isEmpty()) {
        home = QDir::homePath() + QStringLiteral("/.local/share/") + kMakerName + QLatin1Char('/') +
               kProductName;
    }
    home = QDir::cleanPath(home);
    QDir().mkpath(home);
    return home;
}

QString programFile(const QString& relativePath) {
    return programHome() + QLatin1Char('/') + relativePath;
}

namespace {

// True when the running executable sits in the build tree, where the source
// tree's resources stand in for an installed share folder. An installed copy
// never looks there, so it behaves the same wherever its sources went.
bool runsFromBuildTree() {
    // Both sides resolved: the executable's folder comes without symbolic
    // links, the configured build path may have some.
    const QString buildDir = QFileInfo(QStringLiteral(VANTREL_BUILD_DIR)).canonicalFilePath();
    return QCoreApplication::instance() != nullptr && !buildDir.isEmpty() &&
           (QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath() +
            QLatin1Char('/'))
               .startsWith(buildDir + QLatin1Char('/'));
}

QStringList resourceFolders() {
    QStringList folders;
    // The share folder beside the executable's folder first, so a tree
    // installed under any prefix finds its own files.
    if (QCoreApplication::instance() != nullptr) {
        folders.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                       QStringLiteral(VANTREL_SHARE_DIR_FROM_BIN)));
    }
    folders.append(QStringLiteral(VANTREL_SHARE_DIR));
    if (QCoreApplication::instance() == nullptr || runsFromBuildTree()) {
        folders.append(QStringLiteral(VANTREL_SOURCE_RESOURCES));
        folders.append(QStringLiteral(VANTREL_BUILD_RESOURCES));
    }
    return folders;
}

} // namespace

QString resourceFile(const QString& relativePath) {
    const QString own = programFile(relativePath);
    if (QFileInfo::exists(own)) {
        return own;
    }
    for (const QString& base : resourceFolders()) {
        const QString candidate = base + QLatin1Char('/') + relativePath;
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return own;
}

} // namespace vantrel::platform
