/*
 * Plays one sound at a time. Each call stops the previous engine and schedules its deletion, then
 * makes a new engine parented to the application, which deletes itself when it finishes or reports
 * an error. Failures fall back to a beep that goes through a replaceable handler.
 */
#include "player/SoundPlayer.h"

#include "engines/playback/PlaybackEngine.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

namespace vantrel::player {

namespace {

std::function<void()>& beepHandler() {
    static std::function<void()> handler;
    return handler;
}

void beep() {
    if (const auto& handler = beepHandler()) {
        handler();
    } else {
        QApplication::beep();
    }
}

// The sound playing now; owned by the application object so that it outlives
// the caller and goes when it ends.
QPointer<engines::PlaybackEngine>& currentSound() {
    static QPointer<engines::PlaybackEngine> sound;
    return sound;
}

} // namespace

void setBeepHandler(std::function<void()> handler) {
    beepHandler() = std::move(handler);
}

void playSoundAsync(const QString& path) {
    // The QPointer turns null by itself once an earlier sound has deleted itself, so only a sound
    // that still exists is stopped.
    if (engines::PlaybackEngine* previous = currentSound()) {
        previous->StopPlayback();
        previous->deleteLater();
        currentSound() = nullptr;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile() || !QCoreApplication::instance()) {
        beep();
        return;
    }
    std::unique_ptr<engines::PlaybackEngine> owned = engines::createPlaybackEngine();
    engines::PlaybackEngine* sound = owned.release();
    sound->setParent(QCoreApplication::instance());
    currentSound() = sound;
    // The engine is its own context object, so the connection ends with it.
    QObject::connect(sound, &engines::PlaybackEngine::Error, sound, [sound] {
        sound->deleteLater();
        beep();
    });
    QObject::connect(sound, &engines::PlaybackEngine::playbackFinished, sound,
                     &QObject::deleteLater);
    if (!sound->LoadFile(path)) {
        return; // the Error event beeped
    }
    sound->setVolume(100);
    sound->Play();
}

} // namespace vantrel::player
