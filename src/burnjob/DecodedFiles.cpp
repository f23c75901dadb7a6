/*
 * Gives each row of a burn job a unique ".mp3" path inside a folder made with mkdtemp. folderFor
 * makes that folder on first use and makes a new one when the temp folder changes or the folder is
 * gone. reserve gathers the paths that are taken and tries numbered endings. release, which the
 * destructor also calls, clears only the state in memory.
 */
#include "burnjob/DecodedFiles.h"

#include "settings/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdlib>

namespace vantrel::burn {

namespace {

// Makes paths absolute and cleans them, so "a/./b" and "a/b" count as one file in the taken set.
QString normalised(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A new folder in `parent` that no other process can be handed (mkdtemp
// makes it or fails; it never opens one that exists).
QString makeJobFolder(const QString& parent) {
    // Its result is ignored; if the parent cannot be made, mkdtemp fails and the job folder stays
    // empty.
    QDir().mkpath(parent);
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(
        QLatin1String(settings::kJobFolderPrefix) + QStringLiteral("XXXXXX")));
    // mkdtemp replaces the Xs in place, so afterwards pattern holds the name of the folder it
    // made.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return QFile::decodeName(pattern);
}

} // namespace

// Sizes are counted in encoded bytes. A trailing surrogate pair is chopped as one unit, so no half
// character is left. With ".mp3" (4 bytes), room is 251, so a 300-byte ASCII name keeps 251
// characters.
QString fitFileName(const QString& name, const QString& ending) {
    const qsizetype room = kMaxFileNameBytes - QFile::encodeName(ending).size();
    QString fitted = name;
    while (!fitted.isEmpty() && QFile::encodeName(fitted).size() > room) {
        fitted.chop(fitted.back().isLowSurrogate() && fitted.size() > 1 ? 2 : 1);
    }
    return fitted + ending;
}

DecodedFiles::~DecodedFiles() {
    release();
}

QString DecodedFiles::folderFor(const QString& tempFolder) {
    const QString wanted = normalised(tempFolder);
    if (m_jobFolder.isEmpty() || m_tempFolder != wanted || !QFileInfo(m_jobFolder).isDir()) {
        m_tempFolder = wanted;
        m_jobFolder = makeJobFolder(tempFolder);
    }
    // A temp folder that takes no new folder fails the conversion with the
    // file system's own words, as it did before folders were made per job.
    return m_jobFolder.isEmpty() ? tempFolder : m_jobFolder;
}

QString DecodedFiles::reserve(int row, const QString& base, const QStringList& otherFiles) {
    const QFileInfo baseInfo(base);
    const QString folder = folderFor(baseInfo.path());
    const QString name = baseInfo.fileName();
    QSet<QString> taken;
    for (const QString& file : otherFiles) {
        if (!file.isEmpty()) {
            taken.insert(normalised(file));
        }
    }
    // The row's old path is dropped first, so it does not block itself and can get the same path
    // again.
    if (const auto previous = m_rows.find(row); previous != m_rows.end()) {
        m_rows.erase(previous);
    }
    for (const auto& [otherRow, path] : m_rows) {
        taken.insert(normalised(path));
    }
    // If "track.wav.mp3" is taken, the next candidate is "track.wav (2).mp3".
    for (int number = 1;; ++number) {
        const QString ending =
            number == 1 ? QStringLiteral(".mp3") : QStringLiteral(" (%1).mp3").arg(number);
        const QString candidate = QDir(folder).filePath(fitFileName(name, ending));
        if (!taken.contains(normalised(candidate))) {
            m_rows[row] = candidate;
            return candidate;
        }
    }
}

QString DecodedFiles::reserved(int row) const {
    const auto found = m_rows.find(row);
    return found == m_rows.end() ? QString() : found->second;
}

void DecodedFiles::release() {
    m_rows.clear();
    m_jobFolder.clear();
    m_tempFolder.clear();
}

} // namespace vantrel::burn
