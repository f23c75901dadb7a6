#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vantrel::engines {

// The numbers `Error` carries.
namespace PlaybackError {
inline constexpr int kCannotLoad = 1;    // the file cannot be opened or holds no playable audio
inline constexpr int kNothingLoaded = 2; // Play without a loaded file
inline constexpr int kAudioOutput = 3;   // no audio output, or it refused the stream
inline constexpr int kDecode = 4;        // the audio turned out damaged while playing
inline constexpr int kSeek = 5;          // the position cannot be reached
} // namespace PlaybackError

// Plays one audio file at a time. Positions (`Length`, `position`,
// `SetPosition`) are in milliseconds. Every event arrives on the thread that
// owns the engine, between other events.
class PlaybackEngine : public QObject {
    Q_OBJECT
public:
    explicit PlaybackEngine(QObject* parent = nullptr) : QObject(parent) {}

    // Opens a file for playing and stops what was playing. False (and an
    // `Error` event) when the file cannot be played.
    virtual bool LoadFile(const QString& sFileName) = 0;

    // 0 to 100; applies to the current and every later playback.
    virtual long Volume() const = 0;
    virtual void setVolume(long volume) = 0;

    // Length of the loaded file; 0 when nothing is loaded.
    virtual long Length() const = 0;

    // Plays the loaded file from its beginning, or from the position given by
    // `SetPosition` since the file was loaded.
    virtual void Play() = 0;
    // Stops at once; no `position` or `Time` event of that playback follows.
    virtual void StopPlayback() = 0;

    // While false, `position` events are held back (`Time` events go on), so
    // that a slider the user holds is not moved under the mouse. `SetPosition`
    // and `Play` turn them back on.
    virtual bool PositionUpdates() const = 0;
    virtual void setPositionUpdates(bool enabled) = 0;

    // Continues playing from this position; when nothing plays, the next
    // `Play` starts there.
    virtual void SetPosition(long position) = 0;

    virtual bool isPlaying() const = 0;
    virtual QString fileName() const = 0;

signals:
    void Error(int lErrNum, const QString& sErrDescription);
    // The played position; named after the event the player panel handles,
    // which QObject does not use (no clash with a Qt member).
    void position(long lVal);
    // The played time in whole seconds, sent when it changes.
    void Time(int sec);
    // Playback reached the end of the file and stopped by itself.
    void playbackFinished();
};

using PlaybackEngineFactory = std::function<std::unique_ptr<PlaybackEngine>()>;

// Every window gets its engine here; tests hand in recording fakes. Installs
// a factory and returns the previous one; an empty factory brings back the
// real engine.
PlaybackEngineFactory setPlaybackEngineFactory(PlaybackEngineFactory factory);
std::unique_ptr<PlaybackEngine> createPlaybackEngine();

} // namespace vantrel::engines
