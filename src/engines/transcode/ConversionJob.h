#pragma once

#include "engines/common/AudioOutputWriter.h"
#include "engines/common/AudioTags.h"
#include "engines/loudness/LevelGain.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel::engines {

// The engine's settings as they stood when Convert was called.
struct ConversionSettings {
    QString inputFile;
    QString outputFile;
    int outputFormat = 2;
    int mp3Bitrate = 128;
    int mp3MaxVbrBitrate = 320;
    bool mp3Vbr = false;
    int mp3Quality = 2;
    int mp3SampleRate = 0;
    bool mp3Id3v1 = true;
    // The largest cover the output carries (bytes; pixels each way); 0: any.
    int coverMaxBytes = 0;
    int coverMaxPixels = 0;
    int wavSampleRate = 44100;
    int wavBitsPerSample = 16;
    int wavChannels = 2;
    int wmaCodecIndex = 0;
    int wmaFormatIndex = 0;
    int oggMode = 1;
    int oggNominalBitrate = 128;
    int oggQuality = 50;
    int apeLevel = 0;
    bool copySourceTags = true;
    AudioTags tags;
    // Loudness levelling. Off, nothing of it runs and the output is exactly
    // what it would be without it. On, the input is measured first and one
    // gain brings it to levelTargetLufs (lower when the true peak would pass
    // the ceiling); a presetLevel (a burn job's album gain) is applied as
    // given, without measuring.
    bool levelLoudness = false;
    double levelTargetLufs = kDefaultLoudnessTargetLufs;
    std::optional<LevelGain> presetLevel;
};

struct ConversionResult {
    enum class Outcome { Done, Stopped, Failed };
    Outcome outcome = Outcome::Done;
    int errorNumber = 0;
    QString description;
    // The gain the output got; none when levelling was off or the input
    // could not be measured (silence), which is then written as it is.
    std::optional<LevelGain> level;
};

// The writer for the chosen output format, or null with the error number and
// text in *failure.
std::unique_ptr<AudioOutputWriter> makeOutputWriter(const ConversionSettings& settings,
                                                    ConversionResult* failure);

// Measures the loudness of the PCM a conversion with these settings feeds its
// writer (after any downmix), decoding the whole input. Results are kept for
// the run of the program under the file's path, size and time and the PCM
// format, so a second burn of the same tracks does not measure again.
// `progress` gets 0 to 100.
ConversionResult measureConversionInput(const ConversionSettings& settings,
                                        const std::atomic<bool>& stop,
                                        const std::function<void(int)>& progress,
                                        LoudnessMeasurement* measurement);

// Converts one file from start to end on the calling thread: decodes the
// input, feeds the writer a temporary file beside the output and renames it
// over the output only when everything succeeded. `progress` gets each new
// percentage; `stop` is polled between blocks of audio.
ConversionResult runConversion(const ConversionSettings& settings, const std::atomic<bool>& stop,
                               const std::function<void(int)>& progress);

} // namespace vantrel::engines
