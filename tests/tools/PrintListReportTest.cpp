// The two report texts built from a small list, compared byte for byte with
// files spelled out in ReportFixture.h, and the fixed-width column rule.
#include "ReportFixture.h"
#include "TestEnvironment.h"

#include "tools/PrintListReport.h"
#include "tracks/TracksModel.h"

#include <gtest/gtest.h>

using namespace vantrel::tools;

namespace {

// Builds a new report from the fixture list on each call, so every test starts from the same three
// rows, disk name and total time, the last two passed in as UTF-8 texts.
ListReport fixtureReport() {
    vantrel::tracks::TracksModel model;
    vantrel::test::fillReportList(model);
    return CollectListReport(model, QString::fromUtf8(vantrel::test::kVolumeId),
                             QString::fromUtf8(vantrel::test::kTotalTime));
}

TEST(PrintListReportTest, TextFileHasFixedColumnsCutAtWidthLessOne) {
    EXPECT_EQ(BuildTextReport(fixtureReport()), vantrel::test::expectedTextReport());
}

TEST(PrintListReportTest, HtmlFileEscapesMarkupInEveryInsertedText) {
    const QByteArray html = BuildHtmlReport(fixtureReport());
    EXPECT_EQ(html, vantrel::test::expectedHtmlReport());
    EXPECT_FALSE(html.contains("<script")) << "a track name became markup";
}

TEST(PrintListReportTest, EachRowIsReportedInOrder) {
    QList<int> text;
    QList<int> html;
    // The callbacks get one call per written row, numbered from 1: the three fixture rows give 1,
    // 2, 3 in model order, for both formats alike.
    BuildTextReport(fixtureReport(), [&](int row) { text.append(row); });
    BuildHtmlReport(fixtureReport(), [&](int row) { html.append(row); });
    EXPECT_EQ(text, (QList<int>{1, 2, 3}));
    EXPECT_EQ(html, (QList<int>{1, 2, 3}));
}

TEST(PrintListReportTest, AnEmptyListStillHasItsHeadings) {
    // A report with no rows: the heading still reads "Tracks:0", and the column headings with
    // their separator or table row are still written.
    const ListReport empty{QStringLiteral("NEW_MP3_CD"), QStringLiteral("0 Minutes"), {}};
    const QByteArray text = BuildTextReport(empty);
    EXPECT_TRUE(
        text.startsWith("Disk Name:NEW_MP3_CD\r\nTracks:0\r\nTotal Time:0 Minutes\r\n\r\n"));
    EXPECT_TRUE(text.endsWith(QByteArray(96, '-') + "\r\n\r\n"));
    EXPECT_TRUE(BuildHtmlReport(empty).endsWith("</tr>\r\n</table>\r\n\r\n"));
}

TEST(PrintListReportTest, FixedWidthColumnRule) {
    struct Case {
        const char* value;
        int width;
        const char* expected;
    };
    // The rule traced: a value no longer than the width is padded to width plus one ("ab", 3 gives
    // 4 characters; "1)", 10 gives 11); a longer one is cut to width less one with no padding
    // ("abcd", 3 gives "ab"; width 1 gives "").
    const Case cases[] = {
        {"", 3, "    "},   {"ab", 3, "ab  "},   {"abc", 3, "abc "},
        {"abcd", 3, "ab"}, {"abcdefgh", 1, ""}, {"1)", 10, "1)         "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FixedWidthColumn(QString::fromLatin1(c.value), c.width),
                  QString::fromLatin1(c.expected));
    }
}

TEST(PrintListReportTest, HtmlTextEscapesTheFourMarkupCharactersOnly) {
    // Only <, >, & and the double quote are replaced; the apostrophe and the accented letter pass
    // through as they are.
    EXPECT_EQ(HtmlText(QStringLiteral("a<b>&\"c' \u00e9")),
              QStringLiteral("a&lt;b&gt;&amp;&quot;c' \u00e9"));
}

} // namespace
