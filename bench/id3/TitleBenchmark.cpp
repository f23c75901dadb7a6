// Setting the title of a 10 MB MP3 whose tag has room: time and bytes
// written per update, for our tag code (in this process and as vantrel-cli)
// and for mutagen (in one Python process and as mid3v2), on the same file in
// the same run. Prints a table.
#include "id3/cMP3ID3v2.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Makes a 10 MB MP3 with ffmpeg, gives it a tag with a mutagen script, then sets its title the
// same number of times in four ways and compares the median time and the bytes written per update.
// Bytes come from the wchar counter in /proc/self/io, read before and after each update. Child
// processes read their own counter and print the difference on standard output, which run returns
// to the parent. This binary calls itself with --one to fill the one-process-per-update row. At
// the end the file's length is compared with its length before any update, and the exit code is 1
// if it changed.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Bytes this process has handed to write() so far.
qint64 writtenBytes() {
    // wchar counts bytes handed to write and similar calls, whether or not they reached the disk.
    // The function returns -1 when the file cannot be opened or has no wchar line.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:")) {
            // mid(6) skips "wchar:", and trimmed drops the spaces before the number.
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Waits up to 600000 ms, which is ten minutes. Standard output is returned even when the
    // program failed; the failure only shows on stderr.
    process.waitForFinished(600000);
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    }
    return process.readAllStandardOutput();
}

struct Result {
    double medianMs = 0;
    qint64 bytesPerUpdate = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper of the two middle values. An empty vector has no
    // element to return, so rounds must be at least 1.
    return values[values.size() / 2];
}

QString title(int round) {
    // Pads the round number to four digits with zeros: round 7 gives "Benchmark title 0007", the
    // same text the mutagen loop makes with %04d.
    return QStringLiteral("Benchmark title %1").arg(round, 4, 10, QLatin1Char('0'));
}

// One update in this process: "--one FILE TITLE" prints the bytes written.
int oneUpdate(const QString& path, const QString& newTitle) {
    // The counter is read before the tag object is created, so the count includes everything it
    // writes while reading the file, not just Update.
    const qint64 before = writtenBytes();
    vantrel::id3::cMP3ID3v2 tag;
    tag.setMP3File(path);
    tag.setTitle(newTitle);
    tag.Update();
    // The parent reads this number back through run and adds it to the row's byte total.
    std::printf("%lld\n", static_cast<long long>(writtenBytes() - before));
    return 0;
}

// Runs every round inside one Python process. It prints the median time in ms and the mean bytes
// per save on one line, separated by a space; main splits that line into two values.
const char* const kMutagenLoop = R"PY(
import sys, time
from mutagen.id3 import ID3, TIT2
path, rounds = sys.argv[1], int(sys.argv[2])
def wchar():
    for line in open("/proc/self/io"):
        if line.startswith("wchar:"):
            return int(line.split()[1])
times, written = [], 0
for i in range(rounds):
    before = wchar()
    start = time.perf_counter()
    tag = ID3(path)
    tag.add(TIT2(encoding=0, text="Benchmark title %04d" % i))
    tag.save()
    times.append((time.perf_counter() - start) * 1000)
    written += wchar() - before
times.sort()
print(times[len(times) // 2], written // rounds)
)PY";

// Runs the installed mid3v2 script in this interpreter through runpy, so the two wchar readings
// enclose only that script. Its SystemExit is caught so the second reading still happens.
const char* const kMid3v2Once = R"PY(
import runpy, sys
sys.argv = ["mid3v2", "-t", sys.argv[2], sys.argv[1]]
before = [int(l.split()[1]) for l in open("/proc/self/io") if l.startswith("wchar:")][0]
try:
    runpy.run_path("/usr/bin/mid3v2", run_name="__main__")
except SystemExit:
    pass
after = [int(l.split()[1]) for l in open("/proc/self/io") if l.startswith("wchar:")][0]
print(after - before)
)PY";

// Writes an ID3v2.3 tag with three text frames and a 102400-byte picture (256 bytes repeated 400
// times), using mutagen's default padding.
const char* const kMakeTag = R"PY(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, APIC
tag = ID3()
tag.add(TIT2(encoding=0, text="Start"))
tag.add(TPE1(encoding=0, text="Artist"))
tag.add(TALB(encoding=0, text="Album"))
tag.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=bytes(range(256)) * 400))
tag.save(sys.argv[1], v2_version=3)
)PY";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Four arguments (program, --one, file and title) select the child mode used by the
    // one-process-per-update loop.
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--one")) {
        return oneUpdate(arguments[2], arguments[3]);
    }
    const int rounds = arguments.size() > 1 ? arguments[1].toInt() : 15;

    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/ten-megabytes.mp3");
    // 10 MB of real MP3: 262 seconds at 320 kbit/s.
    run(QStringLiteral("ffmpeg"),
        {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=262",
         "-c:a", "libmp3lame", "-b:a", "320k", "-id3v2_version", "0", path});
    run(kPython, {"-c", QString::fromLatin1(kMakeTag), path});
    const qint64 size = QFileInfo(path).size();
    std::printf("file: %.1f MB, tag written by mutagen with its default padding\n\n", size / 1e6);

    struct Row {
        const char* name;
        std::vector<double> ms;
        qint64 bytes = 0;
    };
    Row inProcess{"vantrel cMP3ID3v2, in process", {}, 0};
    Row cli{"vantrel-cli tags --set title=", {}, 0};
    Row mid3v2{"mutagen mid3v2 -t", {}, 0};
    Row self{"vantrel, one process per update", {}, 0};

    // Back to back in one process, as mutagen's loop below.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        // Both wchar readings fall outside the timed span: the first is taken before the timer
        // starts and the second after the time is stored.
        const qint64 before = writtenBytes();
        timer.start();
        vantrel::id3::cMP3ID3v2 tag;
        tag.setMP3File(path);
        tag.setTitle(title(round));
        tag.Update();
        inProcess.ms.push_back(timer.nsecsElapsed() / 1e6);
        inProcess.bytes += writtenBytes() - before;
    }
    // The list holds two strings: the median in ms and the bytes per save, with a trailing newline
    // that is trimmed when printed.
    const QStringList loop =
        QString::fromLatin1(
            run(kPython, {"-c", QString::fromLatin1(kMutagenLoop), path, QString::number(rounds)}))
            .split(QLatin1Char(' '));

    // One process per update, interleaved.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray written =
            run(QCoreApplication::applicationFilePath(), {"--one", path, title(round)});
        self.ms.push_back(timer.nsecsElapsed() / 1e6);
        self.bytes += written.trimmed().toLongLong();

        timer.restart();
        // The cli row records no bytes because its output is not read; the table prints "(same
        // code)" in that column instead.
        run(QStringLiteral(VANTREL_CLI), {"tags", path, "--v2", "--set", "title=" + title(round)});
        cli.ms.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        const QByteArray mutagenWritten =
            run(kPython, {"-c", QString::fromLatin1(kMid3v2Once), path, title(round)});
        mid3v2.ms.push_back(timer.nsecsElapsed() / 1e6);
        mid3v2.bytes += mutagenWritten.trimmed().toLongLong();
    }
    // Compared with the length measured just after the tag was made, once every update from all
    // four methods has run.
    const bool sameSize = QFileInfo(path).size() == size;

    std::printf("%-36s %12s %16s\n", "title update (median of rounds)", "time ms", "bytes written");
    std::printf("%-36s %12.3f %16lld\n", inProcess.name, median(inProcess.ms),
                static_cast<long long>(inProcess.bytes / rounds));
    std::printf("%-36s %12.3f %16s\n", "mutagen ID3.save, in process", loop.value(0).toDouble(),
                qPrintable(loop.value(1).trimmed()));
    std::printf("%-36s %12.3f %16lld\n", self.name, median(self.ms),
                static_cast<long long>(self.bytes / rounds));
    std::printf("%-36s %12.3f %16s\n", cli.name, median(cli.ms), "(same code)");
    std::printf("%-36s %12.3f %16lld\n", mid3v2.name, median(mid3v2.ms),
                static_cast<long long>(mid3v2.bytes / rounds));
    std::printf("\nrounds: %d; file length unchanged by every update: %s\n", rounds,
                sameSize ? "yes" : "NO");
    return sameSize ? 0 : 1;
}
