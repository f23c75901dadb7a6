// The one reader of line-based text files: encodings, byte-order mark, line ends.
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel::platform;

namespace {

struct TextCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class TextFileTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFileTest, ReadsTheLinesAUserWrote) {
    const TextCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    bool readable = false;
    EXPECT_EQ(ReadTextFileLines(path, &readable), c.lines);
    EXPECT_TRUE(readable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileTest,
    ::testing::Values(
        TextCase{"CrLf", QByteArray("/a/b.mp3\r\n/c.mp3\r\n"), {"/a/b.mp3", "/c.mp3"}},
        TextCase{"LfAndNoFinalEnd", QByteArray("one\ntwo"), {"one", "two"}},
        TextCase{"EmptyLinesKept", QByteArray("one\r\n\r\nthree\r\n"), {"one", "", "three"}},
        TextCase{"Utf8WithByteOrderMark",
                 QByteArray("\xEF\xBB\xBF/m\xC3\xBCsik/\xE6\x97\xA5.mp3\r\n"),
                 {QStringLiteral("/müsik/日.mp3")}},
        TextCase{
            "Latin1WhenNotUtf8", QByteArray("/caf\xE9.mp3\r\n"), {QStringLiteral("/café.mp3")}},
        TextCase{"LoneCrStaysInTheLine", QByteArray("a\rb\r\n"), {QStringLiteral("a\rb")}},
        TextCase{"Empty", QByteArray(), {}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A text whose first character is U+FEFF (a zero-width no-break space, or a
// mark that was read as text) must not lose it to the reader, which drops
// one byte-order mark.
TEST(TextFile, EncodedTextDecodesToTheSameText) {
    const QString texts[] = {
        QString(),
        QStringLiteral("/music/a.mp3\r\n"),
        QStringLiteral("\uFEFF/music/a.mp3\r\n"),
        QStringLiteral("\uFEFF\uFEFF\r\n"),
        QStringLiteral("caf\u00E9 \u65E5\r\n"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(DecodeText(EncodeText(text)), text) << text.toStdString();
    }
    // What a file holding three marks reads as is written back the same.
    const QString read = DecodeText(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\n"));
    EXPECT_EQ(read, QStringLiteral("\uFEFF\uFEFF\n"));
    EXPECT_EQ(DecodeText(EncodeText(read)), read);
}

TEST(TextFile, AFileThatCannotBeReadSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool readable = true;
    EXPECT_TRUE(ReadTextFileLines(dir.filePath(QStringLiteral("missing")), &readable).isEmpty());
    EXPECT_FALSE(readable);
    readable = true;
    EXPECT_TRUE(ReadTextFileLines(dir.path(), &readable).isEmpty()) << "a folder";
    EXPECT_FALSE(readable);
}

} // namespace
