#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace vantrel::platform {

// A file descriptor held for one routine, read and written through plain
// POSIX calls so that a failure keeps its exact system reason (disk full,
// read-only file system) for the error text. Nothing throws: each call says
// whether it worked and lastErrno() tells why not.
class PosixFile {
public:
    enum class Mode {
        ReadOnly,
        ReadWrite, // an existing file
        CreateNew, // a new file; fails when the name exists
        Truncate,  // created or emptied
    };

    PosixFile() = default;
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;

    // Opens `path`; a folder is refused with EISDIR. New files get `permissions`.
    bool open(const QString& path, Mode mode, unsigned permissions = 0644);
    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    const QString& path() const { return m_path; }

    // -1 on failure.
    std::int64_t size();
    // Up to `length` bytes from `offset`; fewer only at the end of the file.
    // Empty with lastErrno() set on failure (lastErrno() is 0 after a read
    // that worked).
    QByteArray readAt(std::int64_t offset, std::int64_t length);
    bool writeAt(std::int64_t offset, const void* data, std::size_t bytes);
    bool writeAt(std::int64_t offset, const QByteArray& bytes) {
        return writeAt(offset, bytes.constData(), std::size_t(bytes.size()));
    }
    // Appends at the end of what this object has written or found.
    bool write(const void* data, std::size_t bytes);
    bool write(const QByteArray& bytes) {
        return write(bytes.constData(), std::size_t(bytes.size()));
    }
    bool truncate(std::int64_t length);
    bool sync();
    // Closes; a failing close (a late write error on some file systems) is
    // reported like a failing write.
    bool close();

    int lastErrno() const { return m_errno; }
    // The system's words for lastErrno(), e.g. "No space left on device".
    QString errorString() const;

private:
    bool failed();

    QString m_path;
    int m_fd = -1;
    int m_errno = 0;
    std::int64_t m_end = 0;
};

// The system's words for an errno value.
QString systemErrorText(int error);
// A user's words for why writing a file failed ("the disk is full"); the
// system's words where there are none plainer.
QString describeWriteErrno(int error);

} // namespace vantrel::platform
