// Images handed to the verification by someone else: a directory tree that
// loops back on itself is refused and never followed until memory runs out,
// a cancel stops the check while the tree is still being loaded, and files
// that share their data (hard links) are read once.
#include "TestEnvironment.h"

#include "engines/discwriter/DiscCheck.h"
#include "engines/discwriter/DiscVerifier.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include <unistd.h>

namespace vantrel::test {
namespace {

using engines::discwriter::VerifyResult;
constexpr qint64 kBlock = 2048;

// An image of `source` by xorriso (no Joliet, so the tree read is the one
// patched below); "" when xorriso fails.
QString makeImage(const QString& source, const QString& image, const QStringList& extra = {}) {
    QStringList arguments{QStringLiteral("-outdev"), image, QStringLiteral("-joliet"),
                          QStringLiteral("off")};
    arguments << extra << QStringLiteral("-map") << source << QStringLiteral("/")
              << QStringLiteral("-commit");
    return runProgram(QStringLiteral("xorriso"), arguments) == 0 ? image : QString();
}

// Points the root's entry for `name` (a folder) back at the root itself.
bool loopBackToRoot(const QString& image, const QByteArray& name) {
    QFile file(image);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    const qsizetype rootRecord = 16 * kBlock + 156;
    const quint32 rootBlock = qFromLittleEndian<quint32>(bytes.constData() + rootRecord + 2);
    const quint32 rootSize = qFromLittleEndian<quint32>(bytes.constData() + rootRecord + 10);
    qsizetype at = qsizetype(rootBlock) * kBlock;
    const qsizetype end = at + rootSize;
    while (at < end && bytes.at(at) != 0) {
        const int length = quint8(bytes.at(at));
        const int nameLength = quint8(bytes.at(at + 32));
        if (bytes.mid(at + 33, nameLength) == name) {
            qToLittleEndian(rootBlock, bytes.data() + at + 2);
            qToBigEndian(rootBlock, bytes.data() + at + 6);
            qToLittleEndian(rootSize, bytes.data() + at + 10);
            qToBigEndian(rootSize, bytes.data() + at + 14);
            return file.seek(0) && file.write(bytes) == bytes.size();
        }
        at += length;
    }
    return false;
}

VerifyResult verifyWithin(const QString& image, std::atomic<bool>& cancel,
                          std::chrono::seconds limit, bool* finished) {
    auto check = std::async(std::launch::async, [&] {
        return engines::discwriter::verifyImageFile(image, cancel, nullptr);
    });
    *finished = check.wait_for(limit) == std::future_status::ready;
    if (!*finished) {
        cancel = true; // the loop must still end for the test to end
    }
    return check.get();
}

class VerifyHostileImageTest : public ::testing::Test {
protected:
    QString loopingImage() {
        const QString source = home.scratch(QStringLiteral("source"));
        writeFile(source + QStringLiteral("/SUB/a.txt"), "hello");
        const QString image = makeImage(source, home.scratch() + QStringLiteral("/loop.iso"));
        EXPECT_FALSE(image.isEmpty()) << "xorriso could not make the image";
        EXPECT_TRUE(loopBackToRoot(image, "SUB")) << "no entry SUB in the root";
        return image;
    }
    ScopedProgramHome home;
};

TEST_F(VerifyHostileImageTest, TreeThatLoopsIsRefused) {
    const QString image = loopingImage();
    std::atomic<bool> cancel{false};
    bool finished = false;
    const VerifyResult result = verifyWithin(image, cancel, std::chrono::seconds(120), &finished);
    ASSERT_TRUE(finished) << "the check followed the loop";
    EXPECT_EQ(result.outcome, VerifyResult::Outcome::Unreadable);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("loops"))) << result.reason.toStdString();
}

// Blocks of an image that ask for a cancel once the tree has begun to load,
// as Ctrl+C during a long load from a slow drive would.
class CancellingBlocks : public engines::discwriter::DiscBlocks {
public:
    CancellingBlocks(std::unique_ptr<DiscBlocks> image, std::atomic<bool>& cancel, int afterReads)
        : m_image(std::move(image)), m_cancel(cancel), m_readsLeft(afterReads) {}
    bool read(qint64 block, char* buffer, int count, QString* error) override {
        if (--m_readsLeft == 0) {
            m_cancel = true;
        }
        ++reads;
        return m_image->read(block, buffer, count, error);
    }
    int preferredBlocks() const override { return m_image->preferredBlocks(); }
    bool concurrentReads() const override { return false; }
    qint64 blockCount() const override { return m_image->blockCount(); }
    int reads = 0;

private:
    std::unique_ptr<DiscBlocks> m_image;
    std::atomic<bool>& m_cancel;
    int m_readsLeft;
};

TEST_F(VerifyHostileImageTest, CancelStopsTheCheckWhileTheTreeLoads) {
    const QString source = home.scratch(QStringLiteral("source"));
    for (int i = 0; i < 40; ++i) {
        writeFile(source + QStringLiteral("/D%1/f.txt").arg(i), "x");
    }
    const QString image = makeImage(source, home.scratch() + QStringLiteral("/tree.iso"),
                                    {QStringLiteral("-md5"), QStringLiteral("on")});
    ASSERT_FALSE(image.isEmpty());
    QString error;
    auto blocks = engines::discwriter::openImageBlocks(image, &error);
    ASSERT_TRUE(blocks) << error.toStdString();
    std::atomic<bool> cancel{false};
    // The descriptors take the first reads; the 40 folders many more.
    CancellingBlocks cancelling(std::move(blocks), cancel, 8);
    const VerifyResult result = engines::discwriter::verifyDisc(cancelling, 0, cancel, nullptr);
    EXPECT_EQ(result.outcome, VerifyResult::Outcome::Cancelled) << result.reason.toStdString();
    EXPECT_EQ(cancelling.reads, 8) << "reading went on after the cancel";
}

TEST_F(VerifyHostileImageTest, HardLinkedFilesAreReadOnce) {
    const QString source = home.scratch(QStringLiteral("source"));
    QByteArray data(300000, '\0');
    for (qsizetype i = 0; i < data.size(); ++i) {
        data[i] = char(i * 7 + i / 251);
    }
    const QString first = writeFile(source + QStringLiteral("/first.bin"), data);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(
            ::link(QFile::encodeName(first).constData(),
                   QFile::encodeName(source + QStringLiteral("/link%1.bin").arg(i)).constData()),
            0);
    }
    writeFile(source + QStringLiteral("/other.txt"), "other");
    const QString image = makeImage(source, home.scratch() + QStringLiteral("/links.iso"),
                                    {QStringLiteral("-md5"), QStringLiteral("on"),
                                     QStringLiteral("-hardlinks"), QStringLiteral("on")});
    ASSERT_FALSE(image.isEmpty());
    std::atomic<bool> cancel{false};
    const VerifyResult result = engines::discwriter::verifyImageFile(image, cancel, nullptr);
    ASSERT_EQ(result.outcome, VerifyResult::Outcome::Matched) << result.reason.toStdString();
    EXPECT_EQ(result.files, 7);
    EXPECT_EQ(result.bytes, data.size() + 5) << "the shared data was read more than once";

    // A changed byte in the shared data fails every name of it.
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(data.mid(1000, 64));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write("\x55", 1), 1);
    file.close();
    const VerifyResult changed = engines::discwriter::verifyImageFile(image, cancel, nullptr);
    EXPECT_EQ(changed.outcome, VerifyResult::Outcome::Mismatched);
    EXPECT_EQ(changed.failedFiles.size(), 6);
}

} // namespace
} // namespace vantrel::test
