// The audio converter window over the real transcode engine: every format
// from the window read back with ffprobe, the balloon tips, the overwrite
// question, the two file dialogs, Stop and closing during a conversion.
#include "tools/g_frmConverter.h"

#include "engines/transcode/TranscodeEngine.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "tools/BalloonTip.h"

#include "AudioFixtures.h"
#include "TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using vantrel::engines::TranscodeEngine;
using vantrel::platform::MessageAnswer;
using vantrel::platform::MessageRequest;
using vantrel::platform::ScopedFileDialogScript;
using vantrel::platform::ScopedMessageScript;
using vantrel::tools::BalloonTip;
using vantrel::tools::g_frmConverter;
using namespace vantrel::test;

namespace {

// The one balloon text shown for every rejected source or target path, whatever made it wrong.
const QString kBadPath = QStringLiteral("Enter a legal file name.");

// Keeps running the event loop until done holds, so the engine's queued signals reach the window.
// Returns done's final value, which is false if the limit (60 s by default) passed first.
bool waitUntil(const std::function<bool()>& done, int limitMs = 60000) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from spinning hard when no events are waiting.
        QThread::msleep(2);
    }
    return done();
}

// Finds a widget by object name and records a test failure naming it when it is absent.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Picks an entry as a user does, so the window's click handler runs.
void choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    // An ASSERT in a void helper only leaves the helper, so the calling test carries on after a
    // missing entry.
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, the signal Qt emits for a user's choice,
    // which is what the window reacts to; so it is emitted by hand.
    emit list->activated(index);
}

class ConverterTest : public ::testing::Test {
protected:
    // Every test gets a two-second tone WAV in its own temporary folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tone = makeTone(dir.filePath(QStringLiteral("tone.wav")), 2.0);
        ASSERT_FALSE(tone.isEmpty());
    }

    // Fills the boxes as the main window does for a selected track.
    void fill(g_frmConverter& window, const QString& source) {
        window.SetSource(source);
        // With the default format, tone.wav gets the target tone.wav.MP3.
        window.SetTarget(source + QLatin1Char('.') + window.TargetFormat());
    }

    // Clicks Convert and waits for the end text.
    QString convert(g_frmConverter& window) {
        // Conversion ends, whether done, stopped or failed, once cmdConvert is enabled again; the
        // label text returned then tells which of these it was.
        auto* cmdConvert = child<QPushButton>(window, "cmdConvert");
        QTest::mouseClick(cmdConvert, Qt::LeftButton);
        auto* label = child<QLabel>(window, "lblProgress");
        // The wait is on the button, because the label also changes while a conversion runs.
        EXPECT_TRUE(waitUntil([&] { return cmdConvert->isEnabled(); }));
        return label->text();
    }

    // Declared first, so it is constructed before dir and the tone and destroyed after them.
    ScopedProgramHome home;
    QTemporaryDir dir;
    QString tone;
};

} // namespace

TEST_F(ConverterTest, OpensWithTheDefaultsAndOnlyTheMp3Panel) {
    g_frmConverter window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Audio Converter"));
    // MP3 is the format on opening, and only its panel shows after show().
    EXPECT_EQ(child<QComboBox>(window, "cboConvertTo")->currentText(), QStringLiteral("MP3"));
    for (const char* panel : {"fraWAV", "fraWMA", "fraOGG", "fraAPE"}) {
        EXPECT_FALSE(child<QWidget>(window, panel)->isVisible()) << panel;
    }
    EXPECT_TRUE(child<QWidget>(window, "fraMP3")->isVisible());
    // Each list's number of entries and the entry selected when the window opens.
    const struct {
        const char* list;
        int count;
        const char* chosen;
    } lists[] = {
        {"cboBitrateWAV", 4, "44100"},     {"cboSamplesWAV", 2, "16"},
        {"cboChannelsWAV", 2, "Stereo"},   {"cboMP3Bit", 14, "128"},
        {"cboQualityMP3", 9, "very high"}, {"cboMP3VBRBit", 14, "128"},
        {"cboOggBitNom", 11, "32"},        {"cboAPELevel", 5, "fast"},
    };
    for (const auto& l : lists) {
        auto* list = child<QComboBox>(window, l.list);
        EXPECT_EQ(list->count(), l.count) << l.list;
        EXPECT_EQ(list->currentText(), QString::fromLatin1(l.chosen)) << l.list;
    }
    EXPECT_TRUE(child<QCheckBox>(window, "chkMP3VBR")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(window, "ptnQualityOGG")->isChecked());
    // The OGG quality bar starts at 50, the value the engine reports as OggQuality when the bar is
    // left untouched.
    EXPECT_EQ(child<QScrollBar>(window, "sldOGG")->value(), 50);
    EXPECT_EQ(child<QLabel>(window, "lblProgress")->text(), QStringLiteral("Progress"));
    EXPECT_EQ(child<QLineEdit>(window, "txtSource")->text(), QString());

    // The WMA lists are the engine's, the formats those of the first codec.
    auto* codecs = child<QComboBox>(window, "cboWMACodecs");
    auto* formats = child<QComboBox>(window, "cboWMAFormat");
    QStringList codecNames;
    for (int i = 0; i < codecs->count(); ++i) {
        codecNames << codecs->itemText(i);
    }
    EXPECT_EQ(codecNames, window.Engine().GetWmaCodecs());
    ASSERT_GT(codecs->count(), 1);
    EXPECT_EQ(codecs->currentIndex(), 0);
    EXPECT_EQ(formats->count(), window.Engine().GetWmaFormats(0).size());
    EXPECT_EQ(formats->currentIndex(), 0);
    choose(codecs, codecs->itemText(1));
    // Picking the second codec must refill the format list with that codec's formats.
    EXPECT_EQ(formats->itemText(0), window.Engine().GetWmaFormats(1).value(0));
}

TEST_F(ConverterTest, AFormatChangeShowsItsPanelAndSwapsTheTargetsFormatName) {
    g_frmConverter window;
    window.show();
    fill(window, tone);
    // fill appends the format name in upper case.
    EXPECT_EQ(window.Target(), tone + QStringLiteral(".MP3"));
    auto* format = child<QComboBox>(window, "cboConvertTo");
    choose(format, QStringLiteral("OGG"));
    EXPECT_EQ(window.Target(), tone + QStringLiteral(".OGG"));
    EXPECT_TRUE(child<QWidget>(window, "fraOGG")->isVisible());
    EXPECT_FALSE(child<QWidget>(window, "fraMP3")->isVisible());
    // A typed target keeps its folder and name; only the extension follows
    // the format, in the case it was typed.
    struct Case {
        const char* typed;
        const char* format;
        const char* expected;
    };
    // Only a trailing extension is swapped. A dot in a folder name (conv.d) or at the start of a
    // name (.hidden) is no extension, so the format is appended instead. A lowercase ".ogg"
    // becomes ".mp3", while the mixed-case ".Ogg" becomes ".WAV".
    const Case cases[] = {
        {"/music/conv/out.ogg", "MP3", "/music/conv/out.mp3"},
        {"/music/conv/Out.Ogg", "WAV", "/music/conv/Out.WAV"},
        {"/music/conv/out", "APE", "/music/conv/out.APE"},
        {"/music/conv.d/out", "WMA", "/music/conv.d/out.WMA"},
        {"/music/.hidden", "OGG", "/music/.hidden.OGG"},
        {"ab", "APE", "ab.APE"},
    };
    for (const Case& c : cases) {
        window.SetTarget(QString::fromUtf8(c.typed));
        choose(format, QString::fromLatin1(c.format));
        EXPECT_EQ(window.Target(), QString::fromUtf8(c.expected)) << c.typed;
    }
}

// A name chosen in the save dialog is written as chosen: "out.mp3" never
// turns into "out.mp3.MP3", and its extension picks the format.
TEST_F(ConverterTest, TheSaveDialogsNameIsTheTarget) {
    QTemporaryDir elsewhere;
    g_frmConverter window;
    window.show();
    window.SetSource(tone);
    // Each picked name carries its own extension, so the window takes it whole and sets the format
    // from it instead of appending one.
    for (const auto& [name, format] : {std::pair{"out.mp3", "MP3"}, {"song.ogg", "OGG"}}) {
        // pick lives for a single loop round, answering the dialog opened by that round's click.
        ScopedFileDialogScript pick([&](const vantrel::platform::FileDialogRequest&) {
            return QStringList{elsewhere.filePath(QString::fromLatin1(name))};
        });
        QTest::mouseClick(child<QPushButton>(window, "cmdDest"), Qt::LeftButton);
        EXPECT_EQ(window.Target(), elsewhere.filePath(QString::fromLatin1(name)));
        EXPECT_EQ(window.TargetFormat(), QString::fromLatin1(format));
        EXPECT_TRUE(child<QWidget>(window, (std::string("fra") + format).c_str())->isVisible());
    }
    // Converts to the last pick, song.ogg, so ffprobe has to find Vorbis there.
    EXPECT_EQ(convert(window), QStringLiteral("Done."));
    EXPECT_EQ(ffprobe(elsewhere.filePath(QStringLiteral("song.ogg"))).codecName,
              QStringLiteral("vorbis"));
}

// Every format converts from the window; ffprobe reads what was written.
TEST_F(ConverterTest, EveryFormatConvertsFromTheWindow) {
    struct Case {
        const char* name;
        const char* format;
        // choices sets the panel's own controls after the format has been chosen and before the
        // target is read.
        std::function<void(g_frmConverter&)> choices;
        const char* codec;
        int sampleRate;
        int channels;
    };
    // A sampleRate of 0 skips the rate and channel checks; it is used for the WMA cases, where the
    // engine's chosen format decides them.
    const Case cases[] = {
        {"wav 22050 8-bit mono", "WAV",
         [](g_frmConverter& w) {
             choose(child<QComboBox>(w, "cboBitrateWAV"), QStringLiteral("22050"));
             choose(child<QComboBox>(w, "cboSamplesWAV"), QStringLiteral("8"));
             choose(child<QComboBox>(w, "cboChannelsWAV"), QStringLiteral("Mono"));
         },
         "pcm_u8", 22050, 1},
        {"mp3 vbr", "MP3", [](g_frmConverter&) {}, "mp3", 44100, 2},
        {"mp3 cbr 320", "MP3",
         [](g_frmConverter& w) {
             child<QCheckBox>(w, "chkMP3VBR")->setChecked(false);
             choose(child<QComboBox>(w, "cboMP3Bit"), QStringLiteral("320"));
         },
         "mp3", 44100, 2},
        {"wma", "WMA", [](g_frmConverter&) {}, "wmav1", 0, 0},
        {"ogg quality untouched", "OGG", [](g_frmConverter&) {}, "vorbis", 44100, 2},
        {"ogg nominal 350", "OGG",
         [](g_frmConverter& w) {
             child<QRadioButton>(w, "optOggBit")->setChecked(true);
             choose(child<QComboBox>(w, "cboOggBitNom"), QStringLiteral("350"));
         },
         "vorbis", 44100, 2},
        {"ogg nominal 196", "OGG",
         [](g_frmConverter& w) {
             child<QRadioButton>(w, "optOggBit")->setChecked(true);
             choose(child<QComboBox>(w, "cboOggBitNom"), QStringLiteral("196"));
         },
         "vorbis", 44100, 2},
        {"ape extra high", "APE",
         [](g_frmConverter& w) {
             choose(child<QComboBox>(w, "cboAPELevel"), QStringLiteral("extra high"));
         },
         "ape", 44100, 2},
        {"ape fast", "APE",
         [](g_frmConverter& w) {
             choose(child<QComboBox>(w, "cboAPELevel"), QStringLiteral("fast"));
         },
         "ape", 44100, 2},
        {"wma last setting", "WMA",
         [](g_frmConverter& w) {
             auto* settings = child<QComboBox>(w, "cboWMAFormat");
             settings->setCurrentIndex(settings->count() - 1);
         },
         "wmav1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no choice carries over from the case before.
        g_frmConverter window;
        window.show();
        fill(window, tone);
        choose(child<QComboBox>(window, "cboConvertTo"), QString::fromLatin1(c.format));
        c.choices(window);
        const QString target = window.Target();
        // The picks made by choices must leave the target as the source plus the upper-case format
        // name.
        EXPECT_EQ(target, tone + QLatin1Char('.') + QString::fromLatin1(c.format));
        EXPECT_EQ(convert(window), QStringLiteral("Done."));
        EXPECT_EQ(child<QProgressBar>(window, "PrgCurrent")->value(), 100);
        const ProbedAudio probed = ffprobe(target);
        ASSERT_TRUE(probed.ok);
        // For WMA only the codec family is checked, because the list of codecs comes from the
        // engine.
        if (QLatin1String(c.codec) == QLatin1String("wmav1")) {
            EXPECT_TRUE(probed.codecName.startsWith(QStringLiteral("wmav")));
        } else {
            EXPECT_EQ(probed.codecName, QString::fromLatin1(c.codec));
        }
        // The two-second tone must come out two seconds long, give or take 0.15 s.
        EXPECT_NEAR(probed.durationSeconds, 2.0, 0.15);
        if (c.sampleRate) {
            EXPECT_EQ(probed.sampleRate, c.sampleRate);
            EXPECT_EQ(probed.channels, c.channels);
        }
        const TranscodeEngine& engine = window.Engine();
        // Leaving the quality controls alone must put the engine in quality mode at the bar's
        // starting 50.
        if (QLatin1String(c.name) == QLatin1String("ogg quality untouched")) {
            EXPECT_EQ(engine.OggMode, TranscodeEngine::OggModeQuality);
            EXPECT_EQ(engine.OggQuality, 50);
        }
        if (QLatin1String(c.name) == QLatin1String("ogg nominal 350")) {
            EXPECT_EQ(engine.OggMode, TranscodeEngine::OggModeNominalBitrate);
            EXPECT_EQ(engine.OggNominalBitrate, 350);
            // A nominal 350 kbit/s stream must measure above 200 kbit/s.
            EXPECT_GT(probed.bitRate, 200000);
        }
        // The level chosen is the level written: the APE header names it
        // (fast 1000 ... extra high 4000), after the descriptor.
        if (QLatin1String(c.format) == QLatin1String("APE")) {
            const QByteArray bytes = readFile(target);
            ASSERT_TRUE(bytes.startsWith("MAC "));
            // Reads a little-endian 32-bit value starting at the given byte of the file.
            const auto u32 = [&](qsizetype at) {
                return quint32(quint8(bytes.at(at))) | quint32(quint8(bytes.at(at + 1))) << 8 |
                       quint32(quint8(bytes.at(at + 2))) << 16 |
                       quint32(quint8(bytes.at(at + 3))) << 24;
            };
            // The 32-bit field at byte 8 gives the header's offset; the level is read from the
            // header's first two bytes, low byte first.
            const quint32 header = u32(8);
            const int level = quint8(bytes.at(header)) | quint8(bytes.at(header + 1)) << 8;
            EXPECT_EQ(level, QLatin1String(c.name) == QLatin1String("ape fast") ? 1000 : 4000);
        }
        // The WMA setting chosen is the one written: its bitrate shows in
        // its name, and differs from the first entry's.
        if (QLatin1String(c.name) == QLatin1String("wma last setting")) {
            auto* settings = child<QComboBox>(window, "cboWMAFormat");
            ASSERT_GT(settings->count(), 1);
            EXPECT_EQ(window.Engine().WmaFormatIndex, settings->count() - 1);
            // The first space-separated word of the entry is read as its bitrate in kbit/s, and
            // the measured rate may differ from it by up to 20%.
            const QString kbps = settings->currentText().section(QLatin1Char(' '), 0, 0);
            bool number = false;
            const int expected = kbps.toInt(&number);
            ASSERT_TRUE(number) << settings->currentText().toStdString();
            EXPECT_NEAR(double(probed.bitRate) / 1000.0, double(expected), expected * 0.2)
                << settings->currentText().toStdString();
            // An entry whose text ends in "mono" must give one channel; any other entry must give
            // two.
            EXPECT_EQ(probed.channels, settings->currentText().endsWith("mono") ? 1 : 2);
        }
        if (QLatin1String(c.name) == QLatin1String("mp3 cbr 320")) {
            // A constant 320 kbit/s must measure within 8 kbit/s of 320.
            EXPECT_NEAR(double(probed.bitRate), 320000.0, 8000.0);
        }
        // Removed so that a later case with the same target, such as the two nominal OGG cases,
        // does not find the file there and bring up the replace question.
        QFile::remove(target);
    }
}

// After a nominal-bitrate conversion, choosing the quality again converts by
// quality: the engine must not keep the bitrate mode.
TEST_F(ConverterTest, OggQualityAfterANominalBitrateUsesTheQuality) {
    g_frmConverter window;
    window.show();
    fill(window, tone);
    choose(child<QComboBox>(window, "cboConvertTo"), QStringLiteral("OGG"));
    child<QRadioButton>(window, "optOggBit")->setChecked(true);
    choose(child<QComboBox>(window, "cboOggBitNom"), QStringLiteral("350"));
    ASSERT_EQ(convert(window), QStringLiteral("Done."));
    // The bitrate of the 350 kbit/s file, which the quality-0 run is measured against.
    const qint64 nominal = ffprobe(window.Target()).bitRate;
    child<QRadioButton>(window, "ptnQualityOGG")->setChecked(true);
    child<QScrollBar>(window, "sldOGG")->setValue(0);
    // The second conversion writes to the same target, so the replace question comes up and is
    // answered Yes.
    ScopedMessageScript yes([](const MessageRequest&) { return MessageAnswer::Yes; });
    ASSERT_EQ(convert(window), QStringLiteral("Done."));
    EXPECT_EQ(window.Engine().OggMode, TranscodeEngine::OggModeQuality);
    EXPECT_EQ(window.Engine().OggQuality, 0);
    // Quality 0 must give well under half the nominal file's bitrate, which holds only if quality
    // mode was really used.
    EXPECT_LT(ffprobe(window.Target()).bitRate, nominal / 2);
}

TEST_F(ConverterTest, BadPathsShowTheBalloonAndLeaveTheEngineAlone) {
    struct Case {
        const char* name;
        QString source;
        QString target;
        const char* anchor;
    };
    // SOURCE and DIR are replaced by the tone's path and the temporary folder before use, so each
    // target case differs from a good path only by the character its name gives. The file system
    // here would accept all of these characters but the slash.
    const Case cases[] = {
        {"empty source", QString(), QStringLiteral("x.MP3"), "txtSource"},
        {"missing source", QStringLiteral("/no/such/file.wav"), QStringLiteral("x.MP3"),
         "txtSource"},
        {"folder as source", QStringLiteral("/tmp"), QStringLiteral("x.MP3"), "txtSource"},
        {"empty target", QStringLiteral("SOURCE"), QString(), "txtDest"},
        {"question mark", QStringLiteral("SOURCE"), QStringLiteral("DIR/a?b.MP3"), "txtDest"},
        {"star", QStringLiteral("SOURCE"), QStringLiteral("DIR/a*.MP3"), "txtDest"},
        {"colon", QStringLiteral("SOURCE"), QStringLiteral("DIR/a:b.MP3"), "txtDest"},
        {"quote", QStringLiteral("SOURCE"), QStringLiteral("DIR/a\"b.MP3"), "txtDest"},
        {"backslash", QStringLiteral("SOURCE"), QStringLiteral("DIR/a\\b.MP3"), "txtDest"},
        {"pipe", QStringLiteral("SOURCE"), QStringLiteral("DIR/a|b.MP3"), "txtDest"},
        {"angle", QStringLiteral("SOURCE"), QStringLiteral("DIR/a<b>.MP3"), "txtDest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_frmConverter window;
        window.show();
        window.SetSource(QString(c.source).replace(QStringLiteral("SOURCE"), tone));
        window.SetTarget(QString(c.target).replace(QStringLiteral("DIR"), dir.path()));
        QTest::mouseClick(child<QPushButton>(window, "cmdConvert"), Qt::LeftButton);
        // The tip belongs to the window and must be anchored to the box whose path was rejected.
        BalloonTip& tip = window.Balloon();
        EXPECT_TRUE(tip.isVisible());
        EXPECT_EQ(tip.anchor(), child<QWidget>(window, c.anchor));
        EXPECT_EQ(tip.title(), QStringLiteral("Error"));
        EXPECT_EQ(tip.text(), kBadPath);
        EXPECT_EQ(tip.icon(), BalloonTip::Icon::Information);
        // An empty InputFile shows that the engine was never handed the job.
        EXPECT_TRUE(window.Engine().InputFile.isEmpty());
        EXPECT_EQ(child<QLabel>(window, "lblProgress")->text(), QStringLiteral("Progress"));
        EXPECT_TRUE(child<QPushButton>(window, "cmdConvert")->isEnabled());
        // The next click anywhere in the window puts the tip away.
        QTest::mouseClick(child<QLineEdit>(window, "txtDest"), Qt::LeftButton);
        EXPECT_FALSE(tip.isVisible());
    }
}

TEST_F(ConverterTest, AnExistingTargetIsReplacedOnlyAfterYes) {
    g_frmConverter window;
    window.show();
    fill(window, tone);
    const QString target = window.Target();
    // A target with known bytes already there, so a refused replace can be checked byte for byte.
    writeFile(target, "keep me");
    QList<MessageRequest> asked;
    {
        // Records each question asked and answers No; the script is in effect only inside this
        // block, for the one click.
        ScopedMessageScript no([&](const MessageRequest& r) {
            asked << r;
            return MessageAnswer::No;
        });
        QTest::mouseClick(child<QPushButton>(window, "cmdConvert"), Qt::LeftButton);
    }
    // A conversion would have started within the click: its button would be
    // off and its engine busy.
    EXPECT_TRUE(child<QPushButton>(window, "cmdConvert")->isEnabled());
    ASSERT_EQ(asked.size(), 1);
    // The question names the full target path.
    EXPECT_EQ(asked[0].text, target + QStringLiteral(" already exists, replace it?"));
    EXPECT_EQ(asked[0].title, QStringLiteral("Vantrel 2.0"));
    EXPECT_EQ(asked[0].icon, vantrel::platform::MessageIcon::Question);
    EXPECT_EQ(asked[0].buttons, vantrel::platform::MessageButtons::YesNo);
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
    EXPECT_EQ(child<QLabel>(window, "lblProgress")->text(), QStringLiteral("Progress"));

    ScopedMessageScript yes([&](const MessageRequest& r) {
        asked << r;
        return MessageAnswer::Yes;
    });
    // With Yes the conversion runs and writes over the file, and exactly one more question was
    // asked.
    EXPECT_EQ(convert(window), QStringLiteral("Done."));
    EXPECT_EQ(asked.size(), 2);
    // The target now holds MP3 audio instead of the text.
    EXPECT_EQ(ffprobe(target).codecName, QStringLiteral("mp3"));
}

TEST_F(ConverterTest, TheSourceDialogFillsBothBoxesAndCancelChangesNothing) {
    g_frmConverter window;
    window.show();
    vantrel::platform::FileDialogRequest seen;
    {
        ScopedFileDialogScript pick([&](const vantrel::platform::FileDialogRequest& request) {
            seen = request;
            // The dialog's answer is a list even when a single file is picked.
            return QStringList{tone};
        });
        QTest::mouseClick(child<QPushButton>(window, "cmdSource"), Qt::LeftButton);
    }
    EXPECT_EQ(seen.title, QStringLiteral("Add audio file"));
    ASSERT_EQ(seen.filters.size(), 1);
    EXPECT_EQ(seen.filters[0].description,
              QStringLiteral("Audio Files (*.wav; *.mp3; *.wma; *.ogg; *.ape)"));
    EXPECT_EQ(seen.filters[0].pattern, QStringLiteral("*.wav; *.mp3; *.wma; *.ogg; *.ape"));
    EXPECT_EQ(window.Source(), tone);
    // Choosing a source also fills the target, with the source plus the current format.
    EXPECT_EQ(window.Target(), tone + QStringLiteral(".MP3"));

    // An empty answer is how the dialog reports Cancel; after it, neither dialog changes the
    // boxes.
    ScopedFileDialogScript cancel(
        [](const vantrel::platform::FileDialogRequest&) { return QStringList(); });
    QTest::mouseClick(child<QPushButton>(window, "cmdSource"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "cmdDest"), Qt::LeftButton);
    EXPECT_EQ(window.Source(), tone);
    EXPECT_EQ(window.Target(), tone + QStringLiteral(".MP3"));
}

// Two files picked in the source dialog: the first one becomes the source,
// in the dialog's folder, and converts.
TEST_F(ConverterTest, TwoFilesPickedAsTheSourceTakeTheFirst) {
    const QString second = makeTone(dir.filePath(QStringLiteral("second.wav")), 1.0);
    ASSERT_FALSE(second.isEmpty());
    g_frmConverter window;
    window.show();
    {
        ScopedFileDialogScript pick([&](const vantrel::platform::FileDialogRequest&) {
            // Two paths come back, and only the first is used.
            return QStringList{tone, second};
        });
        QTest::mouseClick(child<QPushButton>(window, "cmdSource"), Qt::LeftButton);
    }
    EXPECT_EQ(window.Source(), tone);
    EXPECT_EQ(window.Target(), tone + QStringLiteral(".MP3"));
    EXPECT_EQ(convert(window), QStringLiteral("Done."));
    EXPECT_EQ(ffprobe(window.Target()).codecName, QStringLiteral("mp3"));
}

// The save dialog's folder is kept, so the file lands where the user chose,
// not in the folder the program runs in.
TEST_F(ConverterTest, ATargetPickedInTheSaveDialogLandsInTheChosenFolder) {
    QTemporaryDir elsewhere;
    QTemporaryDir workingFolder;
    // The current folder is switched to an empty one, so a target resolved against it would show
    // up there.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workingFolder.path());
    g_frmConverter window;
    window.show();
    window.SetSource(tone);
    vantrel::platform::FileDialogRequest seen;
    {
        ScopedFileDialogScript pick([&](const vantrel::platform::FileDialogRequest& request) {
            seen = request;
            // The picked name has no extension, so the window appends the format: "mine" becomes
            // mine.MP3 in the chosen folder.
            return QStringList{elsewhere.filePath(QStringLiteral("mine"))};
        });
        QTest::mouseClick(child<QPushButton>(window, "cmdDest"), Qt::LeftButton);
    }
    EXPECT_EQ(seen.title, QStringLiteral("Save to"));
    EXPECT_EQ(seen.kind, vantrel::platform::FileDialogRequest::Kind::Save);
    const QString expected = elsewhere.filePath(QStringLiteral("mine.MP3"));
    EXPECT_EQ(window.Target(), expected);
    EXPECT_EQ(convert(window), QStringLiteral("Done."));
    // Restored before the checks, since later tests run in the same process.
    QDir::setCurrent(previous);
    EXPECT_EQ(ffprobe(expected).codecName, QStringLiteral("mp3"));
    // Nothing was written into the working folder.
    EXPECT_TRUE(QDir(workingFolder.path()).isEmpty());
}

// Adds a 300-second tone, so a conversion runs long enough to be stopped or closed partway
// through.
class LongConversionTest : public ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        longTone = makeTone(dir.filePath(QStringLiteral("long.wav")), 300.0);
        ASSERT_FALSE(longTone.isEmpty());
    }
    QString longTone;
};

TEST_F(LongConversionTest, StopMidwayEndsWithStoppedAndNoTarget) {
    g_frmConverter window;
    window.show();
    fill(window, longTone);
    // The slowest MP3 settings, so the conversion is surely still running.
    child<QCheckBox>(window, "chkMP3VBR")->setChecked(false);
    auto* cmdConvert = child<QPushButton>(window, "cmdConvert");
    auto* label = child<QLabel>(window, "lblProgress");
    auto* bar = child<QProgressBar>(window, "PrgCurrent");
    QTest::mouseClick(cmdConvert, Qt::LeftButton);
    // Both the label and the button change within the click, before any event loop runs.
    EXPECT_EQ(label->text(), QStringLiteral("Converting..."));
    EXPECT_FALSE(cmdConvert->isEnabled());
    // Stop is pressed only after the bar has moved, so the engine is known to be converting.
    ASSERT_TRUE(waitUntil([&] { return bar->value() > 0; }));
    QTest::mouseClick(child<QPushButton>(window, "cmdStop"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdConvert->isEnabled(); }));
    // A stop is reported in plain type; engine errors are shown in bold, as
    // AnEngineErrorShowsInTheLabelInBold checks.
    EXPECT_EQ(label->text(), QStringLiteral("Stopped."));
    EXPECT_FALSE(label->font().bold());
    EXPECT_LT(bar->value(), 100);
    // A stopped conversion leaves no partial target behind.
    EXPECT_FALSE(QFileInfo::exists(window.Target()));
}

TEST_F(LongConversionTest, ClosingDuringAConversionStopsIt) {
    // Filled after the block ends, once the window and its engine have been destroyed.
    QStringList left;
    {
        g_frmConverter window;
        window.show();
        fill(window, longTone);
        auto* bar = child<QProgressBar>(window, "PrgCurrent");
        QTest::mouseClick(child<QPushButton>(window, "cmdConvert"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return bar->value() > 0; }));
        QTest::mouseClick(child<QPushButton>(window, "cmdExit"), Qt::LeftButton);
        // cmdExit hides the window, but the object lives until the end of this block.
        EXPECT_FALSE(window.isVisible());
        const int reached = bar->value();
        // The engine is shut down with the window: whatever it had posted
        // is delivered now, and nothing may move the bar any more.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Nothing arrives after the window closed.
        EXPECT_EQ(bar->value(), reached);
        // The label still reads "Converting...", so no end message arrived after the window
        // closed.
        EXPECT_EQ(child<QLabel>(window, "lblProgress")->text(), QStringLiteral("Converting..."));
    }
    // No output and no half-written leftovers beside the sources.
    left = QDir(dir.path()).entryList(QDir::Files);
    // Only the two source tones remain, with no target and no temporary file beside them.
    EXPECT_EQ(left, (QStringList{QStringLiteral("long.wav"), QStringLiteral("tone.wav")}));
}

TEST_F(ConverterTest, AnEngineErrorShowsInTheLabelInBold) {
    g_frmConverter window;
    window.show();
    // A text file named .wav, so the engine cannot decode it.
    const QString notAudio = writeFile(dir.filePath(QStringLiteral("notes.wav")), "not audio");
    fill(window, notAudio);
    // The error text ends with a number in parentheses, which is (2) for this source.
    EXPECT_EQ(convert(window).right(3), QStringLiteral("(2)"));
    auto* label = child<QLabel>(window, "lblProgress");
    EXPECT_TRUE(label->font().bold());
    // The bold error text also names the source file.
    EXPECT_TRUE(label->text().contains(notAudio)) << label->text();
}
