#pragma once

#include <QString>

#include <cstdint>

namespace vantrel::engines {

// A file written through plain POSIX calls, so that a failure keeps its exact
// reason (disk full, read-only file system) for the error text.
class PosixFile {
public:
    PosixFile() = default;
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Creates or truncates the file for writing.
    bool create(const QString& path);
    bool write(const void* data, std::size_t bytes);
    bool writeAt(std::int64_t offset, const void* data, std::size_t bytes);
    std::int64_t size() const { return m_size; }
    // Flushes to the disk and closes.
    bool syncAndClose();
    void close();
    bool isOpen() const { return m_fd >= 0; }

    int lastErrno() const { return m_errno; }
    QString errorString() const;

private:
    bool failed();

    int m_fd = -1;
    int m_errno = 0;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
};

// A user-readable reason for an errno value from writing a file.
QString describeWriteErrno(int error);

} // namespace vantrel::engines
