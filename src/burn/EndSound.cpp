#include "burn/EndSound.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <utility>

namespace vantrel::burn {

namespace {

EndSoundPlayer& installedPlayer() {
    static EndSoundPlayer player;
    return player;
}

bool isWaveFile(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0 &&
           file.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
}

// Plays one WAV file without holding the caller; the effect deletes itself
// when the sound ends or fails (and a failure beeps, as a missing file does).
void playWave(const QString& path) {
    auto* effect = new QSoundEffect(qApp);
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error) {
            QApplication::beep();
            effect->deleteLater();
        }
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready) {
            effect->deleteLater();
        }
    });
    effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    effect->play();
}

} // namespace

void PlayEndSound(const QString& path) {
    if (const EndSoundPlayer& player = installedPlayer()) {
        player(path);
        return;
    }
    if (isWaveFile(path)) {
        playWave(path);
    } else {
        QApplication::beep();
    }
}

EndSoundPlayer setEndSoundPlayer(EndSoundPlayer player) {
    return std::exchange(installedPlayer(), std::move(player));
}

} // namespace vantrel::burn
