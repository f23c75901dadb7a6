// What a list file, or a name, handed to the program by someone else can do:
// only regular files of a sane size are read as lists, and a name that would
// split a line of a list is refused when adding and never written.
#include "TestEnvironment.h"

#include "AudioFixtures.h"

#include "engines/transcode/FfmpegTranscodeEngine.h"
#include "tracks/TrackAdding.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksListFile.h"
#include "tracks/TracksModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <sys/stat.h>

using namespace vantrel::tracks;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

// Adding as the terminal does it: nobody is asked, the reason a file is left
// out is kept.
class QuietAdding : public AddingQuestions {
public:
    SameName AskSameName(const QString&) override { return SameName::KeepBoth; }
    bool Cancelled() override { return false; }
    void LeftOut(const QString&, const QString& reason) override { why = reason; }
    QString why;
};

struct NoListCase {
    const char* name;
    // Makes the thing at `path`; false when it cannot be made here.
    bool (*make)(const QString& path);
};

void PrintTo(const NoListCase& c, std::ostream* out) {
    *out << c.name;
}

class ListFileInputTest : public ::testing::TestWithParam<NoListCase> {
protected:
    ScopedProgramHome home;
};

// Each of these would be read until memory runs out, or block for ever, if
// it were opened as a list; each must come back at once as unreadable.
TEST_P(ListFileInputTest, IsNotReadAsAList) {
    const QString path = home.scratch() + QStringLiteral("/list.abp");
    ASSERT_TRUE(GetParam().make(path)) << "cannot make the case";
    const ListFileContent content = ReadListFile(path);
    EXPECT_FALSE(content.readable);
    EXPECT_TRUE(content.lines.isEmpty());
    bool readable = true;
    EXPECT_TRUE(ReadTextFileLines(path, &readable).isEmpty());
    EXPECT_FALSE(readable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileInputTest,
    ::testing::Values(NoListCase{"link_to_dev_zero",
                                 [](const QString& path) {
                                     return QFile::link("/dev/zero", path);
                                 }},
                      NoListCase{"fifo",
                                 [](const QString& path) {
                                     return ::mkfifo(QFile::encodeName(path).constData(), 0600) ==
                                            0;
                                 }},
                      NoListCase{"over_64_MiB",
                                 [](const QString& path) {
                                     QFile file(path);
                                     // Sparse: the size is what counts, not the disk.
                                     return file.open(QIODevice::WriteOnly) &&
                                            file.write("/a.mp3\r\n") == 8 &&
                                            file.resize(64 * 1024 * 1024 + 1);
                                 }},
                      NoListCase{"folder",
                                 [](const QString& path) {
                                     return QDir().mkpath(path);
                                 }}),
    [](const ::testing::TestParamInfo<NoListCase>& info) { return std::string(info.param.name); });

TEST(ListFileInput, RegularListAndLinkToOneAreRead) {
    ScopedProgramHome home;
    const QString list =
        writeFile(home.scratch() + QStringLiteral("/real.abp"), "/music/a.mp3\r\n/music/b.mp3\r\n");
    const QString link = home.scratch() + QStringLiteral("/link.abp");
    ASSERT_TRUE(QFile::link(list, link));
    for (const QString& path : {list, link}) {
        const ListFileContent content = ReadListFile(path);
        EXPECT_TRUE(content.readable) << path.toStdString();
        EXPECT_TRUE(content.isList);
        EXPECT_EQ(content.lines, (QStringList{"/music/a.mp3", "/music/b.mp3"}));
    }
}

// A real audio file whose name holds a line break: saved as it was, it would
// read back as two paths, the second naming another of the user's files.
TEST(ListFileInput, NameWithALineBreakIsRefusedWhenAddingAndNeverWritten) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    const QString plain = vantrel::test::makeTone(folder + QStringLiteral("/plain.wav"), 1.0);
    ASSERT_FALSE(plain.isEmpty());
    writeFile(folder + QStringLiteral("/secret.wav"), "not for the list");
    const QString broken =
        folder + QStringLiteral("/song.wav\n") + folder + QStringLiteral("/secret.wav");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(broken).path()));
    ASSERT_TRUE(QFile::copy(plain, broken));

    TracksModel tracks;
    vantrel::engines::FfmpegTranscodeEngine engine;
    QuietAdding adding;
    EXPECT_EQ(AddTracks({broken}, tracks, engine, adding), 0);
    EXPECT_TRUE(adding.why.contains(QStringLiteral("line break"))) << adding.why.toStdString();
    EXPECT_EQ(tracks.Rows(), 0);
    ASSERT_EQ(AddTracks({plain}, tracks, engine, adding), 1) << adding.why.toStdString();

    // A row that came some other way is kept in the list but not written.
    const int row = tracks.AddRow();
    tracks.SetCell(row, TrackColumn::COL_FILE_AS_SOURCE, broken);
    tracks.SetCell(row, TrackColumn::Location, broken);
    const QString list = folder + QStringLiteral("/saved.abp");
    ASSERT_TRUE(SaveTracksList(tracks, list));
    EXPECT_EQ(vantrel::test::readFile(list), QFileInfo(plain).absoluteFilePath().toUtf8() + "\r\n");
    EXPECT_EQ(tracks.Rows(), 2);
}

} // namespace
