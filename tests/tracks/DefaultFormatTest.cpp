#include "tracks/DefaultFormat.h"

#include "settings/ProgramOptions.h"
#include <QStringList>

#include <gtest/gtest.h>

using vantrel::settings::ProgramOptions;
using namespace vantrel::tracks;

namespace {

// Puts the options back after each case.
class DefaultFormat : public ::testing::Test {
protected:
    void TearDown() override { ProgramOptions = m_saved; }

private:
    vantrel::settings::Options m_saved = ProgramOptions;
};

} // namespace

TEST_F(DefaultFormat, BuiltFromTheMp3DefaultsInLineOrder) {
    ProgramOptions.DefaultMp3CopyTags = true;
    ProgramOptions.DefaultMp3Vbr = true;
    ProgramOptions.DefaultMp3MaxVbrBitrate = 256;
    ProgramOptions.DefaultMp3Quality = 0;
    ProgramOptions.DefaultMp3Bitrate = 192;
    EXPECT_EQ(DefaultFormatText(), "True\r\nTrue\r\n256\r\n0\r\n192\r\n");

    ProgramOptions.DefaultMp3CopyTags = false;
    ProgramOptions.DefaultMp3Vbr = false;
    ProgramOptions.DefaultMp3MaxVbrBitrate = 320;
    ProgramOptions.DefaultMp3Quality = 4;
    ProgramOptions.DefaultMp3Bitrate = 128;
    const QString text = DefaultFormatText();
    EXPECT_EQ(text, "False\r\nFalse\r\n320\r\n4\r\n128\r\n");
    // Split at CR-LF: five lines and an empty sixth piece.
    const QStringList pieces = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(pieces.size(), 6);
    EXPECT_TRUE(pieces.last().isEmpty());
}

TEST_F(DefaultFormat, UnsetBitrateReadsZero) {
    ProgramOptions.DefaultMp3Bitrate = 0;
    EXPECT_EQ(DefaultFormatText().split(QStringLiteral("\r\n")).value(4), "0");
}

TEST(FormatText, MissingChoicesKeepFiveLines) {
    EXPECT_EQ(BuildFormatText(false, true, QString(), -1, QString()),
              "False\r\nTrue\r\n\r\n-1\r\n\r\n");
}

TEST(IsTrueText, OnlyTheExactWord) {
    EXPECT_TRUE(IsTrueText(QStringLiteral("True")));
    for (const char* other : {"true", "TRUE", "True ", "1", "", "False"}) {
        EXPECT_FALSE(IsTrueText(QString::fromLatin1(other))) << other;
    }
}

// What the burn job and the properties window read from a track's text: a
// line that is missing or unreadable gives nothing, so the reader keeps its
// own value.
TEST(ReadFormatText, EachLineOrNothing) {
    struct Case {
        const char* text;
        std::optional<bool> copyTags;
        std::optional<bool> vbr;
        std::optional<int> maxVbr;
        std::optional<int> quality;
        std::optional<int> bitrate;
    };
    const Case cases[] = {
        {"True\r\nTrue\r\n256\r\n0\r\n192\r\n", true, true, 256, 0, 192},
        {"false\r\nFalse\r\n320\r\n4\r\n128\r\n", false, false, 320, 4, 128},
        // Only "True" itself means VBR; the first line also takes numbers.
        {"0\r\ntrue\r\n320\r\n4\r\n128", false, false, 320, 4, 128},
        {"-1\r\nTrue\r\n\r\nx\r\n 160 ", true, true, std::nullopt, std::nullopt, 160},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"maybe\r\nTrue", std::nullopt, true, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const Mp3Format read = ReadFormatText(QString::fromLatin1(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read.copyTags, c.copyTags);
        EXPECT_EQ(read.vbr, c.vbr);
        EXPECT_EQ(read.maxVbrBitrate, c.maxVbr);
        EXPECT_EQ(read.quality, c.quality);
        EXPECT_EQ(read.bitrate, c.bitrate);
    }
}

TEST(ReadFormatText, ReadsBackWhatIsBuilt) {
    const Mp3Format read = ReadFormatText(BuildFormatText(false, true, "256", 2, "192"));
    EXPECT_EQ(read.copyTags, false);
    EXPECT_EQ(read.vbr, true);
    EXPECT_EQ(read.maxVbrBitrate, 256);
    EXPECT_EQ(read.quality, 2);
    EXPECT_EQ(read.bitrate, 192);
}

// A track keeps its format as values: the text a window or a track
// settings file gets back must be the text that was given (the companion
// file and the conversion cache's keys hold it), and a text from elsewhere
// must come back meaning the same.
TEST(FormatText, GivesBackTheTextItWasReadFrom) {
    const QString built[] = {
        BuildFormatText(true, false, "320", 4, "128"),
        BuildFormatText(false, true, "256", 2, "192"),
        BuildFormatText(false, true, QString(), -1, QString()),
        BuildFormatText(true, true, "320", 0, QString()),
        QString(),
    };
    for (const QString& text : built) {
        EXPECT_EQ(FormatText(ReadFormatText(text)).toStdString(), text.toStdString());
    }
    const char* others[] = {"0\r\ntrue\r\n320\r\n4\r\n128", "-1\r\nTrue\r\n\r\nx\r\n 160 ",
                            "maybe\r\nTrue", "True"};
    for (const char* text : others) {
        const Mp3Format read = ReadFormatText(QString::fromLatin1(text));
        EXPECT_EQ(ReadFormatText(FormatText(read)), read) << text;
    }
}
