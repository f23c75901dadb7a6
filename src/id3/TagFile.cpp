/*
 * Adapts the platform file, which reports failure through return values and lastErrno, to the
 * throwing interface the tag classes use. Each method calls through, and on failure fail throws an
 * Id3Error built from the last errno, the path and the class name given to the constructor.
 */
#include "id3/TagFile.h"

#include "id3/Id3Error.h"

namespace vantrel::id3 {

TagFile::TagFile(const QString& path, Mode mode, const char* className) : m_className(className) {
    if (!m_file.open(path, mode == Mode::ReadOnly ? platform::PosixFile::Mode::ReadOnly
                                                  : platform::PosixFile::Mode::ReadWrite)) {
        throwErrno(m_file.lastErrno(), path, className);
    }
}

void TagFile::fail() const {
    throwErrno(m_file.lastErrno(), m_file.path(), m_className);
}

void TagFile::close() {
    if (!m_file.close()) {
        fail();
    }
}

qint64 TagFile::size() const {
    const qint64 bytes = m_file.size();
    // A negative size is the platform file's failure signal.
    if (bytes < 0) {
        fail();
    }
    return bytes;
}

QByteArray TagFile::readAt(qint64 offset, qint64 length) const {
    QByteArray bytes = m_file.readAt(offset, length);
    // An empty result counts as failure only when bytes were asked for and an errno was recorded;
    // otherwise it is the end of the file.
    if (bytes.isEmpty() && m_file.lastErrno() != 0 && length > 0) {
        fail();
    }
    return bytes;
}

void TagFile::writeAt(qint64 offset, const QByteArray& bytes) const {
    if (!m_file.writeAt(offset, bytes)) {
        fail();
    }
}

void TagFile::sync() const {
    if (!m_file.sync()) {
        fail();
    }
}

} // namespace vantrel::id3
