/*
 * Decides which temp folders the program may empty: its default folder, or a folder carrying the
 * mark file written when it was chosen while empty. chooseTempFolder makes and marks such a
 * folder, the notice functions give the text shown otherwise, and eraseTempFolder empties a folder
 * of its own only when it can take the shared lock file exclusively, which jobs hold shared
 * through TempFolderInUse.
 */
#include "settings/TempFolder.h"

#include "platform/FileSystemServices.h"
#include "platform/ProgramHome.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel::settings {

namespace {

QString markPath(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(kTempFolderMark));
}

const QByteArray kMarkText = "This folder is the temp folder of Vantrel: its files are deleted "
                             "when the program starts or exits, if so set.\n";

bool writeMark(const QString& folder) {
    return platform::ReplaceFileContents(markPath(folder), kMarkText);
}

bool sameFolder(const QString& a, const QString& b) {
    const QString left = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing folder never
    // matches.
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

// One lock for every temp folder, in the program home that the program and
// the terminal commands share: a job holds it shared, emptying exclusive.
QString inUseLockPath() {
    return platform::programFile(QStringLiteral("temp.lock"));
}

bool isEmptyFolder(const QString& folder) {
    const QDir dir(folder);
    // Hidden and system entries count, so a folder holding only dot-files is not empty; an empty
    // path never is.
    return !folder.isEmpty() && dir.exists() &&
           dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
               .isEmpty();
}

QString holdsFilesNotice(const QString& folder) {
    return QStringLiteral("The folder %1 already holds files, so the program will never empty "
                          "it: decoded files are written there, but nothing in it is deleted at "
                          "start or exit. To have the temp folder emptied, choose an empty "
                          "folder.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace

QString defaultTempFolder() {
    return platform::programFile(QStringLiteral("temp/"));
}

bool isOwnTempFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return false;
    }
    // The default folder counts without a mark.
    return sameFolder(folder, defaultTempFolder()) || QFileInfo(markPath(folder)).isFile();
}

QString chooseTempFolder(const QString& folder) {
    if (isOwnTempFolder(folder)) {
        return {};
    }
    // A folder that does not exist yet is made, and so is empty.
    if (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        // If the folder could not be made, it is not empty below and the notice is returned.
        QDir().mkpath(folder);
    }
    // Only an empty folder gets the mark, so files that were already there are never later
    // deleted; a failed mark write also gives the notice.
    if (isEmptyFolder(folder) && writeMark(folder)) {
        return {};
    }
    return holdsFilesNotice(folder);
}

QString tempFolderChoiceNotice(const QString& folder) {
    // The same decision as chooseTempFolder without making or marking anything, for a choice not
    // yet applied.
    if (isOwnTempFolder(folder) || isEmptyFolder(folder) ||
        (!folder.isEmpty() && !QFileInfo::exists(folder))) {
        return {};
    }
    return holdsFilesNotice(folder);
}

QString tempFolderNotice(const QString& folder) {
    if (isOwnTempFolder(folder)) {
        return {};
    }
    return QStringLiteral("The temp folder %1 is not one the program made its own (its default "
                          "folder, or a folder that was empty when it was chosen), so the program "
                          "never empties it; decoded files are still written there.")
        .arg(QDir::toNativeSeparators(folder));
}

bool eraseTempFolder(const QString& folder) {
    if (!isOwnTempFolder(folder)) {
        return false;
    }
    // A home that cannot take the lock file has no job holding it either.
    const platform::FileLock alone(inUseLockPath(), platform::FileLock::Kind::ExclusiveIfFree);
    if (alone.heldElsewhere()) {
        return false;
    }
    // Checked before emptying so the mark can be put back afterwards; the default folder needs
    // none.
    const bool marked = QFileInfo(markPath(folder)).isFile();
    platform::DeleteFolderFiles(folder);
    // The jobs' own folders are the program's too; other folders a user put
    // there stay, emptied as before.
    const QDir dir(folder);
    for (const QString& jobFolder :
         dir.entryList({QLatin1String(kJobFolderPrefix) + QLatin1Char('*')},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // rmdir removes only empty folders, so a job folder still holding entries stays; symlinked
        // entries are not listed.
        dir.rmdir(jobFolder);
    }
    if (marked) {
        // Put back so the folder stays its own after being emptied.
        writeMark(folder);
    }
    return true;
}

// While this shared lock is held, eraseTempFolder's exclusive attempt finds the lock held
// elsewhere and does nothing.
TempFolderInUse::TempFolderInUse() : m_lock(inUseLockPath(), platform::FileLock::Kind::Shared) {}

} // namespace vantrel::settings
