#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractSlider;

namespace vantrel::engines {
class PlaybackEngine;
}

namespace vantrel::player {

// The behaviour of the player panel: the Play and Stop buttons, the position
// slider and the time label of the main window, and `PlayIt` for the other
// windows. It drives the slider and label it is given and owns nothing
// visual. While the browser-playback flag is set, position and time go to the
// browser's slider and label instead of the main window's. A click on a
// slider's groove moves it to the click (not a page step) and seeks there.
class PlayerController : public QObject {
    Q_OBJECT
public:
    using FlagSource = std::function<bool()>;

    explicit PlayerController(engines::PlaybackEngine& engine, QObject* parent = nullptr);

    // The main window's slider (`sld`) and time label (`lblPos`); moving this
    // slider seeks.
    void setMainControls(QAbstractSlider* sld, QLabel* lblPos);
    // The browser's slider and time label; the slider seeks like the main one.
    void setBrowserControls(QAbstractSlider* slider, QLabel* label);
    // Reads the program-wide browser-playback flag; unset means never.
    void setBrowserPlaybackFlag(FlagSource flag);

    // Plays a file from its beginning; a file that cannot be played is
    // skipped silently.
    void PlayIt(const QString& sFileName);
    // The Play button, given the "Location" of the selected row: empty (an
    // empty list or no selection) does nothing.
    void playButton(const QString& selectedLocation);
    // The Stop button: stops, and the main slider and label go back to 0.
    void stopButton();

    // The text a window shows when the sound could not be played.
    static QString PlayFailedText(const QString& reason);

signals:
    // Play found no working audio output (no sound server, a refused
    // stream): the windows say so instead of staying silent.
    void playFailed(const QString& text);

private:
    bool browserPlayback() const;
    QAbstractSlider* routedSlider() const;
    QLabel* routedLabel() const;
    // The slider whose event is being handled.
    QAbstractSlider* movedSlider() const;
    bool movedSliderFollowsPlayback() const;
    void onPosition(long value);
    void onTime(int seconds);
    void onSliderPressed();
    void onSliderReleased();
    void onSliderAction(int action);

    QPointer<engines::PlaybackEngine> m_engine;
    QPointer<QAbstractSlider> m_mainSlider;
    QPointer<QLabel> m_mainLabel;
    QPointer<QAbstractSlider> m_browserSlider;
    QPointer<QLabel> m_browserLabel;
    FlagSource m_browserPlayback;
};

} // namespace vantrel::player
