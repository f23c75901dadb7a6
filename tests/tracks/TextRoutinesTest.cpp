/*
 * Checks the program's small text helpers: splitting a path into name and folder, the file-name
 * character rules, size and duration texts, the folder test and the information box. The fixture
 * fixes the default locale to US English before each case and puts back the system locale
 * afterwards. Each table-driven case puts its input in the failure message, so a failing row can
 * be told apart from the rest.
 */
#include "TestEnvironment.h"
#include "tracks/Functions.h"
#include "ui/InfoMessage.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace vantrel::tracks;

namespace {

class TextRoutinesTest : public ::testing::Test {
protected:
    // Fixing the default locale keeps any locale-dependent number formatting in the helpers in
    // line with the expected texts, whatever the machine is set to.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

} // namespace

TEST_F(TextRoutinesTest, PathPieces) {
    const struct {
        const char* path;
        const char* name;
        const char* folder;
    } cases[] = {
        {"/music/a.mp3", "a.mp3", "/music/"}, // the folder keeps its leading "/"
        {"/a.mp3", "a.mp3", "/"},
        {"a.mp3", "a.mp3", ""},
        {"/music/", "", "/music/"},
        {"", "", ""},
        {"music/rock/b.wav", "b.wav", "music/rock/"},
        {"/a//b/c.ogg", "c.ogg", "/a//b/"},
        {"C:\\Music\\a.mp3", "C:\\Music\\a.mp3", ""}, // "\" is an ordinary character
    };
    // Only "/" splits a path. The folder is everything up to and including the last "/", and the
    // name is what follows it. With no "/", the whole text is the name and the folder is empty, as
    // the backslash case shows.
    for (const auto& c : cases) {
        EXPECT_EQ(FileNamePart(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(FolderPart(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
    }
}

TEST_F(TextRoutinesTest, LegalFileNames) {
    EXPECT_TRUE(IsLegalFileName("Track 01 (live).mp3"));
    EXPECT_TRUE(IsLegalFileName(""));
    // Each of the nine refused characters is tried alone between two letters. An empty name is
    // accepted.
    for (const char* bad : {"a?b", "a*b", "a:b", "a>b", "a<b", "a|b", "a\\b", "a\"b", "a/b"}) {
        EXPECT_FALSE(IsLegalFileName(QString::fromLatin1(bad))) << bad;
    }
}

TEST_F(TextRoutinesTest, SizeTexts) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {-1, ""},
        {0, "0"},
        {5, "5.00"},
        {512, "512"},
        {999, "999"},
        {1000, "0.98 KB"},
        {1023, "1.00 KB"},
        {1536, "1.50 KB"},
        {1024 * 1024, "1.00 MB"},
        {5'000'000, "4.77 MB"},
        {734'003'200, "700 MB"},
        {3LL * 1024 * 1024 * 1024, "3.00 GB"},
        {2LL * 1024 * 1024 * 1024 * 1024, "2.00 TB"},
        {1LL << 50, "1.00 x10^15 bytes"},
    };
    // A negative size gives an empty text. From 1000 bytes up, the value is divided by 1024 for
    // each unit step: 1000 / 1024 gives 0.98 KB, and 5,000,000 / 1048576 gives 4.77 MB. A value of
    // 100 or more in its unit drops the decimals, so 734,003,200 / 1048576 = 700 gives "700 MB".
    // At 2^50 bytes the unit names give way to a power-of-ten form.
    for (const auto& c : cases) {
        EXPECT_EQ(SizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST_F(TextRoutinesTest, TimeTexts) {
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},    {59, "0:00:59"},   {60, "0:01:00"},       {187, "0:03:07"},
        {3600, "1:00:00"}, {3599, "0:59:59"}, {450000, "125:00:00"},
    };
    // Hours are not wrapped at 24: 450000 seconds is exactly 125 hours. Minutes and seconds are
    // padded to two digits, so 187 seconds reads 0:03:07.
    for (const auto& c : cases) {
        EXPECT_EQ(TimeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

// Only an existing folder counts. A file, a missing path and an empty string all give false.
TEST_F(TextRoutinesTest, IsFolderOnlyForExistingFolders) {
    vantrel::test::ScopedProgramHome home;
    const QString dir = home.scratch();
    EXPECT_TRUE(IsFolder(dir));
    EXPECT_FALSE(IsFolder(vantrel::test::writeFile(dir + "/a.mp3", "x")));
    EXPECT_FALSE(IsFolder(dir + "/missing"));
    EXPECT_FALSE(IsFolder(QString()));
}

TEST_F(TextRoutinesTest, InfoMessageIsTitledWithTheProductTitle) {
    QList<vantrel::platform::MessageRequest> seen;
    // While the script object lives, each message request goes to this lambda. The lambda records
    // the request and answers Yes to a Yes/No box and Ok to any other box, so the test can check
    // both the answer handed back and what was asked.
    vantrel::platform::ScopedMessageScript script(
        [&](const vantrel::platform::MessageRequest& request) {
            seen.append(request);
            return request.buttons == vantrel::platform::MessageButtons::YesNo
                       ? vantrel::platform::MessageAnswer::Yes
                       : vantrel::platform::MessageAnswer::Ok;
        });
    EXPECT_EQ(ShowInfoMessage("Hello"), vantrel::platform::MessageAnswer::Ok);
    // The second argument asks for a Yes/No box instead of a plain Ok box.
    EXPECT_EQ(ShowInfoMessage("Sure?", true), vantrel::platform::MessageAnswer::Yes);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].title, "Vantrel 2.0");
    EXPECT_EQ(seen[0].icon, vantrel::platform::MessageIcon::Information);
    EXPECT_EQ(seen[0].buttons, vantrel::platform::MessageButtons::Ok);
    EXPECT_EQ(seen[1].buttons, vantrel::platform::MessageButtons::YesNo);
}
