#include "id3/FileRebuild.h"

#include "id3/Id3Error.h"
#include "id3/PosixFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::id3 {

namespace {

constexpr qint64 kCopyChunk = 1024 * 1024;

// The new file while it is being written: an unnamed file in the target's
// folder where the system supports it (nothing is left behind by a crash),
// else a hidden named one.
class NewFile {
public:
    NewFile(const QString& target, mode_t mode, const char* className)
        : m_target(target), m_folder(QFileInfo(target).absolutePath()), m_className(className) {
        const QByteArray folder = QFile::encodeName(m_folder);
        m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (m_fd < 0) {
            m_name = uniqueName();
            m_fd = ::open(QFile::encodeName(m_name).constData(),
                          O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
            if (m_fd < 0) {
                throwErrno(errno, m_target, m_className);
            }
        }
        // The umask may have narrowed the mode.
        if (::fchmod(m_fd, mode) != 0) {
            const int error = errno;
            ::close(m_fd);
            if (!m_name.isEmpty()) {
                ::unlink(QFile::encodeName(m_name).constData());
            }
            fail(error);
        }
    }

    ~NewFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_committed && !m_name.isEmpty()) {
            ::unlink(QFile::encodeName(m_name).constData());
        }
    }

    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void write(const char* data, qint64 length) {
        while (length > 0) {
            const ssize_t put = ::write(m_fd, data, static_cast<size_t>(length));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail(errno);
            }
            data += put;
            length -= put;
        }
    }

    void commit() {
        if (::fsync(m_fd) != 0) {
            fail(errno);
        }
        if (m_name.isEmpty()) {
            // Give the unnamed file a name next to the target first; rename
            // then replaces the target in one step.
            const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
            for (int attempt = 0; attempt < 100; ++attempt) {
                m_name = uniqueName();
                if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD,
                             QFile::encodeName(m_name).constData(), AT_SYMLINK_FOLLOW) == 0) {
                    break;
                }
                const int error = errno;
                m_name.clear();
                if (error != EEXIST) {
                    fail(error);
                }
            }
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            fail(errno);
        }
        if (::rename(QFile::encodeName(m_name).constData(),
                     QFile::encodeName(m_target).constData()) != 0) {
            fail(errno);
        }
        m_committed = true;
        // Make the rename itself durable.
        const int folder =
            ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }

private:
    [[noreturn]] void fail(int error) const { throwErrno(error, m_target, m_className); }

    QString uniqueName() const {
        return m_folder + QStringLiteral("/.") + QFileInfo(m_target).fileName() +
               QStringLiteral(".vantrel-") +
               QString::number(QRandomGenerator::system()->generate64(), 36);
    }

    QString m_target;
    QString m_folder;
    const char* m_className;
    QString m_name;
    int m_fd = -1;
    bool m_committed = false;
};

void copyRange(const PosixFile& from, qint64 begin, qint64 end, NewFile& to) {
    for (qint64 at = begin; at < end; at += kCopyChunk) {
        const QByteArray chunk = from.readAt(at, qMin(kCopyChunk, end - at));
        if (chunk.isEmpty()) {
            break;
        }
        to.write(chunk.constData(), chunk.size());
    }
}

} // namespace

void replaceRegion(const PosixFile& original, qint64 offset, qint64 oldLength,
                   const QByteArray& newBytes) {
    struct stat info {};
    if (::fstat(original.descriptor(), &info) != 0) {
        throwErrno(errno, original.path(), original.className());
    }
    // Rename over the file a link points to, not over the link.
    QString target = QFileInfo(original.path()).canonicalFilePath();
    if (target.isEmpty()) {
        target = QFileInfo(original.path()).absoluteFilePath();
    }
    NewFile replacement(target, info.st_mode & 07777, original.className());
    const qint64 size = original.size();
    copyRange(original, 0, offset, replacement);
    replacement.write(newBytes.constData(), newBytes.size());
    copyRange(original, offset + oldLength, size, replacement);
    replacement.commit();
}

} // namespace vantrel::id3
