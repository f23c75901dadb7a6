#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace vantrel::test {

// Makes sure a sound server is reachable: the one the test run started, or
// else a private PulseAudio server with a null sink, started for this process
// and stopped when it ends. Returns an empty text on success, else why not.
QString ensureAudioServer();

// Streams this process has open on the sound server, as the server itself
// reports them (-1 when the server cannot be asked).
int soundServerStreamsOfThisProcess();

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000);

// A 440 Hz stereo tone of the given length in "wav", "mp3" or "ogg" in dir.
QString makePlaybackTone(const QTemporaryDir& dir, const QString& format, double seconds);

} // namespace vantrel::test
