/*
 * Keeps a JSON index of decoded MP3s in a hidden folder of the temp folder, so that a track whose
 * source and recipe give the same key reuses its earlier MP3. keyOf turns a source and a recipe
 * into that key. find and store each load the index, change it and save it back while a
 * platform::FileLock on the lock file is in scope. find drops an entry whose file no longer
 * matches the size, time and whole-file hash recorded for it, and marks a good one as used now.
 * store replaces any entry with the same key or file, then deletes the least recently used files
 * until the total fits.
 */
#include "burnjob/ConversionCache.h"

#include "platform/FileLock.h"
#include "platform/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace vantrel::burn {

namespace {

// The number of bytes keyOf hashes from each end of a source.
constexpr qint64 kMiB = 1024 * 1024;
// Its own hidden folder keeps the index and its lock out of the temp
// folder's listing of decoded files.
const QString kCacheFolder = QStringLiteral(".vantrel-cache");
const QString kIndexName = QStringLiteral("conversions.json");
const QString kLockName = QStringLiteral("lock");

// Hashes the whole file; empty when it cannot be opened or read.
QString hashOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A path below the temp folder (a job's folder and a file in it): an index
// edited to point elsewhere reaches no file outside it.
bool insideFolder(const QString& relative) {
    // "job1/t.mp3" passes; "", "/x", "../x", "a//b" and "./a" fail, because an empty, "." or ".."
    // part rejects the path.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

} // namespace

// A negative limit becomes 0, which turns find and store into no-ops. The folder is made absolute
// and cleaned so that pathOf and the relative names store computes share one spelling.
ConversionCache::ConversionCache(QString tempFolder, qint64 limitBytes)
    : m_folder(std::move(tempFolder)), m_limit(std::max<qint64>(limitBytes, 0)) {
    if (m_folder.isEmpty()) {
        m_folder = QDir::currentPath();
    }
    m_folder = QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath());
}

QString ConversionCache::indexPath() const {
    return m_folder + QLatin1Char('/') + kCacheFolder + QLatin1Char('/') + kIndexName;
}

QString ConversionCache::lockPath() const {
    return m_folder + QLatin1Char('/') + kCacheFolder + QLatin1Char('/') + kLockName;
}

QString ConversionCache::pathOf(const Entry& entry) const {
    return m_folder + QLatin1Char('/') + entry.file;
}

// stat comes first, so a missing path, a directory or a device gives an empty key before anything
// is read.
QString ConversionCache::keyOf(const QString& source, const QString& recipe) {
    const QByteArray path = QFile::encodeName(source);
    struct stat facts {};
    if (::stat(path.constData(), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        return {};
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString identity = QStringLiteral("%1 %2 %3 %4.%5\n")
                                 .arg(quint64(facts.st_dev))
                                 .arg(quint64(facts.st_ino))
                                 .arg(qint64(facts.st_size))
                                 .arg(qint64(facts.st_mtim.tv_sec))
                                 .arg(qint64(facts.st_mtim.tv_nsec));
    hash.addData(identity.toUtf8());
    // The first and the last MiB catch a file rewritten within the same
    // second and the same size (a tag editor that kept the time).
    hash.addData(file.read(kMiB));
    // For a 1.5 MiB file the seek goes to max(1 MiB, 0.5 MiB) = 1 MiB, so the last 0.5 MiB is
    // hashed and no byte is hashed twice. A file of at most 1 MiB is covered by the first read
    // alone.
    if (facts.st_size > kMiB && file.seek(std::max<qint64>(kMiB, facts.st_size - kMiB))) {
        hash.addData(file.read(kMiB));
    }
    // Separates the file's bytes from the recipe text in the hash.
    hash.addData(QByteArrayLiteral("\n"));
    hash.addData(recipe.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

// A missing index gives no entries. An entry is dropped when its key is empty, its file leaves the
// temp folder, or its size is absent or negative.
std::vector<ConversionCache::Entry> ConversionCache::load() const {
    std::vector<Entry> entries;
    QFile index(indexPath());
    if (!index.open(QIODevice::ReadOnly)) {
        return entries;
    }
    // An index that cannot be read is an empty cache: its MP3s are decoded again.
    const QJsonArray array = QJsonDocument::fromJson(index.readAll()).array();
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.key = object.value(QStringLiteral("key")).toString();
        entry.file = object.value(QStringLiteral("file")).toString();
        // The default of -1 marks a missing size, so the check below rejects the entry.
        entry.bytes = object.value(QStringLiteral("bytes")).toInteger(-1);
        entry.modifiedMs = object.value(QStringLiteral("modified")).toInteger(0);
        entry.hash = object.value(QStringLiteral("sha256")).toString();
        entry.usedMs = object.value(QStringLiteral("used")).toInteger(0);
        if (!entry.key.isEmpty() && insideFolder(entry.file) && entry.bytes >= 0) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

// Writes the whole list at once; find and store ignore whether it succeeded.
bool ConversionCache::save(const std::vector<Entry>& entries) const {
    QJsonArray array;
    for (const Entry& entry : entries) {
        array.append(QJsonObject{{QStringLiteral("key"), entry.key},
                                 {QStringLiteral("file"), entry.file},
                                 {QStringLiteral("bytes"), entry.bytes},
                                 {QStringLiteral("modified"), entry.modifiedMs},
                                 {QStringLiteral("sha256"), entry.hash},
                                 {QStringLiteral("used"), entry.usedMs}});
    }
    return platform::ReplaceFileContents(indexPath(), QJsonDocument(array).toJson());
}

// The cheap checks come first: the whole file is hashed only when the size and the millisecond
// time both agree.
bool ConversionCache::stillMatches(const Entry& entry) const {
    const QFileInfo file(pathOf(entry));
    return file.isFile() && file.size() == entry.bytes &&
           file.lastModified().toMSecsSinceEpoch() == entry.modifiedMs &&
           hashOfFile(file.filePath()) == entry.hash;
}

// Returns before taking the lock when there is no key, caching is off, or no index exists yet.
QString ConversionCache::find(const QString& key) {
    if (key.isEmpty() || m_limit == 0 || !QFileInfo::exists(indexPath())) {
        return {};
    }
    const platform::FileLock lock(lockPath());
    std::vector<Entry> entries = load();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&key](const Entry& entry) { return entry.key == key; });
    if (found == entries.end()) {
        return {};
    }
    if (!stillMatches(*found)) {
        // Changed or damaged since: the track is decoded again and its new
        // MP3 stored in its place.
        entries.erase(found);
        save(entries);
        return {};
    }
    // The new time moves this entry to the back of store's eviction order; the index is saved
    // before the path is returned.
    found->usedMs = nowMs();
    const QString path = pathOf(*found);
    save(entries);
    return path;
}

// name is relative to m_folder. A file outside it gets a "../" part, which insideFolder rejects,
// so nothing is recorded.
void ConversionCache::store(const QString& key, const QString& file, const QStringList& keep) {
    if (key.isEmpty() || m_limit == 0) {
        return;
    }
    const QFileInfo written(file);
    const QString name =
        QDir(m_folder).relativeFilePath(QDir::cleanPath(written.absoluteFilePath()));
    if (!written.isFile() || !insideFolder(name)) {
        return;
    }
    // The lock file lives in the hidden folder, so the folder must exist before the lock is taken.
    if (!QDir().mkpath(m_folder + QLatin1Char('/') + kCacheFolder)) {
        return;
    }
    const platform::FileLock lock(lockPath());
    std::vector<Entry> entries = load();
    // One entry per key and per file: a file written over holds the new MP3 only.
    std::erase_if(entries, [&key, &name](const Entry& entry) {
        return entry.key == key || entry.file == name;
    });
    Entry entry;
    entry.key = key;
    entry.file = name;
    entry.bytes = written.size();
    entry.modifiedMs = written.lastModified().toMSecsSinceEpoch();
    entry.hash = hashOfFile(written.absoluteFilePath());
    entry.usedMs = nowMs();
    // With no hash, the list is still saved without the old entries for this key or file, so no
    // stale entry stays behind.
    if (entry.hash.isEmpty()) {
        save(entries);
        return;
    }
    entries.push_back(std::move(entry));

    // Within the limit, and within half of what the cache could ever take
    // (its own MP3s and the folder's free space), so that the next burn
    // still has room to decode.
    qint64 total = 0;
    for (const Entry& cached : entries) {
        total += cached.bytes;
    }
    qint64 limit = m_limit;
    const QStorageInfo storage(m_folder);
    if (storage.isValid() && storage.isReady()) {
        // With a 2 GiB limit, 600 MiB cached and 1000 MiB free, the limit becomes (600 + 1000) / 2
        // = 800 MiB.
        limit = std::min(limit, (total + std::max<qint64>(storage.bytesAvailable(), 0)) / 2);
    }
    // Normalised as pathOf's results are, so the two kinds of path can be compared.
    QSet<QString> kept;
    for (const QString& path : keep) {
        kept.insert(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
    // Oldest use first; entries with equal times keep their index order. The new entry can still
    // go if it alone is over the limit and not in keep.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.usedMs < b.usedMs; });
    // Kept entries are skipped, so the total can stay above the limit when they alone exceed it.
    for (auto it = entries.begin(); total > limit && it != entries.end();) {
        if (kept.contains(pathOf(*it))) {
            ++it;
            continue;
        }
        // The entry is dropped even when the file cannot be removed.
        QFile::remove(pathOf(*it));
        total -= it->bytes;
        it = entries.erase(it);
    }
    save(entries);
}

// Reads the index without taking the lock.
qint64 ConversionCache::bytes() const {
    qint64 total = 0;
    for (const Entry& entry : load()) {
        total += entry.bytes;
    }
    return total;
}

} // namespace vantrel::burn
