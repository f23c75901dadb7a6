// libFuzzer target: vantrel::fuzz::listFile (FormatFuzzChecks.h) on arbitrary bytes.
#include "FormatFuzzChecks.h"

#include <cstdio>
#include <cstdlib>

// Each input is copied into a QByteArray and checked by listFile; any non-empty answer counts as a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString failure = vantrel::fuzz::listFile(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "list_file: %s\n", failure.toLocal8Bit().constData());
        // The abort makes libFuzzer save this input as a crashing case.
        std::abort();
    }
    return 0;
}
