#pragma once

#include "engines/playback/PlaybackEngine.h"

#include <QString>
#include <QStringList>

namespace vantrel::test {

// A real MP3 file of `seconds` made by the ffmpeg program (cached per
// length for the process), copied to `path`.
bool makeMp3(const QString& path, int seconds);
// The play time ffprobe reads from a file, in milliseconds; -1 on failure.
qint64 ffprobeMilliseconds(const QString& path);
// Loads the program's English translation (the texts the windows show).
void loadEnglishTexts();

// A player that plays nothing (there is no sound device here) and records
// what it was asked to do; tests emit its position and Time events.
class RecordingPlayback : public engines::PlaybackEngine {
public:
    bool LoadFile(const QString& sFileName) override {
        loaded << sFileName;
        m_file = sFileName;
        return true;
    }
    long Volume() const override { return m_volume; }
    void setVolume(long volume) override { m_volume = volume; }
    long Length() const override { return 60000; }
    void Play() override { ++plays; }
    void StopPlayback() override { ++stops; }
    bool PositionUpdates() const override { return m_updates; }
    void setPositionUpdates(bool enabled) override { m_updates = enabled; }
    void SetPosition(long position) override { positions << position; }
    bool isPlaying() const override { return false; }
    QString fileName() const override { return m_file; }

    QStringList loaded;
    int plays = 0;
    int stops = 0;
    QList<long> positions;

private:
    QString m_file;
    long m_volume = 0;
    bool m_updates = true;
};

} // namespace vantrel::test
