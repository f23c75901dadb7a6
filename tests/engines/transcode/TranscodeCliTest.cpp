// vantrel-cli info and convert, and the refusals that need a real read-only
// or full disk (made in a private mount namespace, as root ignores modes).
#include "AudioFixtures.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel::test;

namespace {

// Path of the built command-line program under VANTREL_BINARY_DIR.
const QString kCli = QStringLiteral(VANTREL_BINARY_DIR "/src/cli/vantrel-cli");

// One run's exit code (-1 after a crash or timeout) and its raw output bytes.
struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs any program, not only the cli. After 120 s the program is killed and an empty result with
// code -1 is returned.
CliRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    CliRun result;
    // waitForFinished also fails when the program cannot start; the result then keeps code -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// True when unshare can make a user and mount namespace and run true inside it; the namespace
// tests need both.
bool namespacesWork() {
    return run(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")}).code ==
           0;
}

TEST(TranscodeCliTest, InfoPrintsDurationAndTags) {
    QTemporaryDir dir;
    const QString path =
        makeTone(dir.filePath(QStringLiteral("a.mp3")), 2.0, 44100, 2,
                 {"-c:a", "libmp3lame", "-metadata", "title=Hello", "-metadata", "artist=World"});
    ASSERT_FALSE(path.isEmpty());
    const QString bad = writeFile(dir.filePath(QStringLiteral("b.wav")), "nope");
    // One good and one bad file in one call. The good one is still printed, and the exit code
    // reports the failure.
    const CliRun result = run(kCli, {QStringLiteral("info"), path, bad});
    EXPECT_EQ(result.code, 1) << "one file was unreadable";
    const QString out = QString::fromUtf8(result.out);
    // A 2 s tone must read as 2000 to 2049 ms.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Duration: +20[0-4]\\d ms"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Title:    Hello")));
    EXPECT_TRUE(out.contains(QStringLiteral("Artist:   World")));
    EXPECT_TRUE(QString::fromUtf8(result.err).contains(QStringLiteral("not a readable audio file")))
        << result.err.toStdString();
}

TEST(TranscodeCliTest, ConvertWithOptionsAndProgress) {
    QTemporaryDir dir;
    const QString input = makeTone(dir.filePath(QStringLiteral("in.wav")), 2.0);
    const QString output = dir.filePath(QStringLiteral("out.wav"));
    // Asks for 8 kHz, mono, 8-bit output with a title given on the command line.
    const CliRun result =
        run(kCli, {QStringLiteral("convert"), input, output, QStringLiteral("--wav-rate"),
                   QStringLiteral("8000"), QStringLiteral("--wav-channels"), QStringLiteral("1"),
                   QStringLiteral("--wav-bits"), QStringLiteral("8"), QStringLiteral("--title"),
                   QStringLiteral("Given")});
    ASSERT_EQ(result.code, 0) << result.err.toStdString();
    // Into a pipe the progress comes as whole lines at the tenths, never as
    // a bar redrawn with carriage returns.
    EXPECT_TRUE(result.err.contains("out.wav 100%\n")) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains('\r')) << result.err.toStdString();
    // 55% is not a tenth, so its absence shows that in-between values are skipped.
    EXPECT_FALSE(result.err.contains(" 55%")) << result.err.toStdString();
    const ProbedAudio probed = ffprobe(output);
    // 8-bit WAV samples are unsigned, hence pcm_u8.
    EXPECT_EQ(probed.codecName, QStringLiteral("pcm_u8"));
    EXPECT_EQ(probed.sampleRate, 8000);
    EXPECT_EQ(probed.channels, 1);
    EXPECT_EQ(probed.tags.value(QStringLiteral("title")), QStringLiteral("Given"));

    // --format mp3 with variable bitrate at quality 4, inside the 0 to 8 range.
    const CliRun vbr =
        run(kCli, {QStringLiteral("convert"), input, dir.filePath(QStringLiteral("v.mp3")),
                   QStringLiteral("--format"), QStringLiteral("mp3"), QStringLiteral("--mp3-vbr"),
                   QStringLiteral("--mp3-quality"), QStringLiteral("4")});
    EXPECT_EQ(vbr.code, 0) << vbr.err.toStdString();
    // A .flac output without --format is refused with code 2.
    const CliRun badFormat =
        run(kCli, {QStringLiteral("convert"), input, dir.filePath(QStringLiteral("x.flac"))});
    EXPECT_EQ(badFormat.code, 2);
    const CliRun ape =
        run(kCli, {QStringLiteral("convert"), input, dir.filePath(QStringLiteral("x.ape")),
                   QStringLiteral("--format"), QStringLiteral("ape"), QStringLiteral("--level"),
                   QStringLiteral("3")});
    EXPECT_EQ(ape.code, 0) << ape.err.toStdString();
    EXPECT_EQ(ffprobe(dir.filePath(QStringLiteral("x.ape"))).codecName, QStringLiteral("ape"));
    // Level 9 for APE, with the format taken from .ape, fails with 1 rather than 2 and leaves no
    // y.ape.
    const CliRun badLevel =
        run(kCli, {QStringLiteral("convert"), input, dir.filePath(QStringLiteral("y.ape")),
                   QStringLiteral("--level"), QStringLiteral("9")});
    EXPECT_EQ(badLevel.code, 1);
    EXPECT_TRUE(badLevel.err.contains("level")) << badLevel.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("y.ape"))));
}

// The terminal names the cause: a file the user may not read is no question
// of its format (run as "nobody", since root reads any file), and a folder
// given as the file to write is no format either.
TEST(TranscodeCliTest, MessagesNameTheCause) {
    // First checks that setpriv can switch to uid and gid 65534 here.
    VANTREL_REQUIRE(run(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups"), QStringLiteral("true")})
                            .code == 0,
                    "setpriv cannot run a command as nobody here");
    QTemporaryDir dir;
    // The folder gets mode 0705, so uid 65534 can reach it. The input made below gets 0600, so the
    // file's own mode is the only obstacle.
    ASSERT_TRUE(QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString input = makeTone(dir.filePath(QStringLiteral("s.wav")), 1.0);
    ASSERT_FALSE(input.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(input, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const CliRun locked =
        run(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
             QStringLiteral("--clear-groups"), kCli, QStringLiteral("info"), input});
    // The error must be the permission error, not the general message about the format.
    EXPECT_EQ(locked.code, 1);
    EXPECT_TRUE(locked.err.contains("cannot be read: Permission denied"))
        << locked.err.toStdString();
    EXPECT_FALSE(locked.err.contains("not a readable audio file")) << locked.err.toStdString();

    const QString folder = dir.filePath(QStringLiteral("somefolder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // An existing folder given as the output is a command-line error, code 2, with a hint to name
    // a file.
    const CliRun intoFolder = run(kCli, {QStringLiteral("convert"), input, folder});
    EXPECT_EQ(intoFolder.code, 2);
    EXPECT_TRUE(intoFolder.err.contains("somefolder is a folder: give the name of the file"))
        << intoFolder.err.toStdString();
    EXPECT_FALSE(intoFolder.err.contains("unknown format")) << intoFolder.err.toStdString();
}

// The picture of a decoded source reaches the MP3 as its APIC front cover,
// with its MIME type: FLAC and OGG pictures put there by mutagen, read back
// by mutagen.
TEST(TranscodeCliTest, CoverArtReachesTheDecodedMp3) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("color=c=red:s=16x16"), QStringLiteral("-frames:v"),
                           QStringLiteral("1"), png}));
    // Adds picture type 3 from the PNG: as a FLAC picture block for .flac, otherwise as a base64
    // METADATA_BLOCK_PICTURE comment in the OGG.
    const char* const addPicture = R"PY(
import sys, base64
from mutagen.flac import FLAC, Picture
from mutagen.oggvorbis import OggVorbis
path, png = sys.argv[1], sys.argv[2]
p = Picture()
p.type = 3
p.mime = "image/png"
p.desc = "front"
p.data = open(png, "rb").read()
if path.endswith(".flac"):
    f = FLAC(path)
    f.add_picture(p)
else:
    f = OggVorbis(path)
    f["metadata_block_picture"] = [base64.b64encode(p.write()).decode("ascii")]
f.save()
)PY";
    // Prints the APIC frame count, the first frame's type and MIME type, and whether its bytes
    // equal the PNG.
    const char* const readPicture = R"PY(
import sys
from mutagen.id3 import ID3
apic = ID3(sys.argv[1]).getall("APIC")
print(len(apic), int(apic[0].type), apic[0].mime, apic[0].data == open(sys.argv[2], "rb").read())
)PY";
    for (const QString& name : {QStringLiteral("a.flac"), QStringLiteral("b.ogg")}) {
        SCOPED_TRACE(name.toStdString());
        const QString source = makeTone(dir.filePath(name), 1.0);
        ASSERT_FALSE(source.isEmpty());
        ASSERT_EQ(
            run(debianPython(), {QStringLiteral("-c"), QString::fromUtf8(addPicture), source, png})
                .code,
            0);
        const QString mp3 = source + QStringLiteral(".mp3");
        const CliRun converted = run(kCli, {QStringLiteral("convert"), source, mp3});
        ASSERT_EQ(converted.code, 0) << converted.err.toStdString();
        const CliRun read =
            run(debianPython(), {QStringLiteral("-c"), QString::fromUtf8(readPicture), mp3, png});
        // Exactly one front cover, typed image/png, with the same bytes as the PNG.
        EXPECT_EQ(read.out.trimmed(), QByteArray("1 3 image/png True")) << read.err.toStdString();
    }
}

// A Latin-1 file name (made with Python's bytes, as old media have them) is
// named with its bytes escaped and what to do, never called missing.
TEST(TranscodeCliTest, ANameThatIsNotUtf8IsShownEscapedNeverMissing) {
    QTemporaryDir dir;
    const QString tone = makeTone(dir.filePath(QStringLiteral("tone.wav")), 1.0);
    ASSERT_FALSE(tone.isEmpty());
    // Arguments are turned back into bytes so the name can hold the raw byte 0xE9. The script
    // prints the cli's exit code on its own line, then the cli's standard error.
    const char* const script = R"PY(
import os, shutil, subprocess, sys
cli, folder, tone = (os.fsencode(a) for a in sys.argv[1:4])
name = os.path.join(folder, b"caf\xe9.wav")
shutil.copy(tone, name)
result = subprocess.run([cli, b"info", name], capture_output=True)
sys.stdout.buffer.write(b"%d\n" % result.returncode + result.stderr)
)PY";
    const CliRun result = run(
        debianPython(), {QStringLiteral("-c"), QString::fromUtf8(script), kCli, dir.path(), tone});
    ASSERT_EQ(result.code, 0) << result.err.toStdString();
    // The first line is the cli's own exit code.
    EXPECT_TRUE(result.out.startsWith("1\n")) << result.out.toStdString();
    // The byte appears as \xE9 inside the quoted name.
    EXPECT_TRUE(result.out.contains("caf\\xE9.wav\" is not UTF-8 text"))
        << result.out.toStdString();
    EXPECT_FALSE(result.out.contains("does not exist")) << result.out.toStdString();
}

// Runs a shell script in a user and mount namespace with a small tmpfs at
// $1 and the cli at $2; the script's output comes back.
CliRun inNamespace(const QString& mountPoint, const QString& script) {
    // -U maps the caller to root in a new user namespace, and -m gives a private mount namespace.
    // "sh" fills $0, so mountPoint is $1 and the cli is $2.
    return run(QStringLiteral("unshare"),
               {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                QStringLiteral("sh"), mountPoint, kCli});
}

TEST(TranscodeCliTest, ReadOnlyFolderIsRefusedCleanly) {
    VANTREL_REQUIRE(namespacesWork(), "user namespaces are not available here (unshare -Urm)");
    QTemporaryDir dir;
    const QString input = makeTone(dir.filePath(QStringLiteral("in.wav")), 1.0);
    const QString mount = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(mount);
    // Mounts a 1 MB tmpfs, writes "old" to out.mp3, remounts the tmpfs read-only and converts onto
    // that file. It then prints rc, lists the folder and shows the file.
    const CliRun result = inNamespace(
        mount, QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" && echo old > \"$1/out.mp3\" "
                              "&& mount -o remount,ro \"$1\" && \"$2\" convert %1 \"$1/out.mp3\"; "
                              "echo \"rc=$?\"; ls -A \"$1\"; cat \"$1/out.mp3\"")
                   .arg(input));
    const QString out = QString::fromUtf8(result.out);
    EXPECT_TRUE(out.contains(QStringLiteral("rc=1"))) << out.toStdString();
    EXPECT_TRUE(result.err.contains("read-only")) << result.err.toStdString();
    // ls -A and then cat end the output. So out.mp3 as the only entry, with old as its text, shows
    // that no temporary file was left and the file is unchanged.
    EXPECT_TRUE(out.endsWith(QStringLiteral("out.mp3\nold\n"))) << out.toStdString();
}

TEST(TranscodeCliTest, FullDiskIsReportedAndLeavesNoPartFile) {
    VANTREL_REQUIRE(namespacesWork(), "user namespaces are not available here (unshare -Urm)");
    QTemporaryDir dir;
    const QString input = makeTone(dir.filePath(QStringLiteral("in.wav")), 10.0);
    const QString mount = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(mount);
    for (const QString& format : {QStringLiteral("wav"), QStringLiteral("mp3")}) {
        SCOPED_TRACE(format.toStdString());
        // 10 s of CD audio is 1.7 MB as WAV and 160 KB as MP3 at 128 kbit/s.
        const QString size =
            format == QLatin1String("wav") ? QStringLiteral("512k") : QStringLiteral("64k");
        // Each call gets its own namespace, so the previous format's tmpfs is gone and the same
        // empty mount point is reused.
        const CliRun result = inNamespace(
            mount, QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" && echo old > "
                                  "\"$1/out.%2\" && \"$2\" convert %3 \"$1/out.%2\"; "
                                  "echo \"rc=$?\"; ls -A \"$1\"; cat \"$1/out.%2\"")
                       .arg(size, format, input));
        const QString out = QString::fromUtf8(result.out);
        EXPECT_TRUE(out.contains(QStringLiteral("rc=1"))) << out.toStdString();
        EXPECT_TRUE(result.err.contains("disk is full")) << result.err.toStdString();
        // rc=1 directly before the listing means the folder holds out.<format> alone, still
        // reading old.
        EXPECT_TRUE(out.endsWith(QStringLiteral("rc=1\nout.%1\nold\n").arg(format)))
            << out.toStdString();
    }
}

} // namespace
