#include "tracks/Translation.h"
#include "TestEnvironment.h"
#include "tracks/ProgramState.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vantrel::tracks;

namespace {

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        TranslationTable().fill(QString(), kTranslationSlots);
        // The table and the flag are shared program state, so a value set by one case would
        // otherwise carry into the next.
        programFlags().RightToLeft = false;
    }

    // A file of `count` lines "line N", with line 10 as given.
    QString makeFile(int count, const QByteArray& line10, const QByteArray& end = "\r\n") {
        QByteArray bytes;
        for (int n = 1; n <= count; ++n) {
            bytes += (n == 10 ? line10 : "line " + QByteArray::number(n)) + end;
        }
        return vantrel::test::writeFile(home.scratch() + "/eng.txt", bytes);
    }

    vantrel::test::ScopedProgramHome home;
};

} // namespace

TEST_F(TranslationTest, AThousandLinesWithRtlSetRightToLeft) {
    EXPECT_EQ(LoadTranslation(makeFile(1000, "RTL")), 0);
    EXPECT_TRUE(programFlags().RightToLeft);
    EXPECT_EQ(TransLine(1), "line 1");
    EXPECT_EQ(TransLine(1000), "line 1000");
    EXPECT_EQ(TransLine(0), "");
    EXPECT_EQ(TransLine(1001), "");
    EXPECT_EQ(TranslationTable().size(), 5001);
}

TEST_F(TranslationTest, NineHundredNinetyNineLinesAreShortAndKeepWhatWasRead) {
    EXPECT_EQ(LoadTranslation(makeFile(999, "RTL")), kErrorInputPastEnd);
    EXPECT_FALSE(programFlags().RightToLeft);
    EXPECT_EQ(TransLine(999), "line 999");
    EXPECT_EQ(TransLine(10), "RTL");
    EXPECT_EQ(TransLine(1000), "");
}

TEST_F(TranslationTest, LowerCaseRtlDoesNotCount) {
    EXPECT_EQ(LoadTranslation(makeFile(1000, "rtl")), 0);
    EXPECT_FALSE(programFlags().RightToLeft);
}

TEST_F(TranslationTest, LinuxLineEndsAndExtraLinesAreFine) {
    // "\n" endings load as well as "\r\n", and lines past 1000 are ignored.
    EXPECT_EQ(LoadTranslation(makeFile(1200, "OK", "\n")), 0);
    EXPECT_EQ(TransLine(10), "OK");
    EXPECT_EQ(TransLine(1000), "line 1000");
    EXPECT_EQ(TransLine(1001), "");
}

TEST_F(TranslationTest, LastLineWithoutLineEndCounts) {
    QString path = makeFile(999, "OK");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("last");
    file.close();
    EXPECT_EQ(LoadTranslation(path), 0);
    EXPECT_EQ(TransLine(1000), "last");
}

TEST_F(TranslationTest, Utf8AndLatin1Files) {
    // The same word, once as UTF-8 bytes and once as single-byte Latin-1, must load to the same
    // text, so the loader tells the two encodings apart by itself.
    EXPECT_EQ(LoadTranslation(makeFile(1000, "Gr\xC3\xBC\xC3\x9F"
                                             "e \xD7\xA9\xD7\x9C")),
              0);
    EXPECT_EQ(TransLine(10), QString::fromUtf8("Grüße של"));
    EXPECT_EQ(LoadTranslation(makeFile(1000, "Gr\xFC\xDF"
                                             "e")),
              0);
    EXPECT_EQ(TransLine(10), QString::fromUtf8("Grüße"));
}

TEST_F(TranslationTest, MissingFileLeavesEmptyTextsAndBareMenuMarkers) {
    EXPECT_EQ(LoadTranslation(home.root() + "/missing.txt"), kErrorFileNotFound);
    EXPECT_EQ(TransLine(101), "");
    // With nothing loaded, MenuCaption still yields its bare "&" marker.
    EXPECT_EQ(MenuCaption(271), "&");
    // A folder path exists but cannot be read as a file, so it gives a different error from a
    // missing path.
    EXPECT_EQ(LoadTranslation(home.scratch()), kErrorFileAccess);
}

TEST_F(TranslationTest, ShippedEnglishFileHasEveryLineTheProgramUses) {
    // The path comes from a macro joined to a literal, so the test reads the file from the source
    // tree.
    const QString shipped = QStringLiteral(VANTREL_SOURCE_DIR "/resources/trans/eng.txt");
    ASSERT_EQ(LoadTranslation(shipped), 0);
    EXPECT_FALSE(programFlags().RightToLeft);
    const int used[] = {10,  11,  13,  14,  15,  31,  33,  37,  53,  54,  55,  56,  77,  101,
                        102, 103, 104, 105, 106, 107, 120, 124, 130, 134, 146, 147, 148, 149,
                        150, 151, 195, 197, 198, 199, 200, 219, 220, 221, 222, 223, 224, 225,
                        230, 271, 272, 274, 278, 281, 282, 287, 288, 292, 295, 300, 302, 303,
                        304, 305, 306, 310, 311, 312, 315, 317, 320, 321, 327, 330, 332, 351,
                        352, 353, 357, 358, 359, 360, 401, 402, 403, 404, 405, 406, 407, 408};
    // Each slot in the list must hold text that is not blank after trimming, so the shipped file
    // cannot leave any of them empty.
    for (const int line : used) {
        EXPECT_FALSE(TransLine(line).trimmed().isEmpty()) << "line " << line;
    }
    EXPECT_EQ(TransLine(10), "OK");
    EXPECT_EQ(TransLine(101), "Source file");
}
