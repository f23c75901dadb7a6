// The one reading of an ID3v2 tag header, shared by the tag classes, the
// play-time scanner and the cover reader: which ten bytes are a tag, and how
// many bytes the whole tag takes.
#include "id3/Id3v2Reader.h"

#include <gtest/gtest.h>

using vantrel::id3::tagHeaderAt;

namespace {

QByteArray header(quint8 major, quint8 revision, quint8 flags, QByteArray size) {
    return QByteArray("ID3") + char(major) + char(revision) + char(flags) + size;
}

} // namespace

TEST(TagHeaderTest, PlausibleHeadersAndTheirWholeSize) {
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 total; // -1: no tag
    };
    const QByteArray size100("\0\0\0\x64", 4);
    const QByteArray size200("\0\0\x01\x48", 4); // syncsafe: 1 << 7 | 0x48
    const Case cases[] = {
        {"version 2.3", header(3, 0, 0, size100), 110},
        {"version 2.3, syncsafe across bytes", header(3, 0, 0, size200), 210},
        {"version 2.4 with a footer", header(4, 0, 0x10, size100), 120},
        {"version 2.2", header(2, 0, 0x80, size100), 110},
        {"version 2.3 with a flag it leaves undefined", header(3, 0, 0x10, size100), -1},
        {"a size byte that is not syncsafe", header(3, 0, 0, QByteArray("\0\0\x80\0", 4)), -1},
        {"version FF", header(0xFF, 0, 0, size100), -1},
        {"revision FF", header(3, 0xFF, 0, size100), -1},
        {"cut short", header(3, 0, 0, size100).left(9), -1},
        {"no ID3", QByteArray("TAG") + header(3, 0, 0, size100).mid(3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tag = tagHeaderAt(c.bytes);
        ASSERT_EQ(tag.has_value(), c.total >= 0);
        if (tag) {
            EXPECT_EQ(tag->offset, 0);
            EXPECT_EQ(tag->totalSize(), c.total);
        }
    }
}
