#include "burnjob/DecodedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace vantrel::burn {

namespace {

// Decoded files that a running job of this process will write or still uses.
std::mutex& reservationsLock() {
    static std::mutex lock;
    return lock;
}

QSet<QString>& reservations() {
    static QSet<QString> paths;
    return paths;
}

QString normalised(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

DecodedFiles::~DecodedFiles() {
    release();
}

QString DecodedFiles::reserve(int row, const QString& base, const QStringList& otherFiles) {
    QSet<QString> taken;
    for (const QString& file : otherFiles) {
        if (!file.isEmpty()) {
            taken.insert(normalised(file));
        }
    }
    const std::lock_guard guard(reservationsLock());
    if (const auto previous = m_rows.find(row); previous != m_rows.end()) {
        reservations().remove(normalised(previous->second));
        m_rows.erase(previous);
    }
    for (int number = 1;; ++number) {
        const QString candidate = number == 1 ? base + QStringLiteral(".mp3")
                                              : base + QStringLiteral(" (%1).mp3").arg(number);
        const QString key = normalised(candidate);
        if (!taken.contains(key) && !reservations().contains(key)) {
            reservations().insert(key);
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
    const std::lock_guard guard(reservationsLock());
    for (const auto& [row, path] : m_rows) {
        reservations().remove(normalised(path));
    }
    m_rows.clear();
}

} // namespace vantrel::burn
