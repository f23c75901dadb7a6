// vantrel-cli convert SRC DEST [--format FMT] [options]: one conversion
// through TranscodeEngine with a progress bar.
#include "cli/TerminalInterrupt.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"
#include "engines/transcode/TranscodeEngine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace vantrel::cli {

namespace {

// The table's order fixes each format's number as its index plus one, so wav is 1 and ape is 5; 0
// is left for no match.
const char* const kFormats[] = {"wav", "mp3", "wma", "ogg", "ape"};

// The match ignores letter case, so "MP3" gives 2 and "flac" gives 0; the bound 5 is the table's
// length.
int formatNumber(const QString& name) {
    for (int i = 0; i < 5; ++i) {
        if (name.compare(QLatin1String(kFormats[i]), Qt::CaseInsensitive) == 0) {
            return i + 1;
        }
    }
    return 0;
}

// The list indices printed here are the numbers that --wma-codec and --wma-format take, and each
// codec's formats are listed under it.
void printWmaList(engines::TranscodeEngine& engine) {
    const QStringList codecs = engine.GetWmaCodecs();
    for (int c = 0; c < codecs.size(); ++c) {
        std::printf("codec %d: %s\n", c, codecs[c].toUtf8().constData());
        const QStringList formats = engine.GetWmaFormats(short(c));
        for (int f = 0; f < formats.size(); ++f) {
            std::printf("  format %d: %s\n", f, formats[f].toUtf8().constData());
        }
    }
}

// Reads a whole-number option into target; false with a message when the
// value is not a number.
bool numberOption(const QCommandLineParser& parser, const QString& name, int& target) {
    // An option that is not given leaves target at the engine's current value.
    if (!parser.isSet(name)) {
        return true;
    }
    // Text such as "128k" or "1.5" fails toInt and is refused.
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "vantrel-cli convert: --%s needs a whole number\n",
                     name.toUtf8().constData());
        return false;
    }
    target = value;
    return true;
}

// The same for an option with a range; a value outside it is refused rather
// than handed to an encoder that would quietly clamp or misread it.
bool numberOption(const QCommandLineParser& parser, const QString& name, int& target, int lowest,
                  int highest) {
    // The check starts from the current value, so an option that is not given is held to the range
    // as well.
    int value = target;
    if (!numberOption(parser, name, value)) {
        return false;
    }
    // For example, "--mp3-quality 9" prints "must be from 0 to 8, not 9", and target is left
    // unchanged.
    if (value < lowest || value > highest) {
        std::fprintf(stderr, "vantrel-cli convert: --%s must be from %d to %d, not %d\n",
                     name.toUtf8().constData(), lowest, highest, value);
        return false;
    }
    target = value;
    return true;
}

} // namespace

// Parses and checks the options, then copies them into one TranscodeEngine and runs it inside a
// local event loop. The loop ends when the engine reports done (exit 0), stopped (130) or an error
// (1); bad usage returns 2 before any conversion starts.
int runConvert(const QStringList& arguments) {
    QCommandLineParser parser;
    // With this mode, a single dash before a word reads as a long option, so "-format mp3" is the
    // same as "--format mp3".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    // An empty value name makes a plain flag; any other value name makes the option take a value.
    const auto option = [&parser](const char* name, const char* help, const char* value = "") {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                            QString::fromLatin1(value)));
    };
    option("format", "output format: wav, mp3, wma, ogg or ape (default: DEST's extension)", "FMT");
    option("mp3-bitrate", "MP3 constant bitrate in kbit/s (default 128)", "KBPS");
    option("mp3-vbr", "MP3 with variable bitrate");
    option("mp3-quality", "MP3 VBR quality, 0 best to 8 (default 2)", "N");
    option("mp3-max-vbr", "MP3 VBR cap in kbit/s (default 320)", "KBPS");
    option("wav-rate", "WAV sample rate in Hz (default 44100)", "HZ");
    option("wav-bits", "WAV bits per sample, 8 or 16 (default 16)", "BITS");
    option("wav-channels", "WAV channels, 1 or 2 (default 2)", "N");
    option("wma-codec", "WMA codec number from --list-wma (default 0)", "N");
    option("wma-format", "WMA format number from --list-wma (default 0)", "N");
    option("ogg-bitrate", "OGG nominal bitrate in kbit/s (instead of a quality)", "KBPS");
    option("ogg-quality", "OGG quality 0 to 100, a tenth of Vorbis' scale (default 50)", "Q");
    // The APE level also answers to "--level", so it is added directly, because the helper takes
    // only one name.
    parser.addOption(QCommandLineOption({QStringLiteral("ape-level"), QStringLiteral("level")},
                                        QStringLiteral("APE level, 0 fast to 4 insane (default 0)"),
                                        QStringLiteral("N")));
    option("loudness",
           "level to even loudness: track (measure the file and bring it to the "
           "target, never above -1 dBTP) or off (default)",
           "MODE");
    option("loudness-target", "target of --loudness track in LUFS, -40 to -5 (default -16)",
           "LUFS");
    option("list-wma", "list the WMA codecs and formats and exit");
    for (const char* tag : {"title", "artist", "album", "track", "year", "genre", "comment"}) {
        parser.addOption(QCommandLineOption(
            QString::fromLatin1(tag),
            QStringLiteral("write this %1 (any tag option replaces the source's tags)")
                .arg(QString::fromLatin1(tag)),
            QStringLiteral("TEXT")));
    }
    option("no-tags", "write no tags at all");
    parser.addPositionalArgument(QStringLiteral("SRC"), QStringLiteral("file to convert"));
    parser.addPositionalArgument(QStringLiteral("DEST"), QStringLiteral("file to write"));

    // The parser takes its first entry as the program name, so that slot is filled and the
    // command's own arguments follow it.
    if (!parser.parse(QStringList{QStringLiteral("vantrel-cli convert")} + arguments)) {
        std::fprintf(stderr, "vantrel-cli convert: %s\n",
                     terminalBytes(parser.errorText()).constData());
        return 2;
    }
    // Help is answered before any engine is created.
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", parser.helpText().toLocal8Bit().constData());
        return 0;
    }
    const auto engine = engines::createTranscodeEngine();
    // --list-wma needs neither SRC nor DEST.
    if (parser.isSet(QStringLiteral("list-wma"))) {
        printWmaList(*engine);
        return 0;
    }
    // Anything other than exactly two file names prints the usage and the help text.
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        std::fprintf(stderr,
                     "usage: vantrel-cli convert SRC DEST [--format wav|mp3|wma|ogg|ape] "
                     "[options]\n%s",
                     parser.helpText().toLocal8Bit().constData());
        return 2;
    }
    // A folder as DEST is refused with a suggested name. For SRC "song.flac" and DEST "out", the
    // suggestion is "out/song.mp3".
    if (QFileInfo(files[1]).isDir()) {
        std::fprintf(stderr,
                     "vantrel-cli convert: %s is a folder: give the name of the file to write "
                     "(such as %s)\n",
                     files[1].toLocal8Bit().constData(),
                     QDir(files[1])
                         .filePath(QFileInfo(files[0]).completeBaseName() + QStringLiteral(".mp3"))
                         .toLocal8Bit()
                         .constData());
        return 2;
    }
    // For example, DEST "a.OGG" with no --format gives "OGG", which matches as 4.
    const QString formatName = parser.isSet(QStringLiteral("format"))
                                   ? parser.value(QStringLiteral("format"))
                                   : QFileInfo(files[1]).suffix();
    const int format = formatNumber(formatName);
    if (format == 0) {
        std::fprintf(stderr, "vantrel-cli convert: unknown format '%s' (wav, mp3, wma, ogg, ape)\n",
                     terminalBytes(formatName).constData());
        return 2;
    }

    engines::TranscodeEngine& e = *engine;
    e.InputFile = files[0];
    e.OutputFile = files[1];
    e.OutputFormat = format;
    e.Mp3Vbr = parser.isSet(QStringLiteral("mp3-vbr"));
    // The WAV bits and channels are read into ints here and narrowed into the engine's fields
    // after the checks.
    int wavBits = e.WavBitsPerSample;
    int wavChannels = e.WavChannels;
    // This value is used only when --ogg-bitrate was given.
    int oggBitrate = 0;
    // The && chain stops at the first bad option, so only one message is printed. Fields set
    // before it do not matter, because the function then returns 2. Only the MP3 and OGG quality
    // options are held to a range.
    const bool numbersOk =
        numberOption(parser, QStringLiteral("mp3-bitrate"), e.Mp3Bitrate) &&
        numberOption(parser, QStringLiteral("mp3-quality"), e.Mp3Quality, 0, 8) &&
        numberOption(parser, QStringLiteral("mp3-max-vbr"), e.Mp3MaxVbrBitrate) &&
        numberOption(parser, QStringLiteral("wav-rate"), e.WavSampleRate) &&
        numberOption(parser, QStringLiteral("wav-bits"), wavBits) &&
        numberOption(parser, QStringLiteral("wav-channels"), wavChannels) &&
        numberOption(parser, QStringLiteral("wma-codec"), e.WmaCodecIndex) &&
        numberOption(parser, QStringLiteral("wma-format"), e.WmaFormatIndex) &&
        numberOption(parser, QStringLiteral("ogg-bitrate"), oggBitrate) &&
        numberOption(parser, QStringLiteral("ogg-quality"), e.OggQuality, 0, 100) &&
        numberOption(parser, QStringLiteral("ape-level"), e.ApeLevel);
    if (!numbersOk) {
        return 2;
    }
    e.WavBitsPerSample = short(wavBits);
    e.WavChannels = short(wavChannels);
    // Without --ogg-bitrate, OggMode stays as the engine has it.
    if (parser.isSet(QStringLiteral("ogg-bitrate"))) {
        e.OggMode = engines::TranscodeEngine::OggModeNominalBitrate;
        e.OggNominalBitrate = oggBitrate;
    }
    // The two arrays are paired by index, so their orders must match.
    QString* const tagMembers[] = {&e.TagTitle, &e.TagArtist, &e.TagAlbum,  &e.TagTrack,
                                   &e.TagYear,  &e.TagGenre,  &e.TagComment};
    const char* const tagNames[] = {"title", "artist", "album",  "track",
                                    "year",  "genre",  "comment"};
    // Source tags are copied unless --no-tags is given, and any tag option below also turns
    // copying off.
    e.CopySourceTags = !parser.isSet(QStringLiteral("no-tags"));
    for (int i = 0; i < 7; ++i) {
        // Every tag field is cleared first. For example, "--title X" leaves only TagTitle set, to
        // "X", with copying off.
        tagMembers[i]->clear();
        if (parser.isSet(QString::fromLatin1(tagNames[i]))) {
            e.CopySourceTags = false;
            *tagMembers[i] = parser.value(QString::fromLatin1(tagNames[i]));
        }
    }

    // Text that names no mode is refused, and so is "album", because a single file has no album to
    // level as one.
    if (parser.isSet(QStringLiteral("loudness"))) {
        const auto mode = engines::loudnessModeFromText(parser.value(QStringLiteral("loudness")));
        // One file has no album to keep together.
        if (!mode || *mode == engines::LoudnessMode::Album) {
            std::fprintf(stderr, "vantrel-cli convert: --loudness takes track or off\n");
            return 2;
        }
        // "off" sets LevelLoudness to false.
        e.LevelLoudness = *mode == engines::LoudnessMode::Track;
    }
    if (parser.isSet(QStringLiteral("loudness-target"))) {
        bool ok = false;
        const double target = parser.value(QStringLiteral("loudness-target")).toDouble(&ok);
        // The message repeats the range that the constants hold, as the help text does.
        if (!ok || target < engines::kMinLoudnessTargetLufs ||
            target > engines::kMaxLoudnessTargetLufs) {
            std::fprintf(stderr, "vantrel-cli convert: --loudness-target must be from -40 to -5\n");
            return 2;
        }
        e.LoudnessTarget = target;
    }

    // The progress bar is labelled with DEST's file name.
    TerminalProgress bar(QFileInfo(files[1]).fileName());
    QEventLoop loop;
    // The value stays 0 unless the stopped or error handler changes it.
    int exitCode = 0;
    QObject::connect(&e, &engines::TranscodeEngine::Progress, &loop,
                     [&bar](int percent) { bar.update(percent); });
    // The bar is pushed to 100 before it finishes. When levelling was asked for, the result goes
    // to standard error, and an empty AppliedLevel means nothing was loud enough to measure.
    QObject::connect(&e, &engines::TranscodeEngine::ConvertDone, &loop, [&] {
        bar.update(100);
        bar.finish();
        if (e.LevelLoudness) {
            const auto level = e.AppliedLevel();
            const QString text =
                level
                    ? QStringLiteral("Levelled: ") +
                          engines::describeLevel(*level, e.LoudnessTarget)
                    : QStringLiteral("Not levelled: the file holds nothing loud enough to measure");
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }
        loop.quit();
    });
    QObject::connect(&e, &engines::TranscodeEngine::ConvertStopped, &loop, [&] {
        bar.finish();
        std::fprintf(stderr, "vantrel-cli convert: stopped\n");
        // 130 is the shell convention for an end caused by Ctrl-C.
        exitCode = 130;
        loop.quit();
    });
    // The engine's error number is printed after its description, and the exit is 1.
    QObject::connect(&e, &engines::TranscodeEngine::ConvertError, &loop,
                     [&](int number, const QString& description) {
                         bar.finish();
                         std::fprintf(stderr, "vantrel-cli convert: %s (%d)\n",
                                      terminalBytes(description).constData(), number);
                         exitCode = 1;
                         loop.quit();
                     });
    // Ctrl-C stops the conversion cleanly, so no partial file stays behind.
    const TerminalInterrupt interrupt([&e] { e.Stop(); });
    // Every handler is connected before Convert is called; loop.exec then waits for one of the
    // three end signals.
    e.Convert();
    loop.exec();
    // Shutdown runs after the loop whatever the outcome, before the exit code is returned.
    e.Shutdown();
    return exitCode;
}

} // namespace vantrel::cli
