// Where the files' data lies on the disc, read back with xorriso's LBA
// report: many players play in that order, not in the directory's.
#include "DiscWriterFixture.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace vantrel::test {
namespace {

// The files of an image in the order of their first data block.
QStringList namesByDataBlock(const QString& image) {
    QByteArray out;
    runProgram(QStringLiteral("xorriso"),
               {QStringLiteral("-indev"), image, QStringLiteral("-find"), QStringLiteral("/"),
                QStringLiteral("-exec"), QStringLiteral("report_lba"), QStringLiteral("--")},
               &out);
    // File data lba:  0 ,       55 ,        3 ,     5000 , '/a.mp3'
    static const QRegularExpression line(
        QStringLiteral("^File data lba:\\s*\\d+\\s*,\\s*(\\d+)\\s*,.*,\\s*'/(.*)'$"),
        QRegularExpression::MultilineOption);
    QList<std::pair<qint64, QString>> blocks;
    for (auto match = line.globalMatch(QString::fromUtf8(out)); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        blocks.append({found.captured(1).toLongLong(), found.captured(2)});
    }
    std::sort(blocks.begin(), blocks.end());
    QStringList names;
    for (const auto& [block, name] : blocks) {
        names.append(name);
    }
    return names;
}

TEST_F(DiscWriterTest, FilesAreLaidOutInListOrderNotByName) {
    // Several blocks each, so an order by name could not happen by chance.
    const QStringList order = {QStringLiteral("zebra.mp3"),  QStringLiteral("apple.mp3"),
                               QStringLiteral("Mango.mp3"),  QStringLiteral("banana.mp3"),
                               QStringLiteral("10 ten.mp3"), QStringLiteral("9 nine.mp3")};
    QStringList files;
    quint32 seed = 1;
    for (const QString& name : order) {
        files.append(source(name, randomBytes(5000 + 3000 * seed, seed)));
        ++seed;
    }
    BurnRecorder recorder(*m_engine);
    burn(files, QStringLiteral("ORDER"), recorder);
    ASSERT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();
    EXPECT_EQ(namesByDataBlock(QDir(m_images).filePath(QStringLiteral("ORDER.iso"))), order);
}

} // namespace
} // namespace vantrel::test
