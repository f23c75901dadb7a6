#pragma once

#include "engines/common/AudioOutputWriter.h"
#include "engines/common/AudioTags.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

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
};

struct ConversionResult {
    enum class Outcome { Done, Stopped, Failed };
    Outcome outcome = Outcome::Done;
    int errorNumber = 0;
    QString description;
};

// The writer for the chosen output format, or null with the error number and
// text in *failure.
std::unique_ptr<AudioOutputWriter> makeOutputWriter(const ConversionSettings& settings,
                                                    ConversionResult* failure);

// Converts one file from start to end on the calling thread: decodes the
// input, feeds the writer a temporary file beside the output and renames it
// over the output only when everything succeeded. `progress` gets each new
// percentage; `stop` is polled between blocks of audio.
ConversionResult runConversion(const ConversionSettings& settings, const std::atomic<bool>& stop,
                               const std::function<void(int)>& progress);

} // namespace vantrel::engines
