#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace vantrel::burn {

// The MP3s burns made, kept in the temp folder for the burns that follow:
// a track whose source and settings are the same as when one was made goes
// on the disc with that MP3 instead of being decoded again, in this process
// or a later one (the terminal's burn makes a new list every time).
//
// An entry is found by its key: the source's identity (device, inode, size,
// modification time and a hash of its first and last MiB) and everything
// that changes the MP3 (the track's recipe: format text, tags, the
// profile's rules, the levelling gain). It is used only while its file is
// still the one stored (size, time and a hash of the whole file), so an MP3
// changed or damaged since is decoded again. The index
// (".vantrel-cache/conversions.json") lives in the temp folder beside the
// MP3s, so emptying the temp folder empties the cache; processes sharing the folder take turns
// through a lock. Entries are kept within a size limit and the folder's free space, the least
// recently used going first (their files deleted).
class ConversionCache {
public:
    // `limitBytes` 0 keeps nothing.
    ConversionCache(QString tempFolder, qint64 limitBytes);

    // The key of a source decoded by `recipe`; empty when the source cannot
    // be read (it is then never cached).
    static QString keyOf(const QString& source, const QString& recipe);

    // The cached MP3 of `key` while it still matches (marked as used now);
    // empty when there is none. An entry that no longer matches is dropped.
    QString find(const QString& key);
    // Records `file` (below the temp folder) as the MP3 of `key`, then evicts
    // the least recently used entries beyond the limit, never the files in
    // `keep` (those of the running job).
    void store(const QString& key, const QString& file, const QStringList& keep);

    // Bytes of the cached MP3s, as recorded.
    qint64 bytes() const;
    QString indexPath() const;

private:
    struct Entry {
        QString key;
        QString file; // a path below the temp folder
        qint64 bytes = 0;
        qint64 modifiedMs = 0;
        QString hash;
        qint64 usedMs = 0;
    };
    std::vector<Entry> load() const;
    bool save(const std::vector<Entry>& entries) const;
    QString lockPath() const;
    QString pathOf(const Entry& entry) const;
    bool stillMatches(const Entry& entry) const;

    QString m_folder;
    qint64 m_limit = 0;
};

} // namespace vantrel::burn
