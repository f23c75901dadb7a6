#pragma once

#include "engines/loudness/LevelGain.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel::engines {

// Numbers of ConvertError.
namespace TranscodeError {
inline constexpr int kBusy = 1;              // a conversion is already running
inline constexpr int kInput = 2;             // the input cannot be read or holds no audio
inline constexpr int kSettings = 3;          // the output settings cannot be written
inline constexpr int kOutputCreate = 4;      // the output file cannot be created
inline constexpr int kOutputWrite = 5;       // writing the output failed (disk full...)
inline constexpr int kEncoder = 6;           // the encoder failed
inline constexpr int kDecode = 7;            // the input's audio is damaged
inline constexpr int kFormatUnavailable = 8; // this build cannot write the format
} // namespace TranscodeError

// Reads the length and tags of WAV, MP3, WMA, OGG and APE files and converts
// one file at a time between them. Each window that needs it creates its own
// instance through createTranscodeEngine().
//
// Settings are plain members, read when Convert() is called. Events arrive as
// signals on the thread the instance lives in (the owning window's), never
// from inside Convert() itself.
class TranscodeEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString InputFile MEMBER InputFile)
    Q_PROPERTY(QString OutputFile MEMBER OutputFile)
    Q_PROPERTY(int OutputFormat MEMBER OutputFormat)
    Q_PROPERTY(int Mp3Bitrate MEMBER Mp3Bitrate)
    Q_PROPERTY(int Mp3MaxVbrBitrate MEMBER Mp3MaxVbrBitrate)
    Q_PROPERTY(bool Mp3Vbr MEMBER Mp3Vbr)
    Q_PROPERTY(int Mp3Quality MEMBER Mp3Quality)
    Q_PROPERTY(int WavSampleRate MEMBER WavSampleRate)
    Q_PROPERTY(short WavBitsPerSample MEMBER WavBitsPerSample)
    Q_PROPERTY(short WavChannels MEMBER WavChannels)
    Q_PROPERTY(int WmaCodecIndex MEMBER WmaCodecIndex)
    Q_PROPERTY(int WmaFormatIndex MEMBER WmaFormatIndex)
    Q_PROPERTY(int OggMode MEMBER OggMode)
    Q_PROPERTY(int OggNominalBitrate MEMBER OggNominalBitrate)
    Q_PROPERTY(int OggQuality MEMBER OggQuality)
    Q_PROPERTY(int ApeLevel MEMBER ApeLevel)
    Q_PROPERTY(bool CopySourceTags MEMBER CopySourceTags)
    Q_PROPERTY(QString TagTitle MEMBER TagTitle)
    Q_PROPERTY(QString TagArtist MEMBER TagArtist)
    Q_PROPERTY(QString TagAlbum MEMBER TagAlbum)
    Q_PROPERTY(QString TagTrack MEMBER TagTrack)
    Q_PROPERTY(QString TagYear MEMBER TagYear)
    Q_PROPERTY(QString TagGenre MEMBER TagGenre)
    Q_PROPERTY(QString TagComment MEMBER TagComment)
    Q_PROPERTY(qint64 Duration READ Duration)

public:
    // Values of OutputFormat.
    enum Format { FormatWav = 1, FormatMp3 = 2, FormatWma = 3, FormatOgg = 4, FormatApe = 5 };
    // Values of OggMode: a quality (OggQuality) or an average bitrate
    // (OggNominalBitrate).
    enum OggModes { OggModeQuality = 1, OggModeNominalBitrate = 2 };
    explicit TranscodeEngine(QObject* parent = nullptr);
    ~TranscodeEngine() override;

    QString InputFile;
    QString OutputFile;
    int OutputFormat = FormatMp3;
    int Mp3Bitrate = 128;       // kbit/s, constant bitrate
    int Mp3MaxVbrBitrate = 320; // kbit/s, cap of the variable bitrate
    bool Mp3Vbr = false;
    int Mp3Quality = 2; // VBR quality: 0 best ... 8 smallest (LAME's -V scale)
    // Sample rate of the MP3 in Hz; 0 keeps the source's (where MP3 allows it).
    int Mp3SampleRate = 0;
    // An ID3v1 block after the audio, beside the ID3v2.3 tag in front.
    bool Mp3Id3v1 = true;
    // The source's cover goes into the output only within these limits
    // (bytes; pixels each way; 0: no limit): some players stop on a larger one.
    int CoverMaxBytes = 0;
    int CoverMaxPixels = 0;
    int WavSampleRate = 44100;
    short WavBitsPerSample = 16; // 8 or 16
    short WavChannels = 2;       // 1 mono, 2 stereo
    int WmaCodecIndex = 0;       // 0-based positions in GetWmaCodecs() / GetWmaFormats()
    int WmaFormatIndex = 0;
    int OggMode = OggModeQuality;
    int OggNominalBitrate = 128; // kbit/s
    // 0 to 100, a tenth of it being Vorbis' own quality scale 0..10: 0 about
    // 64 kbit/s, 30 about 112, 50 (the default) about 160, 100 about 500
    // kbit/s for stereo at 44.1 kHz.
    int OggQuality = 50;
    int ApeLevel = 0; // 0 "fast" ... 4 "too slow!"
    bool CopySourceTags = true;
    QString TagTitle;
    QString TagArtist;
    QString TagAlbum;
    QString TagTrack;
    QString TagYear;
    QString TagGenre;
    QString TagComment;
    // Loudness levelling of the output (off by default, and then the output
    // is exactly as without it): measure the input in a first pass and
    // apply one gain that brings it to LoudnessTarget LUFS, lower where the
    // true peak would pass -1 dBTP. LevelPreset, when set, is applied as it
    // is instead (a burn job's gain for a whole album); it wins over
    // LevelLoudness.
    bool LevelLoudness = false;
    double LoudnessTarget = kDefaultLoudnessTargetLufs;
    std::optional<LevelGain> LevelPreset;

    // After ConvertDone: the gain the output got, none when levelling was
    // off or the input was silent (then written as it was).
    std::optional<LevelGain> AppliedLevel() const { return m_appliedLevel; }

    // Play time in milliseconds of the file last given to LoadFileInfo; 0 when
    // it could not be read.
    qint64 Duration() const { return m_duration; }

    // What LoadFileInfo found the file's audio to be, by content and not by
    // name: FFmpeg's short codec name ("mp3", "pcm_s16le", "vorbis"); empty
    // when the file could not be read.
    QString SourceCodec;

    // Reads the length, the tags and the codec of a file into Duration, the
    // Tag* members and SourceCodec; an unreadable file gives Duration 0 and
    // empty tags.
    virtual void LoadFileInfo(const QString& path) = 0;
    // Starts converting InputFile into OutputFile and returns at once; the
    // outcome arrives as Progress, then ConvertDone, ConvertStopped or
    // ConvertError. An existing output file is replaced only on success.
    virtual void Convert() = 0;
    // Ends a running conversion, which then reports ConvertStopped; does
    // nothing when none runs.
    virtual void Stop() = 0;
    // Stops and releases everything; no event follows.
    virtual void Shutdown() = 0;
    // Display names of the WMA codecs this build can write, and the formats
    // ("128 kbit/s, 44 kHz, stereo") of one codec, 0-based.
    virtual QStringList GetWmaCodecs() = 0;
    virtual QStringList GetWmaFormats(short codecIndex) = 0;

signals:
    void Progress(int percent);
    void ConvertDone();
    void ConvertStopped();
    void ConvertError(int number, const QString& description);

protected:
    void setDuration(qint64 milliseconds) { m_duration = milliseconds; }
    void setAppliedLevel(std::optional<LevelGain> level) { m_appliedLevel = level; }

private:
    qint64 m_duration = 0;
    std::optional<LevelGain> m_appliedLevel;
};

using TranscodeEngineFactory = std::function<std::unique_ptr<TranscodeEngine>()>;

// A new engine from the installed factory (the real one unless a test put in
// its own).
std::unique_ptr<TranscodeEngine> createTranscodeEngine();
// Installs a factory; an empty one brings back the real engine. Returns the
// previous one so that a test can put it back.
TranscodeEngineFactory setTranscodeEngineFactory(TranscodeEngineFactory factory);

} // namespace vantrel::engines
