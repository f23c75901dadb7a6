// vantrel-cli info FILE...: play time and tags of audio files.
#include "engines/transcode/TranscodeEngine.h"

#include <QStringList>

#include <cstdio>

namespace vantrel::cli {

namespace {

void printField(const char* name, const QString& value) {
    if (!value.isEmpty()) {
        std::printf("  %-9s %s\n", name, value.toUtf8().constData());
    }
}

} // namespace

int runInfo(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1String("-"))) {
        std::fprintf(stderr, "usage: vantrel-cli info FILE...\n");
        return 2;
    }
    const auto engine = engines::createTranscodeEngine();
    int exitCode = 0;
    for (const QString& path : arguments) {
        engine->LoadFileInfo(path);
        const qint64 ms = engine->Duration();
        std::printf("%s\n", path.toUtf8().constData());
        if (ms <= 0) {
            std::printf("  not a readable audio file\n");
            exitCode = 1;
            continue;
        }
        const qint64 seconds = (ms + 500) / 1000;
        std::printf("  %-9s %lld ms (%lld:%02lld)\n", "Duration:", static_cast<long long>(ms),
                    static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
        printField("Title:", engine->TagTitle);
        printField("Artist:", engine->TagArtist);
        printField("Album:", engine->TagAlbum);
        printField("Track:", engine->TagTrack);
        printField("Year:", engine->TagYear);
        printField("Genre:", engine->TagGenre);
        printField("Comment:", engine->TagComment);
    }
    engine->Shutdown();
    return exitCode;
}

} // namespace vantrel::cli
