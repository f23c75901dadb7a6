#pragma once

// What the disc-writer benchmarks share: timing a program as its own
// process, making incompressible source files, medians.
#include <QString>
#include <QStringList>

#include <vector>

namespace vantrel::bench {

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
    int exitCode = -1;
};

// Runs the program to its end with standard output and error discarded:
// wall time, the child's peak memory, and whether it exited with 0.
Run measure(const QString& program, const QStringList& arguments);
// A file of `bytes` pseudo-random bytes (nothing for a filesystem to squeeze).
bool writeFileOf(const QString& path, qint64 bytes, quint64 seed);
double median(std::vector<double> values);

} // namespace vantrel::bench
