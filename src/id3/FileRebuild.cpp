/*
 * Rewrites a file with one byte range replaced, through a replacement file that is filled by
 * copying and committed at the end. Every failure turns into an Id3Error carrying the errno.
 */
#include "id3/FileRebuild.h"

#include "id3/Id3Error.h"
#include "id3/TagFile.h"
#include "platform/SafeFile.h"

namespace vantrel::id3 {

namespace {

constexpr qint64 kCopyChunk = 1024 * 1024;

class Rebuild {
public:
    explicit Rebuild(const TagFile& original) : m_original(original), m_new(original.path()) {
        if (!m_new.create()) {
            fail(m_new.lastErrno());
        }
    }

    void write(const QByteArray& bytes) {
        if (!m_new.file().write(bytes)) {
            fail(m_new.file().lastErrno());
        }
    }

    void copyRange(qint64 begin, qint64 end) {
        // Copies in 1 MiB pieces; an empty read ends the copy early.
        for (qint64 at = begin; at < end; at += kCopyChunk) {
            const QByteArray chunk = m_original.readAt(at, qMin(kCopyChunk, end - at));
            if (chunk.isEmpty()) {
                break;
            }
            write(chunk);
        }
    }

    void commit() {
        if (!m_new.commit()) {
            fail(m_new.lastErrno());
        }
    }

private:
    [[noreturn]] void fail(int error) const {
        throwErrno(error, m_original.path(), m_original.className());
    }

    const TagFile& m_original;
    platform::ReplacementFile m_new;
};

} // namespace

void replaceRegion(const TagFile& original, qint64 offset, qint64 oldLength,
                   const QByteArray& newBytes) {
    // The size is taken before rebuilding. With offset 10, oldLength 100 and size 1000, the new
    // file holds bytes 0-9, then newBytes, then bytes 110-999.
    const qint64 size = original.size();
    Rebuild rebuild(original);
    rebuild.copyRange(0, offset);
    rebuild.write(newBytes);
    rebuild.copyRange(offset + oldLength, size);
    rebuild.commit();
}

} // namespace vantrel::id3
