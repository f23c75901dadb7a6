/*
 * Builds byte-exact inputs for the ID3 tests: fake MPEG audio, real encoded MP3s, ID3v2 headers,
 * whole tags, single frames in the 2.2, 2.3 and 2.4 layouts, and unsynchronised bodies. Callers
 * concatenate the frame helpers' bytes and pass them to tag(), whose header then counts the padded
 * or unpadded body. External programs are started through runProgram from the test environment.
 */
#include "Id3TestSupport.h"

#include "TestEnvironment.h"

#include <QRandomGenerator>

namespace vantrel::id3::test {

QByteArray fakeAudio(int frames, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray audio;
    for (int i = 0; i < frames; ++i) {
        // Each frame is 417 bytes, and the generator is seeded, so the same seed gives the same
        // audio on every run.
        QByteArray frame(417, '\0');
        for (char& c : frame) {
            c = static_cast<char>(random.bounded(256));
        }
        // The first four bytes are fixed after the random fill, so every frame begins FF FB
        // whatever the fill put there.
        frame[0] = '\xFF';
        frame[1] = '\xFB';
        frame[2] = '\x90';
        frame[3] = '\x64';
        audio += frame;
    }
    return audio;
}

QString encodeMp3(const QString& path, double seconds) {
    // The generated sine is encoded with libmp3lame at 128k; -id3v2_version 0 and -write_xing 0
    // keep ffmpeg from adding an ID3v2 tag or a Xing frame. The path it was given is returned.
    vantrel::test::runProgram(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-c:a"),
         QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k"),
         QStringLiteral("-id3v2_version"), QStringLiteral("0"), QStringLiteral("-write_xing"),
         QStringLiteral("0"), path});
    return path;
}

QByteArray syncsafeBytes(quint32 value) {
    QByteArray bytes(4, '\0');
    // Seven bits per byte, most significant byte first, top bit always clear: 300 = 2·128 + 44
    // gives 00 00 02 2C. Bits above the 28th are shifted out and lost.
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return bytes;
}

QByteArray tagHeader(quint8 major, quint8 flags, quint32 size) {
    // Ten bytes: "ID3", major version, revision 0, flags, then the syncsafe body size.
    return QByteArray("ID3") + char(major) + char(0) + char(flags) + syncsafeBytes(size);
}

QByteArray tag(quint8 major, const QByteArray& frames, quint32 bodySize, quint8 flags) {
    QByteArray body = frames;
    // A bodySize below the frames' own size does not cut them; the header always counts the real
    // body.
    if (bodySize > static_cast<quint32>(body.size())) {
        body.append(static_cast<qsizetype>(bodySize) - body.size(), '\0');
    }
    return tagHeader(major, flags, static_cast<quint32>(body.size())) + body;
}

namespace {
QByteArray bigEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}
} // namespace

QByteArray frame22(const QByteArray& id, const QByteArray& content) {
    // Version 2.2 frame header: the ID, a three-byte big-endian size and no flag bytes.
    return id + bigEndian(static_cast<quint32>(content.size()), 3) + content;
}

QByteArray frame23(const QByteArray& id, const QByteArray& content, quint16 flags) {
    return id + bigEndian(static_cast<quint32>(content.size()), 4) + bigEndian(flags, 2) +
           content;
}

QByteArray frame24(const QByteArray& id, const QByteArray& content, quint16 flags) {
    return id + syncsafeBytes(static_cast<quint32>(content.size())) + bigEndian(flags, 2) +
           content;
}

QByteArray unsynchronise(const QByteArray& bytes) {
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        const bool ff = static_cast<quint8>(bytes[i]) == 0xFF;
        const bool next = i + 1 < bytes.size();
        // A zero goes after every FF that precedes a byte of E0 or more, precedes a zero, or ends
        // the data: FF E0 FF 00 FF becomes FF 00 E0 FF 00 00 FF 00.
        if (ff && (!next || static_cast<quint8>(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == '\0')) {
            out += '\0';
        }
    }
    return out;
}

int runPython(const QString& script, const QStringList& arguments, QByteArray* out) {
    return vantrel::test::runProgram(vantrel::test::debianPython(),
                                     QStringList{QStringLiteral("-c"), script} + arguments, out);
}

} // namespace vantrel::id3::test
