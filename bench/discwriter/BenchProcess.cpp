/*
 * Helpers shared by the disc-writer benchmarks. A program is timed by forking and exec'ing it with
 * both output streams sent to /dev/null, then waiting on that one child so that wait4 reports its
 * own peak memory and exit status. Source files are filled with xorshift words, a mebibyte per
 * write, so their content does not compress. Medians sort a copy and take the middle element.
 */
#include "BenchProcess.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vantrel::bench {

// fork/exec so wait4 gives this one child's peak memory.
Run measure(const QString& program, const QStringList& arguments) {
    // The program name goes through QFile::encodeName and the arguments through toLocal8Bit; the
    // byte arrays must outlive execvp, since argv points into them.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments) {
        storage.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& bytes : storage) {
        argv.push_back(bytes.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout); // or the child's copy of the buffer prints it again
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!::freopen("/dev/null", "w", stdout) || !::freopen("/dev/null", "w", stderr)) {
            ::_exit(127);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    Run run;
    // If fork fails, Run keeps its defaults: ok false and exitCode -1. A child ended by a signal
    // also gets -1.
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        run.seconds = timer.nsecsElapsed() / 1e9;
        run.peakKiB = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.ok = run.exitCode == 0;
    }
    return run;
}

// Incompressible content, made quickly.
bool writeFileOf(const QString& path, qint64 bytes, quint64 seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    std::vector<quint64> block(1 << 17); // 1 MiB
    // The seed sets the starting state; each 64-bit word is one xorshift step from the previous
    // word.
    quint64 state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (qint64 done = 0; done < bytes;) {
        for (quint64& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // The last chunk can be shorter than the block; for 2.5 MiB the writes are 1 MiB, 1 MiB,
        // then 0.5 MiB, taken from the start of the block.
        const qint64 chunk = std::min<qint64>(bytes - done, qint64(block.size() * 8));
        if (file.write(reinterpret_cast<const char*>(block.data()), chunk) != chunk) {
            return false;
        }
        done += chunk;
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values, so {1, 2, 3, 4} gives 3.
    return values[values.size() / 2];
}

} // namespace vantrel::bench
