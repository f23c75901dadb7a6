#include "id3/TagFile.h"

#include "id3/Id3Error.h"

#include <QFile>

#include <sys/stat.h>

namespace vantrel::id3 {

namespace {

// A pipe, device or socket given as an audio file would block the open or the
// reads for ever, or act on a device: refused before opening and, should the
// name have changed in between, after.
void refuseUnlessRegular(const struct stat& info, const QString& path, const char* className) {
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        throw Id3Error(kErrorNotValidMp3,
                       path + QStringLiteral(": not a regular file (a pipe, device or socket)"),
                       errorSource(className));
    }
}

} // namespace

TagFile::TagFile(const QString& path, Mode mode, const char* className) : m_className(className) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        refuseUnlessRegular(info, path, className);
    }
    if (!m_file.open(path, mode == Mode::ReadOnly ? platform::PosixFile::Mode::ReadOnly
                                                  : platform::PosixFile::Mode::ReadWrite)) {
        throwErrno(m_file.lastErrno(), path, className);
    }
    if (::fstat(m_file.descriptor(), &info) == 0) {
        refuseUnlessRegular(info, path, className);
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
    if (bytes < 0) {
        fail();
    }
    return bytes;
}

QByteArray TagFile::readAt(qint64 offset, qint64 length) const {
    QByteArray bytes = m_file.readAt(offset, length);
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

bool TagFile::tryTruncate(qint64 length) const {
    return m_file.truncate(length) && m_file.sync();
}

void TagFile::sync() const {
    if (!m_file.sync()) {
        fail();
    }
}

} // namespace vantrel::id3
