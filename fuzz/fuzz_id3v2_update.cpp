// libFuzzer target: updateVersion2 on arbitrary bytes.
#include "FuzzFolder.h"
#include "Id3FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

// Called by libFuzzer once per input: the bytes are copied into a QByteArray and run through
// updateVersion2 in the folder that fuzzFolder returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString failure = vantrel::id3::fuzz::updateVersion2(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        vantrel::id3::fuzz::fuzzFolder());
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "id3v2_update: %s\n", failure.toLocal8Bit().constData());
        // Aborting makes libFuzzer keep this input as a crash, and the reason was printed just
        // before.
        std::abort();
    }
    return 0;
}
