#pragma once

#include "platform/PosixFile.h"

#include <QByteArray>
#include <QString>

namespace vantrel::id3 {

// An audio file opened by a tag class for one routine. Every failure throws
// an Id3Error with errno, the path and the owning class's source.
class TagFile {
public:
    enum class Mode { ReadOnly, ReadWrite };

    TagFile(const QString& path, Mode mode, const char* className);
    TagFile(const TagFile&) = delete;
    TagFile& operator=(const TagFile&) = delete;

    qint64 size() const;
    // Up to length bytes from offset; fewer only at the end of the file.
    QByteArray readAt(qint64 offset, qint64 length) const;
    void writeAt(qint64 offset, const QByteArray& bytes) const;
    void sync() const;
    void close();

    int descriptor() const { return m_file.descriptor(); }
    const QString& path() const { return m_file.path(); }
    const char* className() const { return m_className; }

private:
    [[noreturn]] void fail() const;

    // The tag classes read through const references; the descriptor's own
    // state (its last error) is not part of what they see.
    mutable platform::PosixFile m_file;
    const char* m_className;
};

} // namespace vantrel::id3
