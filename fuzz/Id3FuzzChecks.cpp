/*
 * Runs fuzz inputs through the ID3 version 1 and version 2 readers and writers, and builds the
 * seed files the fuzzing starts from. Each check writes the input to input.mp3 in the given folder
 * with put, acts on it through cMP3ID3v1 or cMP3ID3v2, and compares the file on disk with the
 * input using get. An Id3Error while reading counts as an accepted refusal, but during an update
 * only kErrorNotValidMp3 is accepted. The helpers be, syncsafeOf, header, frame and wholeTag
 * compose version 2 tags for seedInputs. audio supplies the MPEG frames that each seed carries, so
 * that updates get past the audio check.
 */
#include "Id3FuzzChecks.h"

#include "id3/Id3Error.h"
#include "id3/Id3v2Reader.h"
#include "id3/Id3v2Text.h"
#include "id3/TagFile.h"
#include "id3/cMP3ID3v1.h"
#include "id3/cMP3ID3v2.h"

#include <QFile>

#include <optional>

namespace vantrel::id3::fuzz {

namespace {

// Holds a character outside Latin-1, so writing the title needs a Unicode text encoding.
const QString kTitle = QStringLiteral("Fuzz title \u2603");

// Write errors are ignored and the path is returned anyway. get then returns empty bytes for a
// file that cannot be read.
QString put(const QString& folder, const QByteArray& bytes) {
    const QString path = folder + QStringLiteral("/input.mp3");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

QByteArray get(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Big-endian, with the most significant byte first: be(0x0102, 3) gives 00 01 02.
QByteArray be(quint32 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// Spreads the low 28 bits over four bytes of 7 bits each, so no byte has its top bit set. For
// example, 200 gives 00 00 01 48.
QByteArray syncsafeOf(quint32 value) {
    return be((value & 0x7F) | ((value >> 7) & 0x7F) << 8 | ((value >> 14) & 0x7F) << 16 |
                  ((value >> 21) & 0x7F) << 24,
              4);
}

// Ten bytes: "ID3", the major version, a zero revision, the flags and the syncsafe size.
QByteArray header(quint8 major, quint8 flags, quint32 size) {
    return QByteArray("ID3") + char(major) + char(0) + char(flags) + syncsafeOf(size);
}

QByteArray frame(quint8 major, const QByteArray& id, const QByteArray& content, quint16 flags = 0) {
    if (major == 2) {
        // Version 2.2 frames have a 3-byte size and no flags.
        return id + be(static_cast<quint32>(content.size()), 3) + content;
    }
    const quint32 size = static_cast<quint32>(content.size());
    // Version 2.4 stores the frame size syncsafe, while 2.3 stores it as a plain 4-byte number.
    // Both are followed by 2 flag bytes.
    return id + (major == 4 ? syncsafeOf(size) : be(size, 4)) + be(flags, 2) + content;
}

// The size in the header covers the frames plus the zero padding appended after them.
QByteArray wholeTag(quint8 major, const QByteArray& frames, quint32 padding, quint8 flags = 0) {
    return header(major, flags, static_cast<quint32>(frames.size()) + padding) + frames +
           QByteArray(static_cast<qsizetype>(padding), '\0');
}

// Three whole MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz: 417 bytes), so
// that the seeds count as MPEG audio and reach the writing code.
QByteArray audio() {
    QByteArray bytes;
    for (int i = 0; i < 3; ++i) {
        // A 4-byte header plus 413 filler bytes makes each frame 417 bytes. The filler value (1, 2
        // or 3) differs per frame.
        bytes += QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(413, static_cast<char>(i + 1));
    }
    return bytes;
}

QByteArray version1Block() {
    // 3 + 30 + 30 + 30 + 4 + 28 = 125 bytes. The three bytes appended make the usual 128-byte
    // block.
    QByteArray block = "TAG" + QByteArray("Title").leftJustified(30, ' ') +
                       QByteArray("Artist").leftJustified(30, ' ') +
                       QByteArray("Album").leftJustified(30, ' ') + "1999" +
                       QByteArray("Comment").leftJustified(28, ' ');
    return block + QByteArray("\0\x05\x11", 3);
}

} // namespace

QString readVersion1(const QByteArray& input, const QString& folder) {
    try {
        cMP3ID3v1 tag;
        tag.setMP3File(put(folder, input));
        // The limits match the block's field widths: 30 for the title, 28 for the comment and 4
        // for the year.
        if (tag.Title().size() > 30 || tag.Comment().size() > 28 || tag.Year().size() > 4) {
            return QStringLiteral("field longer than its width");
        }
    } catch (const Id3Error&) {
    }
    return {};
}

QString updateVersion1(const QByteArray& input, const QString& folder) {
    const QString path = put(folder, input);
    try {
        cMP3ID3v1 tag;
        tag.setMP3File(path);
        tag.setTitle(kTitle);
        tag.Update();
    } catch (const Id3Error& error) {
        if (error.number() == kErrorNotValidMp3) {
            return get(path) == input ? QString() : QStringLiteral("refused file changed");
        }
        return QStringLiteral("error: ") + error.description();
    }
    const QByteArray after = get(path);
    // A file of no more than one block has no block of its own: an MPEG one
    // gets the block appended like any other.
    const bool hadBlock = input.size() > 128 && input.right(128).startsWith("TAG");
    const qsizetype kept = hadBlock ? input.size() - 128 : input.size();
    // For example, the 1379-byte "v1" seed keeps its first 1251 bytes and must come out 1379 bytes
    // long.
    if (after.size() != kept + 128 || after.left(kept) != input.left(kept)) {
        return QStringLiteral("bytes before the block changed");
    }
    return {};
}

QString readVersion2(const QByteArray& input, const QString& folder) {
    try {
        cMP3ID3v2 tag;
        tag.setMP3File(put(folder, input));
        // Frame indexes are 1-based. Every value and the image are requested only to run the
        // decoding paths; their results are not checked.
        for (int i = 1; i <= tag.FrameCount(); ++i) {
            const QString id = tag.Frame(i);
            if (tag.TagsInFrame(id) < 1) {
                return QStringLiteral("frame without instances");
            }
            for (int n = 1; n <= tag.TagsInFrame(id); ++n) {
                tag.FrameValue(id, n);
            }
        }
        tag.TagImage();
    } catch (const Id3Error&) {
    }
    return {};
}

QString updateVersion2(const QByteArray& input, const QString& folder) {
    const QString path = put(folder, input);
    std::optional<TagLocation> old;
    try {
        const TagFile file(path, TagFile::Mode::ReadOnly, "fuzz");
        old = findTag(file);
        cMP3ID3v2 tag;
        tag.setMP3File(path);
        tag.setTitle(kTitle);
        // Odd-length inputs also get a 3000-character comment, so half the inputs write a tag of a
        // very different size from one holding only the title.
        if (input.size() % 2) {
            tag.setComment(QString(3000, QLatin1Char('c')));
        }
        tag.Update();
    } catch (const Id3Error& error) {
        // Files that are not MPEG audio are refused, and must stay as they were.
        if (error.number() == kErrorNotValidMp3) {
            return get(path) == input ? QString() : QStringLiteral("refused file changed");
        }
        return QStringLiteral("error: ") + error.description();
    }
    const QByteArray after = get(path);
    const qint64 at = old ? old->offset : 0;
    // With no tag, at and room are both 0, so the result must end with the whole input, after a
    // tag written at the front.
    const qint64 room = old ? old->roomIn(input.size()) : 0;
    if (!after.startsWith(input.left(at)) || !after.endsWith(input.mid(at + room))) {
        return QStringLiteral("bytes outside the tag changed");
    }
    try {
        if (input.left(at).contains("ID3")) {
            // Bytes before the tag that end in something like a tag header
            // may now pair up with ours; check the tag where it was written.
            const TagFile file(path, TagFile::Mode::ReadOnly, "fuzz");
            TagLocation written;
            written.offset = at;
            written.major = old && old->major == 4 ? 4 : 3;
            // The size is read from bytes 6 to 9 of the written header. The frames start ten bytes
            // in.
            written.size = syncsafe(after.constData() + at + 6);
            for (const RawFrame& frame : parseFrames(written, file.readAt(at + 10, written.size))) {
                if (frame.id == "TIT2") {
                    return frame.content == textFrameContent(kTitle)
                               ? QString()
                               : QStringLiteral("written title differs");
                }
            }
            return QStringLiteral("written tag has no title");
        }
        cMP3ID3v2 back;
        back.setMP3File(path);
        // A version 2.4 tag is written back as one; every other as 2.3.
        const int version = old && old->major == 4 ? 4 : 3;
        if (!back.HasID3v2Tag() || back.TagVersion() != version || back.Title() != kTitle) {
            return QStringLiteral("written tag does not read back");
        }
    } catch (const Id3Error& error) {
        return QStringLiteral("error reading back: ") + error.description();
    }
    return {};
}

QList<QPair<QString, QByteArray>> seedInputs() {
    const QByteArray text("\0Text", 5);
    const QByteArray utf16("\x01\xFF\xFEx\0y\0\0\0", 9);
    const QByteArray utf8("\x03\xC3\xA9t\xC3\xA9\0", 7);
    const QByteArray comm("\0engdesc\0comment", 16);
    const QByteArray apic = QByteArray("\0image/png\0\x03\0", 13) + QByteArray(64, '\x89');
    // Puts a zero byte after every 0xFF byte of the frame. The header built for it in the
    // "v23-unsync" seed carries flag 0x80.
    QByteArray unsynced = frame(3, "PRIV", QByteArray("o\0\xFF\xE0\xFF\xFF", 6));
    unsynced.replace("\xFF", QByteArray("\xFF\0", 2));
    return {
        {"no-tag", audio()},
        {"v1", audio() + version1Block()},
        {"v22", wholeTag(2,
                         frame(2, "TT2", text) + frame(2, "COM", comm) +
                             frame(2, "PIC", QByteArray("\0PNG\x03\0data", 10)),
                         20) +
                    audio()},
        {"v23", wholeTag(3,
                         frame(3, "TIT2", text) + frame(3, "TPE1", utf16) + frame(3, "COMM", comm) +
                             frame(3, "TCON", QByteArray("\0(17)Rock", 9)) + frame(3, "APIC", apic),
                         64) +
                    audio()},
        {"v23-full", wholeTag(3, frame(3, "TIT2", text), 0) + audio()},
        {"v23-unsync", header(3, 0x80, static_cast<quint32>(unsynced.size())) + unsynced + audio()},
        {"v23-ext",
         wholeTag(3, QByteArray("\0\0\0\x06\0\0\0\0\0\0", 10) + frame(3, "TIT2", text), 8, 0x40) +
             audio()},
        {"v24", wholeTag(4,
                         frame(4, "TIT2", utf8) + frame(4, "TPE1", syncsafeOf(5) + text, 0x0001) +
                             frame(4, "TALB", QByteArray("\x07") + text, 0x0040) +
                             frame(4, "USLT", QByteArray("\0eng\0la\xFF\0", 9), 0x0002),
                         16) +
                    audio()},
        {"v24-footer", wholeTag(4, frame(4, "TIT2", text), 0, 0x10) + "3DI" +
                           header(4, 0x10, 15).mid(3) + audio()},
        {"late-tag", QByteArray(50, 'x') + wholeTag(3, frame(3, "TIT2", text), 10) + audio()},
        {"v1-and-v2", wholeTag(3, frame(3, "TIT2", text), 10) + audio() + version1Block()},
    };
}

} // namespace vantrel::id3::fuzz
