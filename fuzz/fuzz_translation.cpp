// libFuzzer target: vantrel::fuzz::translation (FormatFuzzChecks.h) on arbitrary bytes.
#include "FormatFuzzChecks.h"

#include <cstdio>
#include <cstdlib>

// Each input is copied into a QByteArray and checked by translation; any non-empty answer counts
// as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString failure = vantrel::fuzz::translation(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "translation: %s\n", failure.toLocal8Bit().constData());
        // The abort makes libFuzzer save this input as a crashing case.
        std::abort();
    }
    return 0;
}
