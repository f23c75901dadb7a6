#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace vantrel::id3 {

// An open file descriptor for one routine. Every failure throws an Id3Error
// with errno, the path and the owning class's source.
class PosixFile {
public:
    enum class Mode { ReadOnly, ReadWrite };

    PosixFile(const QString& path, Mode mode, const char* className);
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    qint64 size() const;
    // Up to length bytes from offset; fewer only at the end of the file.
    QByteArray readAt(qint64 offset, qint64 length) const;
    void writeAt(qint64 offset, const QByteArray& bytes) const;
    void sync() const;
    void close();

    int descriptor() const { return m_fd; }
    const QString& path() const { return m_path; }
    const char* className() const { return m_className; }

private:
    QString m_path;
    const char* m_className;
    int m_fd = -1;
};

} // namespace vantrel::id3
