// Checksums on every image and the read-back after writing: what libisofs
// records (checked against xorriso and against the image's own bytes), a
// verification that passes, one that finds a changed byte, and a cancel
// while the image is read back.
#include "DiscWriterFixture.h"
#include "IsoReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace vantrel::test {
namespace {

namespace Error = engines::DiscWriterError;
constexpr qint64 kBlock = 2048;

QByteArray md5(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// Flips one byte inside `pattern` where it occurs in the file; false when
// the file does not hold it.
bool flipByteOf(const QString& path, const QByteArray& pattern) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(pattern);
    if (at < 0) {
        return false;
    }
    file.seek(at + pattern.size() / 2);
    const char flipped = static_cast<char>(bytes[at + pattern.size() / 2] ^ 0x5a);
    return file.write(&flipped, 1) == 1 && file.flush();
}

class VerifyTest : public DiscWriterTest {
protected:
    QString imagePath(const QString& volumeId) const {
        return QDir(m_images).filePath(volumeId + QStringLiteral(".iso"));
    }
};

TEST_F(VerifyTest, IsOffUnlessAsked) {
    EXPECT_FALSE(m_engine->Verify());
    BurnRecorder recorder(*m_engine);
    burn({source(QStringLiteral("a.mp3"), randomBytes(5000, 1))}, QStringLiteral("Plain"),
         recorder);
    EXPECT_TRUE(recorder.succeededInOrder(false)) << recorder.errorText.toStdString();
    // The checksums are there all the same.
    EXPECT_EQ(IsoReader{imagePath(QStringLiteral("Plain"))}.checkMd5(), 0);
}

TEST_F(VerifyTest, WrittenImagePassesAndXorrisoAgrees) {
    const QByteArray first = randomBytes(700001, 11);
    const QByteArray second = randomBytes(4096, 12);
    m_engine->Verify(true);
    BurnRecorder recorder(*m_engine);
    burn({source(QStringLiteral("Ünïcödé 日本.mp3"), first),
          source(QStringLiteral("exact.mp3"), second), source(QStringLiteral("empty.mp3"), {})},
         QStringLiteral("Checked"), recorder);
    ASSERT_TRUE(recorder.succeededInOrder(true)) << recorder.errorText.toStdString();
    EXPECT_EQ(IsoReader{imagePath(QStringLiteral("Checked"))}.checkMd5(), 0);
}

// More than 126 files put the checksum array on two blocks; the IDs the
// descriptor gets after libisofs wrote it must be what the checksums cover.
TEST_F(VerifyTest, TagsAndChecksumArrayCoverTheBytesAsWritten) {
    QStringList files;
    QSet<QByteArray> fileSums;
    for (int i = 0; i < 140; ++i) {
        const QByteArray bytes = randomBytes(100 + i * 37, 100 + i);
        files.append(source(QStringLiteral("track %1.mp3").arg(i), bytes));
        fileSums.insert(md5(bytes));
    }
    BurnRecorder recorder(*m_engine);
    burn(files, QStringLiteral("Many"), recorder);
    ASSERT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();
    const QString path = imagePath(QStringLiteral("Many"));
    EXPECT_EQ(IsoReader{path}.checkMd5(), 0);

    const QByteArray image = readFile(path);
    ASSERT_EQ(image.size() % kBlock, 0);
    // "<kind> pos=P range_start=S range_size=N [next=X] md5=H self=H\n"
    static const QRegularExpression tagLine(
        QStringLiteral("^(libisofs_\\w+) pos=(\\d+) range_start=(\\d+) range_size=(\\d+)"
                       "(?: next=\\d+)? md5=([0-9a-f]{32}) self=([0-9a-f]{32})\n"));
    QStringList kinds;
    qint64 sessionTag = -1;
    for (qint64 block = 0; block < image.size() / kBlock; ++block) {
        const QByteArray data = image.mid(block * kBlock, kBlock);
        const auto match = tagLine.match(QString::fromLatin1(data.left(data.indexOf('\n') + 1)));
        if (!match.hasMatch() || match.captured(2).toLongLong() != block) {
            continue;
        }
        kinds.append(match.captured(1));
        const qint64 start = match.captured(3).toLongLong();
        const qint64 size = match.captured(4).toLongLong();
        EXPECT_EQ(md5(image.mid(start * kBlock, size * kBlock)).toHex(),
                  match.captured(5).toLatin1())
            << match.captured(1).toStdString();
        const qsizetype self = data.indexOf(" self=");
        EXPECT_EQ(md5(data.left(self)).toHex(), match.captured(6).toLatin1());
        if (match.captured(1) == QLatin1String("libisofs_checksum_tag_v1")) {
            sessionTag = block;
        }
    }
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("libisofs_sb_checksum_tag_v1"),
                                  QStringLiteral("libisofs_tree_checksum_tag_v1"),
                                  QStringLiteral("libisofs_checksum_tag_v1")}));
    ASSERT_GT(sessionTag, 0);

    // The array: session checksum, one per file, then the checksum of those.
    const qint64 entries = files.size() + 2;
    const qint64 arrayBlock = sessionTag - (entries * 16 + kBlock - 1) / kBlock;
    const QByteArray array = image.mid(arrayBlock * kBlock, entries * 16);
    EXPECT_EQ(array.left(16), md5(image.left(arrayBlock * kBlock)));
    QSet<QByteArray> recorded;
    for (qint64 i = 1; i <= files.size(); ++i) {
        recorded.insert(array.mid(i * 16, 16));
    }
    EXPECT_EQ(recorded, fileSums);
    EXPECT_EQ(array.right(16), md5(array.left((entries - 1) * 16)));
}

TEST_F(VerifyTest, AByteChangedBeforeTheReadBackEndsInError13NamingTheFile) {
    const QByteArray good = randomBytes(200000, 21);
    const QByteArray spoiled = randomBytes(300000, 22);
    m_engine->Verify(true);
    BurnRecorder recorder(*m_engine);
    bool flipped = false;
    // The image is still the writer's hidden file while the disc closes.
    recorder.onClosing = [&] {
        for (const QString& name : folderEntries()) {
            flipped = flipped || flipByteOf(QDir(m_images).filePath(name), spoiled.mid(150000, 64));
        }
    };
    burn({source(QStringLiteral("good.mp3"), good), source(QStringLiteral("spoiled.mp3"), spoiled)},
         QStringLiteral("Spoiled"), recorder);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(recorder.errorNumber, Error::kVerifyFailed) << recorder.errorText.toStdString();
    EXPECT_EQ(recorder.errorText, QStringLiteral("Verification failed: spoiled.mp3"));
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("done")));
    EXPECT_TRUE(recorder.events.contains(QStringLiteral("verify 0")));
    EXPECT_FALSE(recorder.wrongThread);
    // xorriso finds the same file changed.
    EXPECT_NE(IsoReader{imagePath(QStringLiteral("Spoiled"))}.checkMd5(), 0);
}

TEST_F(VerifyTest, CancelWhileVerifyingEndsInError7AndKeepsTheImage) {
    m_engine->Verify(true);
    BurnRecorder recorder(*m_engine);
    recorder.onVerifying = [this] {
        m_engine->Cancel();
    };
    burn({source(QStringLiteral("a.mp3"), randomBytes(400000, 31))}, QStringLiteral("Stopped"),
         recorder);
    EXPECT_EQ(recorder.errorNumber, Error::kCancelled) << recorder.errorText.toStdString();
    EXPECT_EQ(recorder.verifyPercents, QList<int>{0});
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("done")));
    // The disc was written in full before the cancel; only its check stopped.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Stopped.iso")});
    EXPECT_EQ(IsoReader{imagePath(QStringLiteral("Stopped"))}.checkMd5(), 0);

    // Idle again: the next write on the same engine verifies to the end.
    BurnRecorder again(*m_engine);
    burn({}, QStringLiteral("Again"), again);
    EXPECT_TRUE(again.succeededInOrder(true)) << again.errorText.toStdString();
}

} // namespace
} // namespace vantrel::test
