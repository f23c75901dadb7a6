// Plays a file in a process of its own and says how it went, so a test can
// watch it from outside: it must end by itself even when no sound server
// exists. Exit code 0: an error (engine) or a beep (sound) was reported.
//   playback_probe engine FILE   plays through the engine, expects Error;
//                                prints "playing" once the first position comes
//   playback_probe sound FILE    plays through playSoundAsync, expects a beep
#include "engines/playback/PlaybackEngine.h"
#include "platform/ProcessEnd.h"
#include "player/SoundPlayer.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using vantrel::engines::PlaybackEngine;
namespace PlaybackError = vantrel::engines::PlaybackError;

namespace {

// Reports can come while the event loop has not started yet.
void finish(int code) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QApplication::exit(code); }, Qt::QueuedConnection);
}

int probe(QApplication& app) {
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: playback_probe engine|sound FILE\n");
        return 64;
    }
    const QString mode = arguments.at(1);
    const QString file = arguments.at(2);
    QTimer::singleShot(20000, &app, [] {
        std::printf("no error within 20 s\n");
        QApplication::exit(3);
    });

    std::unique_ptr<PlaybackEngine> engine;
    if (mode == QLatin1String("engine")) {
        engine = vantrel::engines::createPlaybackEngine();
        QObject::connect(engine.get(), &PlaybackEngine::Error, &app,
                         [](int number, const QString& text) {
                             std::printf("Error %d: %s\n", number, qPrintable(text));
                             finish(number == PlaybackError::kAudioOutput ? 0 : 1);
                         });
        QObject::connect(engine.get(), &PlaybackEngine::position, &app, [] {
            static bool once = false;
            if (!once) {
                once = true;
                std::printf("playing\n");
                std::fflush(stdout);
            }
        });
        QObject::connect(engine.get(), &PlaybackEngine::playbackFinished, &app, [] {
            std::printf("played to the end without an error\n");
            finish(2);
        });
        if (!engine->LoadFile(file)) {
            return 1;
        }
        engine->Play();
    } else {
        vantrel::player::setBeepHandler([] {
            std::printf("beep\n");
            finish(0);
        });
        vantrel::player::playSoundAsync(file);
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    int status = 0;
    {
        QApplication app(argc, argv);
        status = probe(app);
    }
    vantrel::platform::EndProcess(status);
}
