#include "platform/ProgramHome.h"

#include "platform/Identity.h"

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

QString resourceFile(const QString& relativePath) {
    const QString own = programFile(relativePath);
    if (QFileInfo::exists(own)) {
        return own;
    }
    for (const QString& base :
         {QStringLiteral(VANTREL_SHARE_DIR), QStringLiteral(VANTREL_SOURCE_RESOURCES),
          QStringLiteral(VANTREL_BUILD_RESOURCES)}) {
        const QString candidate = base + QLatin1Char('/') + relativePath;
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return own;
}

} // namespace vantrel::platform
