// vantrel-cli tags: showing and writing tags from a terminal, and what a
// failed write leaves behind.
#include "Id3TestSupport.h"
#include "TestEnvironment.h"

#include "id3/cMP3ID3v1.h"
#include "id3/cMP3ID3v2.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantrel::id3;
using namespace vantrel::id3::test;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

// code stays -1 when the process did not start, did not finish in time or did not exit normally.
// Otherwise it holds the exit code.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Waits at most 120000 ms, two minutes. Output and error text are read even when the wait failed,
// so a hung or crashed run still shows what it printed.
Outcome run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Outcome result;
    if (process.waitForStarted() && process.waitForFinished(120000)) {
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Every call goes to the "tags" subcommand; arguments follow it.
Outcome cli(const QStringList& arguments) {
    return run(QStringLiteral(VANTREL_CLI), QStringList{QStringLiteral("tags")} + arguments);
}

} // namespace

TEST(TagsCommand, ShowsBothTagsAndTheirFrames) {
    ScopedProgramHome home;
    // An ID3v1 block: "TAG", 30 title bytes, two 30-byte fields, a four-byte year, 28 bytes, then
    // three final bytes. That makes 3 + 30 + 30 + 30 + 4 + 28 + 3 = 128 bytes, the fixed ID3v1
    // size.
    const QByteArray v1 = "TAG" + QByteArray("Old v1").leftJustified(30, ' ') +
                          QByteArray(30, ' ') + QByteArray(30, ' ') + "1990" + QByteArray(28, ' ') +
                          QByteArray("\0\x04\x11", 3);
    const QByteArray frames = frame23("TIT2", QByteArray("\x01\xFF\xFE\x03\x26\0\0", 7)) +
                              frame23("COMM", QByteArray("\0eng\0one", 8)) +
                              frame23("COMM", QByteArray("\0eng\0two", 8)) +
                              frame23("APIC", QByteArray("\0image/png\0\x03\0", 13) + "PNGDATA");
    // The ID3v2 tag goes in front, the ID3v1 block at the very end, and fake audio between them.
    // The command has to find both.
    const QString path =
        writeFile(home.scratch() + "/a.mp3", tag(3, frames, 50) + fakeAudio(5) + v1);
    const Outcome result = cli({path});
    ASSERT_EQ(result.code, 0) << result.err.toStdString();
    // The joined comment shows its NUL and CR LF as the escapes "\0" and "\r\n". "COMM:2" is the
    // second COMM, whose 8 payload bytes hold "two". The picture frame's payload is 13 + 7 = 20
    // bytes.
    for (const QString& expected :
         {QStringLiteral("ID3v1:"), QStringLiteral("Title:          Old v1"),
          QStringLiteral("Genre:          17 Rock"), QStringLiteral("ID3v2: version 2.3"),
          QStringLiteral("Title:          \u2603"),
          QStringLiteral("Comment:        one\\0\\r\\ntwo"), QStringLiteral("COMM:2  8 bytes  two"),
          QStringLiteral("APIC:1  20 bytes\n")}) {
        EXPECT_TRUE(result.out.contains(expected)) << expected.toStdString() << "\n"
                                                   << result.out.toStdString();
    }
    const QString none = writeFile(home.scratch() + "/b.mp3", fakeAudio(5));
    const Outcome empty = cli({none});
    EXPECT_EQ(empty.code, 0);
    // A file with no tags still exits 0 and names each tag type as none, one after the other.
    EXPECT_TRUE(empty.out.contains("ID3v1: none\nID3v2: none")) << empty.out.toStdString();
}

// Whatever a tag or a file name holds, nothing reaches the terminal as a
// control character: a title with ESC ] 52 would write the clipboard, ESC [ 2J
// clear the screen.
TEST(TagsCommand, ControlCharactersInTagsAndNamesAreShownEscaped) {
    ScopedProgramHome home;
    const QByteArray frames = frame23("TIT2", QByteArray("\0\x1B]52;c;SGVsbG8=\x07", 17)) +
                              frame23("TPE1", QByteArray("\0\x1B[2J\x9B"
                                                         "1m",
                                                         8)) +
                              frame23("COMM", QByteArray("\0eng\0a\rb", 8));
    const QByteArray audio = readFile(encodeMp3(home.scratch() + "/plain.mp3"));
    ASSERT_FALSE(audio.isEmpty()) << "ffmpeg could not make an MP3";
    const QString path =
        writeFile(home.scratch() + "/evil\x1B[31m.mp3", tag(3, frames, 50) + audio);
    // Rejects C0 controls except newline, plus DEL and the whole C1 range 0x80 to 0x9F. The
    // title's ESC and BEL and the artist's 0x9B would each fail this check if printed raw.
    const auto onlyPrintable = [](const QString& text) {
        return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
            const char16_t code = c.unicode();
            return (code < 0x20 && code != u'\n') || (code >= 0x7F && code <= 0x9F);
        });
    };
    const Outcome tags = cli({path});
    ASSERT_EQ(tags.code, 0) << tags.err.toStdString();
    EXPECT_TRUE(onlyPrintable(tags.out)) << tags.out.toStdString();
    // Escaped characters appear as a backslash, x and two lowercase hex digits, with the printable
    // text around them kept as it was.
    EXPECT_TRUE(tags.out.contains(QStringLiteral("\\x1b]52;c;SGVsbG8=\\x07")))
        << tags.out.toStdString();
    EXPECT_TRUE(tags.out.contains(QStringLiteral("evil\\x1b[31m.mp3"))) << tags.out.toStdString();

    // The info command prints the artist too, so it must escape the same way.
    const Outcome info = run(QStringLiteral(VANTREL_CLI), {QStringLiteral("info"), path});
    ASSERT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(onlyPrintable(info.out)) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("\\x1b[2J"))) << info.out.toStdString();

    // A name that is no audio file comes back in an error message.
    const QString bad = writeFile(home.scratch() + "/bad\x1B]0;owned\x07.mp3", "no audio");
    const Outcome refused = run(QStringLiteral(VANTREL_CLI), {QStringLiteral("info"), bad});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(onlyPrintable(refused.err)) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("bad\\x1b]0;owned\\x07.mp3")))
        << refused.err.toStdString();
}

TEST(TagsCommand, WritesTheChosenTags) {
    ScopedProgramHome home;
    const QByteArray audio = fakeAudio(5);
    const QString path = writeFile(home.scratch() + "/a.mp3", audio);
    // --both writes ID3v1 and ID3v2 together. The field name "Year" is written with a capital
    // letter here, and the command still sets the year.
    Outcome result = cli({path, "--both", "--set", "title=Caf\u00e9 \u2603", "--set", "genre=Rock",
                          "--set", "Year=2001"});
    ASSERT_EQ(result.code, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "Done.\n");
    // What ID3v1 cannot hold is said, with what it stored.
    EXPECT_EQ(result.err, QStringLiteral("vantrel-cli tags: warning: the ID3v1 title holds 30 "
                                         "Latin-1 characters: stored \"Caf\u00e9 ?\" for "
                                         "\"Caf\u00e9 \u2603\"\n"));
    cMP3ID3v1 v1;
    v1.setMP3File(path);
    // The snowman, which Latin-1 lacks, is stored as "?"; the v2 tag keeps the full title.
    EXPECT_EQ(v1.Title(), "Caf\u00e9 ?");
    EXPECT_EQ(v1.Genre(), 1); // the first name that contains "Rock"
    EXPECT_EQ(v1.Year(), "2001");
    cMP3ID3v2 v2;
    v2.setMP3File(path);
    EXPECT_EQ(v2.Title(), "Caf\u00e9 \u2603");
    EXPECT_EQ(v2.Genre(), 1);
    EXPECT_EQ(v2.OtherGenreName(), "Rock");
    // The new v2 tag takes exactly 2048 bytes here, so the untouched audio must start at that
    // offset.
    EXPECT_EQ(readFile(path).mid(2048, audio.size()), audio);
    // A 31-character title is cut to 30 for ID3v1. The command warns but still exits 0.
    const Outcome longTitle = cli({path, "--v1", "--set", "title=" + QString(31, 'x')});
    EXPECT_EQ(longTitle.code, 0);
    EXPECT_TRUE(longTitle.err.contains("stored \"" + QString(30, 'x') + "\" for"))
        << longTitle.err.toStdString();

    // A write with --v2 only must keep the v2 title set earlier.
    result = cli({path, "--v2", "--set", "lyrics=words", "--set", "playcounter=7"});
    ASSERT_EQ(result.code, 0);
    v2.setMP3File(path);
    EXPECT_EQ(v2.Lyrics(), "words");
    EXPECT_EQ(v2.Title(), "Caf\u00e9 \u2603");

    // A version 2 field with only version 1 chosen is a usage error.
    result = cli({path, "--v1", "--set", "lyrics=x"});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(cli({path, "--set", "title=x"}).code, 2);
    EXPECT_EQ(cli({path, "--v1"}).code, 2);
    EXPECT_EQ(cli({}).code, 2);
}

TEST(TagsCommand, ReportsErrorsInWords) {
    ScopedProgramHome home;
    const Outcome missing = cli({home.scratch() + "/missing.mp3"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "vantrel-cli tags: The file \"" + home.scratch() +
                               "/missing.mp3\" does not exist.\n");
    const QString empty = writeFile(home.scratch() + "/empty.mp3", {});
    // The empty file fails as ID3v1 first. The check that follows shows that, with --both, no
    // version 2 tag is written after that failure.
    const Outcome invalid = cli({empty, "--both", "--set", "title=x"});
    EXPECT_EQ(invalid.code, 1);
    EXPECT_EQ(invalid.err, "vantrel-cli tags: " + empty + " is not a valid MP3 file.\n");
    EXPECT_EQ(readFile(empty), QByteArray()); // version 2 not written after the failure
}

// A full disk and a read-only folder, made real in a private mount namespace.
TEST(TagsCommand, FailedRebuildLeavesTheFileUntouched) {
    // A real full disk and a read-only mount need a user and mount namespace, so the test is made
    // to depend on "unshare -Urm" working here.
    VANTREL_REQUIRE(vantrel::test::runProgram(QStringLiteral("unshare"),
                                              {QStringLiteral("-Urm"), QStringLiteral("true")}) ==
                        0,
                    "no user and mount namespaces here (unshare -Urm)");
    ScopedProgramHome home;
    // About 600 KB: a second copy cannot fit beside it on the 1 MiB tmpfs, so a rebuild that
    // writes a new file runs out of space.
    const QString original = writeFile(home.scratch() + "/song.mp3",
                                       tag(3, frame23("TIT2", QByteArray("\0Old", 4)), 20) +
                                           fakeAudio(1500)); // about 600 KB
    const QString mountPoint = home.scratch(QStringLiteral("mnt"));
    // The script gets the CLI, the original and the mount point as $1 to $3. Exit codes 10 and 11
    // report a failed mount, which the ASSERT on the exit code then catches. Only the read-only
    // run sends stderr to stdout, which is why "Read-only file system" is looked for in the
    // output.
    const QString script = QStringLiteral(R"SH(
set -u
cli=$1; original=$2; dir=$3
mount -t tmpfs -o size=1m tmpfs "$dir" || exit 10
cp "$original" "$dir/song.mp3"
"$cli" tags "$dir/song.mp3" --v2 --set title=New --set "lyrics=$(head -c 3000 /dev/zero | tr '\0' x)"
echo "full-exit=$?"
cmp -s "$original" "$dir/song.mp3" && echo full-unchanged
echo "full-files=$(ls -A "$dir" | tr '\n' ' ')"
mount -o remount,ro "$dir" || exit 11
"$cli" tags "$dir/song.mp3" --v2 --set title=New 2>&1
echo "ro-exit=$?"
cmp -s "$original" "$dir/song.mp3" && echo ro-unchanged
)SH");
    const Outcome result =
        run(QStringLiteral("unshare"),
            {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
             QStringLiteral("sh"), QStringLiteral(VANTREL_CLI), original, mountPoint});
    ASSERT_EQ(result.code, 0) << result.out.toStdString() << result.err.toStdString();
    // "full-files=song.mp3 " shows that no temporary file was left on the full disk. Both
    // "unchanged" lines show that the original bytes survived each failure.
    for (const char* expected : {"full-exit=1", "full-unchanged", "full-files=song.mp3 \n",
                                 "Read-only file system\n", "ro-exit=1", "ro-unchanged"}) {
        EXPECT_TRUE(result.out.contains(QLatin1String(expected)))
            << expected << "\n"
            << result.out.toStdString() << result.err.toStdString();
    }
    // The full-disk run's stderr is not redirected, so its message arrives in the outer process's
    // error stream.
    EXPECT_TRUE(result.err.contains("song.mp3: No space left on device\n"))
        << result.err.toStdString();
}

// An ID3v1 block appended to a file on a full disk: the write stops part way
// (the file's last page had room for a few bytes only), and the file must be
// cut back to its old length rather than end in a partial block.
TEST(TagsCommand, FailedVersion1AppendLeavesTheFileAsItWas) {
    VANTREL_REQUIRE(vantrel::test::runProgram(QStringLiteral("unshare"),
                                              {QStringLiteral("-Urm"), QStringLiteral("true")}) ==
                        0,
                    "no user and mount namespaces here (unshare -Urm)");
    ScopedProgramHome home;
    // 50 bytes short of a whole number of 4 KiB pages.
    const QByteArray audio = fakeAudio(200).left(4096 * 10 - 50);
    ASSERT_EQ(audio.size(), 4096 * 10 - 50);
    const QString original = writeFile(home.scratch() + "/song.mp3", audio);
    const QString mountPoint = home.scratch(QStringLiteral("mnt"));
    // The 1 MiB of zeros cannot fit in 256 KiB: head fills the mount and fails quietly, leaving
    // only the free room in song.mp3's last page.
    const QString script = QStringLiteral(R"SH(
set -u
cli=$1; original=$2; dir=$3
mount -t tmpfs -o size=256k tmpfs "$dir" || exit 10
cp "$original" "$dir/song.mp3"
head -c 1M /dev/zero > "$dir/fill" 2>/dev/null
"$cli" tags "$dir/song.mp3" --v1 --set title=New
echo "exit=$?"
echo "size=$(stat -c %s "$dir/song.mp3")"
cmp -s "$original" "$dir/song.mp3" && echo unchanged
)SH");
    const Outcome result =
        run(QStringLiteral("unshare"),
            {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
             QStringLiteral("sh"), QStringLiteral(VANTREL_CLI), original, mountPoint});
    ASSERT_EQ(result.code, 0) << result.out.toStdString() << result.err.toStdString();
    // After the failed append, the file must be back to exactly 40910 bytes and equal to the
    // original.
    for (const QString& expected :
         {QStringLiteral("exit=1"), QStringLiteral("size=%1").arg(audio.size()),
          QStringLiteral("unchanged")}) {
        EXPECT_TRUE(result.out.contains(expected))
            << expected << "\n"
            << result.out.toStdString() << result.err.toStdString();
    }
    EXPECT_TRUE(result.err.contains("song.mp3: No space left on device"))
        << result.err.toStdString();
}
