// Even loudness in the burn window, end to end: the real engines level the
// decoded tracks on the image writer's disc; FFmpeg's meter reads them back.
#include "AudioFixtures.h"
#include "BurnTestSupport.h"
#include "LoudnessOracle.h"
#include "TestEnvironment.h"
#include "burn/frmBurner.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/DiscProfiles.h"
#include "settings/LoudnessConfig.h"
#include "settings/ProgramOptions.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksModel.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using vantrel::burn::BurnerHost;
using vantrel::burn::frmBurner;
using vantrel::test::waitUntil;

namespace {

class LoudnessBurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Options are one global object, so resetting it to defaults first keeps an earlier test's
        // settings out of this one; only the fields set below differ from the defaults.
        vantrel::settings::ProgramOptions = {};
        // TempDir carries a trailing slash, so a file name can be appended to it without adding a
        // separator.
        vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp")) + '/';
        vantrel::settings::ProgramOptions.SoundFile = QStringLiteral("/nowhere/notify.wav");
        vantrel::settings::ensureApplicationKeys();
        // A new store chooses the car profile, which renames and re-decodes;
        // levelling is checked against the computer disc's plain names.
        ASSERT_TRUE(vantrel::settings::DiscProfileConfig::storeChoice(
            vantrel::settings::DiscProfileId::Computer));
        // Closing is shared program state, so it is cleared before each test in case an earlier
        // test left it set.
        vantrel::tracks::programFlags().Closing = false;
        // The fixed volume ID is why burn() can return images + "/EVEN.iso" without reading the
        // name back from the window.
        host.volumeId = [] {
            return QStringLiteral("EVEN");
        };
        host.drivePosition = 0;
        host.speedPosition = 0;
    }

    // Burns the list on the image writer with the window's level choice;
    // returns the image.
    QString burn(const QString& choice) {
        // The image writer is pointed at a fresh scratch folder, so the only image in it is the
        // one this burn makes.
        const QString images = home.scratch(QStringLiteral("images"));
        vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
        frmBurner burner(tracks, host);
        burner.show();
        auto* cboDrv = burner.findChild<QComboBox*>(QStringLiteral("cboDrv"));
        auto* cboLoudness = burner.findChild<QComboBox*>(QStringLiteral("cboLoudness"));
        auto* cmdBurn = burner.findChild<QPushButton*>(QStringLiteral("cmdBurn"));
        auto* lblCurrent = burner.findChild<QLabel*>(QStringLiteral("lblCurrent"));
        EXPECT_TRUE(cboDrv && cboLoudness && cmdBurn && lblCurrent);
        // A missing widget has already failed the EXPECT above; returning an empty path stops the
        // test from dereferencing null, and the caller's exists check on that empty path then
        // fails too.
        if (!cboDrv || !cboLoudness || !cmdBurn || !lblCurrent) {
            return {};
        }
        // The last drive entry is picked; the image writer set up above is expected to sit there,
        // which the returned image path relies on.
        cboDrv->setCurrentIndex(cboDrv->count() - 1);
        // findData picks the entry whose data equals the choice, such as "track" or "off"; an
        // unknown choice gives -1 and leaves the box without a selection.
        cboLoudness->setCurrentIndex(cboLoudness->findData(choice));
        cmdBurn->click();
        // The burn runs in the window's own loop, so this polls for up to 120 s until the button
        // reads Done; on a timeout the status label's text is printed to show where it stopped.
        EXPECT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 120000))
            << lblCurrent->text();
        // The summary and report are read only once the job is over, and are kept in fields for
        // the test to check.
        count = burner.findChild<QLabel*>(QStringLiteral("lblLoudnessCount"))->text();
        report =
            burner.findChild<QPlainTextEdit*>(QStringLiteral("txtLoudnessReport"))->toPlainText();
        // The image takes its name from the volume ID followed by .iso.
        return images + QStringLiteral("/EVEN.iso");
    }

    vantrel::test::ScopedProgramHome home;
    vantrel::tracks::TracksModel tracks;
    BurnerHost host;
    QString count;
    QString report;
};

} // namespace

TEST_F(LoudnessBurnTest, DecodedTracksAreLevelledAndPlainMp3sStayByteForByte) {
    VANTREL_REQUIRE(vantrel::test::runFfmpeg({QStringLiteral("-version")}), "ffmpeg is needed");
    const QString sources = home.scratch(QStringLiteral("sources"));
    const QString quiet = vantrel::test::makeAtLoudness(
        sources + QStringLiteral("/quiet.wav"),
        QStringLiteral("aevalsrc=0.1*sin(2*PI*220*t)+0.05*sin(2*PI*660*t)|0.1*sin(2*PI*330*t):"
                       "s=44100"),
        -28.0, 6.0);
    const QString plain = vantrel::test::makeTone(sources, QStringLiteral("plain.mp3"), 2);
    ASSERT_FALSE(quiet.isEmpty() || plain.isEmpty());
    // The third argument marks a row for decoding: the WAV is decoded and levelled, while the MP3
    // goes on the disc as it is, which gives the one-and-one count checked below.
    vantrel::test::addTrack(tracks, quiet, true);
    vantrel::test::addTrack(tracks, plain, false);

    const QString image = burn(QStringLiteral("track"));
    ASSERT_TRUE(QFileInfo::exists(image));
    // The choice is kept for the next burn.
    EXPECT_EQ(vantrel::settings::LoudnessConfig::read().mode, QStringLiteral("track"));
    EXPECT_EQ(count, QStringLiteral("1 levelled, 1 left as they are"));
    EXPECT_TRUE(report.isEmpty()) << report;

    const QString out = home.scratch(QStringLiteral("out"));
    // A decoded track lands on the disc under its source name with .mp3 appended, so quiet.wav
    // becomes quiet.wav.mp3.
    const QString levelled = vantrel::test::isoExtract(image, QStringLiteral("quiet.wav.mp3"), out);
    const QString written = vantrel::test::isoExtract(image, QStringLiteral("plain.mp3"), out);
    const auto loudness = vantrel::test::ffmpegLoudness(levelled);
    ASSERT_TRUE(loudness.ok);
    // The source is built well below this level, so a reading within 0.5 of -16 LUFS shows that
    // levelling raised it.
    EXPECT_NEAR(loudness.lufs, -16.0, 0.5);
    // Byte equality shows the plain MP3 was copied and neither re-encoded nor levelled.
    EXPECT_EQ(vantrel::test::readFile(written), vantrel::test::readFile(plain));
}

TEST_F(LoudnessBurnTest, OffDecodesExactlyAsWithoutLevelling) {
    VANTREL_REQUIRE(vantrel::test::runFfmpeg({QStringLiteral("-version")}), "ffmpeg is needed");
    const QString sources = home.scratch(QStringLiteral("sources"));
    const QString wav = vantrel::test::makeTone(sources, QStringLiteral("song.wav"), 2);
    ASSERT_FALSE(wav.isEmpty());
    vantrel::test::addTrack(tracks, wav, true);
    const QString image = burn(QStringLiteral("off"));
    ASSERT_TRUE(QFileInfo::exists(image));
    // With levelling off the window shows no count line at all.
    EXPECT_TRUE(count.isEmpty());
    const QString out = home.scratch(QStringLiteral("out"));
    const QString decoded = vantrel::test::isoExtract(image, QStringLiteral("song.wav.mp3"), out);

    // The same track through the engine alone, as every burn decoded before.
    const auto engine = vantrel::engines::createTranscodeEngine();
    bool done = false;
    QObject::connect(engine.get(), &vantrel::engines::TranscodeEngine::ConvertDone,
                     [&done] { done = true; });
    engine->InputFile = wav;
    engine->OutputFile = home.scratch(QStringLiteral("plain")) + QStringLiteral("/song.mp3");
    engine->CopySourceTags = false;
    engine->TagTitle = QStringLiteral("Row title song.wav");
    engine->TagArtist = QStringLiteral("Row artist");
    engine->TagAlbum = QStringLiteral("Row album");
    engine->TagYear = QStringLiteral("2024");
    engine->TagTrack = QStringLiteral("1");
    engine->Mp3Vbr = false;
    engine->Mp3MaxVbrBitrate = 320;
    engine->Mp3Quality = 4;
    engine->Mp3Bitrate = 128;
    engine->Convert();
    // ConvertDone sets the flag; this waits up to 60 s for it before the two files are compared.
    ASSERT_TRUE(waitUntil([&done] { return done; }, 60000));
    EXPECT_EQ(vantrel::test::readFile(decoded), vantrel::test::readFile(engine->OutputFile));
}
