// The burn window with the real engines end to end, and with a recording
// writer for what an image file cannot show.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burn/BurnMessages.h"
#include "burn/EndSound.h"
#include "burn/NoticeCommand.h"
#include "burn/frmBurner.h"
#include "burn/frmTurnOff.h"
#include "burn/mdlShutDown.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "platform/MessageBoxes.h"
#include "settings/DiscProfiles.h"
#include "settings/ProgramOptions.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using vantrel::burn::BurnerHost;
using vantrel::burn::frmBurner;
using vantrel::burn::frmTurnOff;
using vantrel::test::RecordingWriter;
using vantrel::test::waitUntil;
using vantrel::tracks::TrackColumn;
using vantrel::tracks::TracksModel;

namespace {

// The format text addTrack stores with each row, in the rows' CRLF-separated form. Its fields are
// not read here, only passed on.
const QString kFormat = QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n128\r\n");

// Counts power-offs; the burner tests expect none unless a countdown is cut short with Shutdown
// Now.
class PowerOffRecorder : public vantrel::burn::PowerOffService {
public:
    int calls = 0;
    void PowerOff() override { ++calls; }
};

class BurnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ProgramOptions is global, so it is reset to defaults first. Temp files then go to a
        // scratch folder, and the sound path points nowhere, since only the path reaches the
        // recording sound player.
        vantrel::settings::ProgramOptions = {};
        vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp")) + '/';
        vantrel::settings::ProgramOptions.SoundFile = QStringLiteral("/nowhere/notify.wav");
        vantrel::tracks::programFlags().Closing = false;
        previousPower = vantrel::burn::setPowerOffService(&power);
        previousSound =
            vantrel::burn::setEndSoundPlayer([this](const QString& path) { sounds.append(path); });
        // The host callbacks connect the window to the fixture. volumeId reads the fixture's
        // field, setVolumeId logs every text the window pushes and keeps the last one, and
        // closeProgram is counted.
        host.volumeId = [this] {
            return volumeId;
        };
        host.setVolumeId = [this](const QString& text) {
            volumeIds.append(text);
            volumeId = text;
        };
        host.closeProgram = [this] {
            ++programClosed;
        };
        host.drivePosition = 0;
        host.speedPosition = 0;
    }
    void TearDown() override {
        // An empty factory brings back the default writer for later tests. The power and sound
        // services are put back as they were.
        vantrel::engines::setDiscWriterEngineFactory({});
        vantrel::burn::setPowerOffService(previousPower);
        vantrel::burn::setEndSoundPlayer(previousSound);
        vantrel::tracks::programFlags().Closing = false;
    }

    // Makes the next burn window use a recording writer; returns it.
    RecordingWriter* useRecordingWriter() {
        // The factory wraps this object in a unique_ptr, so whoever calls it owns and deletes it,
        // while the fixture keeps a raw pointer to inspect it. Because every call hands out the
        // same pointer, each new window needs its own call, as the tests below make.
        auto* created = new RecordingWriter;
        recording = created;
        vantrel::engines::setDiscWriterEngineFactory(
            [created] { return std::unique_ptr<vantrel::engines::DiscWriterEngine>(created); });
        return created;
    }

    template <typename T> static T* child(QWidget& window, const char* name) {
        // A missing widget is reported with its name as a failure, but null is still returned.
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    vantrel::test::ScopedProgramHome home;
    TracksModel tracks;
    BurnerHost host;
    QString volumeId = QStringLiteral("NEW_MP3_CD");
    QStringList volumeIds;
    int programClosed = 0;
    PowerOffRecorder power;
    vantrel::burn::PowerOffService* previousPower = nullptr;
    vantrel::burn::EndSoundPlayer previousSound;
    QStringList sounds;
    RecordingWriter* recording = nullptr;
};

// A track whose file is away when the disc is written (an unplugged stick,
// here a real rename) stops the burn with a message that names the file,
// whether it was to be decoded or written as it is.
TEST_F(BurnerTest, ATrackWhoseFileIsAwayIsNamedByTheBurn) {
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString source = home.scratch(QStringLiteral("stick"));
    // The same scenario runs once with a track written as it is and once with a decoded WAV, so
    // both the copy and the decode paths must name the missing file.
    for (const bool decode : {false, true}) {
        SCOPED_TRACE(decode ? "decoded" : "written as it is");
        tracks.Clear();
        const QString kept = vantrel::test::makeTone(source, QStringLiteral("kept.mp3"), 1);
        const QString away = vantrel::test::makeTone(
            source, decode ? QStringLiteral("away.wav") : QStringLiteral("away.mp3"), 1);
        ASSERT_FALSE(kept.isEmpty() || away.isEmpty());
        vantrel::test::addTrack(tracks, kept, false, kFormat);
        vantrel::test::addTrack(tracks, away, decode, kFormat);
        // The rename happens after the rows are added, so the list still points at the file when
        // the burn starts.
        ASSERT_TRUE(QFile::rename(away, away + QStringLiteral(".unplugged")));
        frmBurner burner(tracks, host);
        burner.show();
        auto* cboDrv = child<QComboBox>(burner, "cboDrv");
        // The last drive entry is the image writer.
        cboDrv->setCurrentIndex(cboDrv->count() - 1);
        auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
        auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
        QTest::mouseClick(cmdBurn, Qt::LeftButton);
        // Burn comes back enabled after a failure as well as after success, so this only waits for
        // the job to stop. The next check tells which way it went.
        ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }, 55000));
        EXPECT_NE(cmdBurn->text(), QStringLiteral("Done"));
        EXPECT_TRUE(lblCurrent->text().contains(away)) << lblCurrent->text().toStdString();
        // The burn leaves the list alone: both rows stay.
        EXPECT_EQ(tracks.Rows(), 2);
        // The file is renamed back and the images folder emptied so the second pass starts from
        // the same state.
        QFile::rename(away + QStringLiteral(".unplugged"), away);
        QDir(images).removeRecursively();
        QDir().mkpath(images);
    }
}

TEST_F(BurnerTest, WritesDecodedAndPlainTracksToTheImageUnderTheTypedVolumeId) {
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString source = home.scratch(QStringLiteral("sources"));
    const QString wav = vantrel::test::makeTone(source, QStringLiteral("song.wav"), 3,
                                                QStringLiteral("Wave"), QStringLiteral("A"));
    const QString ogg =
        vantrel::test::makeTone(source, QStringLiteral("song.ogg"), 2,
                                QStringLiteral("Vorbis title"), QStringLiteral("Vorbis artist"));
    const QString mp3 = vantrel::test::makeTone(source, QStringLiteral("song.mp3"), 4);
    const QString plain = vantrel::test::makeTone(source, QStringLiteral("plain.mp3"), 1);
    ASSERT_FALSE(wav.isEmpty() || ogg.isEmpty() || mp3.isEmpty() || plain.isEmpty());
    vantrel::test::addTrack(tracks, wav, true, kFormat);
    // The OGG file keeps its own tags.
    vantrel::test::addTrack(tracks, ogg, true,
                            QStringLiteral("True\r\nTrue\r\n256\r\n2\r\n128\r\n"));
    vantrel::test::addTrack(tracks, mp3, true, kFormat);
    vantrel::test::addTrack(tracks, plain, false, kFormat);

    frmBurner burner(tracks, host);
    burner.show();
    auto* cboDrv = child<QComboBox>(burner, "cboDrv");
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    auto* cmdCancel = child<QPushButton>(burner, "cmdCancel");
    auto* txtVolumeID = child<QLineEdit>(burner, "txtVolumeID");
    auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
    // Pick the image writer (the last drive), as a user would.
    cboDrv->setCurrentIndex(cboDrv->count() - 1);
    ASSERT_TRUE(cboDrv->currentText().startsWith(QLatin1Char('Z')));
    EXPECT_EQ(txtVolumeID->text(), QStringLiteral("NEW_MP3_CD"));
    // The box opens with its whole text selected, so the first key replaces it rather than
    // appending.
    EXPECT_EQ(txtVolumeID->selectedText(), QStringLiteral("NEW_MP3_CD"));

    // Typing replaces the selection and reaches the main window letter by letter.
    txtVolumeID->setFocus();
    QTest::keyClicks(txtVolumeID, QStringLiteral("MIX"));
    // Each keystroke reaches the host at once, so it receives every partial ID in turn: M, MI,
    // MIX.
    EXPECT_EQ(volumeIds,
              (QStringList{QStringLiteral("M"), QStringLiteral("MI"), QStringLiteral("MIX")}));
    EXPECT_EQ(volumeId, QStringLiteral("MIX"));

    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    // Burn disables itself during the click, before any of the job's work is waited for.
    EXPECT_FALSE(cmdBurn->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 55000))
        << lblCurrent->text();
    // The disc was read back (the box is ticked on a fresh install).
    ASSERT_TRUE(child<QCheckBox>(burner, "chkVerify")->isChecked());
    EXPECT_EQ(lblCurrent->text(), vantrel::burn::BurnJob::VerifiedText());
    // Not bold: the bold status in these tests marks cancels and failures, not a verified disc.
    EXPECT_FALSE(lblCurrent->font().bold());
    EXPECT_FALSE(cmdCancel->isEnabled());
    EXPECT_TRUE(cmdBurn->isEnabled());

    // The image file takes the typed volume ID as its name.
    const QString image = images + QStringLiteral("/MIX.iso");
    ASSERT_TRUE(QFileInfo::exists(image));
    EXPECT_EQ(vantrel::test::isoVolumeId(image), QStringLiteral("MIX"));
    // Decoded tracks are written as their source name plus ".mp3", while the plain MP3 keeps its
    // name. The list is compared in this order: plain.mp3, then the three song files.
    EXPECT_EQ(vantrel::test::isoNames(image),
              (QStringList{QStringLiteral("plain.mp3"), QStringLiteral("song.mp3.mp3"),
                           QStringLiteral("song.ogg.mp3"), QStringLiteral("song.wav.mp3")}));

    const QString out = home.scratch(QStringLiteral("out"));
    const QString wavMp3 = vantrel::test::isoExtract(image, QStringLiteral("song.wav.mp3"), out);
    const QString oggMp3 = vantrel::test::isoExtract(image, QStringLiteral("song.ogg.mp3"), out);
    const QString mp3Mp3 = vantrel::test::isoExtract(image, QStringLiteral("song.mp3.mp3"), out);
    // Each decoded track keeps its length within 0.1 s, so nothing was cut off or padded.
    EXPECT_NEAR(vantrel::test::probeDuration(wavMp3), 3.0, 0.1);
    EXPECT_NEAR(vantrel::test::probeDuration(oggMp3), 2.0, 0.1);
    EXPECT_NEAR(vantrel::test::probeDuration(mp3Mp3), 4.0, 0.1);
    // The WAV has no tags of its own that are checked here; its title and album come from the row.
    EXPECT_EQ(vantrel::test::probeTag(wavMp3, QStringLiteral("title")),
              QStringLiteral("Row title song.wav"));
    EXPECT_EQ(vantrel::test::probeTag(wavMp3, QStringLiteral("album")),
              QStringLiteral("Row album"));
    EXPECT_EQ(vantrel::test::probeTag(oggMp3, QStringLiteral("title")),
              QStringLiteral("Vorbis title"));
    EXPECT_EQ(vantrel::test::probeTag(oggMp3, QStringLiteral("artist")),
              QStringLiteral("Vorbis artist"));

    // The rows keep their sources and know what was written for them.
    EXPECT_EQ(tracks.CellText(3, TrackColumn::FileName), QStringLiteral("song.mp3"));
    EXPECT_EQ(QFileInfo(tracks.Decoded(3).file).fileName(), QStringLiteral("song.mp3.mp3"));
    EXPECT_EQ(tracks.CellText(3, TrackColumn::COL_FILE_AS_SOURCE), mp3);
    EXPECT_EQ(tracks.CellText(3, TrackColumn::Location), mp3);
    EXPECT_EQ(tracks.CellText(4, TrackColumn::Location), plain);

    // Done closes the window.
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    EXPECT_FALSE(burner.isVisible());
}

// The Joliet volume label (UTF-16BE, 32 bytes at offset 40 of the
// supplementary descriptor), read from the image's bytes.
QString jolietVolumeId(const QString& image) {
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("<unreadable>");
    }
    for (int block = 17; block < 32; ++block) {
        file.seek(qint64(block) * 2048);
        const QByteArray descriptor = file.read(2048);
        // A short read (image ends early) or the terminator ends the search without finding a
        // Joliet descriptor.
        if (descriptor.size() < 72 || static_cast<unsigned char>(descriptor[0]) == 255) {
            break;
        }
        // Type 2 with the "CD001" identifier is the supplementary descriptor that carries the
        // Joliet names.
        if (descriptor[0] == 2 && descriptor.mid(1, 5) == "CD001") {
            QString label;
            // Bytes 40 to 71 are 16 big-endian UTF-16 units, so each pair is joined high byte
            // first. "MIX" is stored as 00 4D 00 49 00 58 followed by padding blanks, which
            // trimmed() drops.
            for (int i = 40; i < 72; i += 2) {
                label += QChar((static_cast<unsigned char>(descriptor[i]) << 8) |
                               static_cast<unsigned char>(descriptor[i + 1]));
            }
            return label.trimmed();
        }
    }
    // The error results are marker texts rather than empty strings, so a failed comparison shows
    // why it failed.
    return QStringLiteral("<no Joliet descriptor>");
}

// A 43-character ID typed into the box gives a disc whose labels and image
// name all read the same 16 characters; an emptied box burns the default.
TEST_F(BurnerTest, TheDiscKeepsTheVolumeIdTheBoxShows) {
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString mp3 = vantrel::test::makeTone(home.scratch(QStringLiteral("sources")),
                                                QStringLiteral("plain.mp3"), 1);
    ASSERT_FALSE(mp3.isEmpty());
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    // Forty-three characters, of which the box keeps the first 16:
    // S-U-M-M-E-R-_-R-O-A-D-_-T-R-I-P.
    const QString typed = QStringLiteral("SUMMER_ROAD_TRIP_2026_THE_LONG_WAY_HOME_MIX");
    for (const auto& [keys, label] : {std::pair{typed, QStringLiteral("SUMMER_ROAD_TRIP")},
                                      std::pair{QString(), QStringLiteral("NEW_MP3_CD")}}) {
        // A fresh window for each pass; the previous pass's Done click already closed its window.
        frmBurner burner(tracks, host);
        burner.show();
        auto* cboDrv = child<QComboBox>(burner, "cboDrv");
        auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
        auto* txtVolumeID = child<QLineEdit>(burner, "txtVolumeID");
        cboDrv->setCurrentIndex(cboDrv->count() - 1);
        txtVolumeID->setFocus();
        // The host still holds the first pass's ID, so the second window opens with it. Selecting
        // all first lets Delete empty the box, and lets the typed keys replace it.
        txtVolumeID->selectAll();
        if (keys.isEmpty()) {
            QTest::keyClick(txtVolumeID, Qt::Key_Delete);
        } else {
            QTest::keyClicks(txtVolumeID, keys);
        }
        // left(16) of an empty string is empty, so the second pass expects an empty box, yet it
        // burns NEW_MP3_CD.
        EXPECT_EQ(txtVolumeID->text(), keys.left(16));
        QTest::mouseClick(cmdBurn, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 55000));
        const QString image = images + QLatin1Char('/') + label + QStringLiteral(".iso");
        ASSERT_TRUE(QFileInfo::exists(image)) << label.toStdString();
        EXPECT_EQ(vantrel::test::isoVolumeId(image), label);
        // The primary descriptor's label, the Joliet label and the image name must all agree.
        EXPECT_EQ(jolietVolumeId(image), label);
        QTest::mouseClick(cmdBurn, Qt::LeftButton);
    }
}

TEST_F(BurnerTest, CancelWhileDecodingThenBurnDecodesTheTrackFromItsStart) {
    useRecordingWriter();
    // Still decoding when Cancel comes, however busy the machine is.
    const QString wav = vantrel::test::makeEndlessWav(home.scratch(), QStringLiteral("long.wav"));
    ASSERT_FALSE(wav.isEmpty());
    vantrel::test::addTrack(tracks, wav, true, kFormat);
    frmBurner burner(tracks, host);
    burner.show();
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    auto* cmdCancel = child<QPushButton>(burner, "cmdCancel");
    auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
    auto* PrgCurrent = child<QProgressBar>(burner, "PrgCurrent");
    auto* PrgTotal = child<QProgressBar>(burner, "PrgTotal");

    QList<int> progress;
    QObject::connect(&burner.Transcoder(), &vantrel::engines::TranscodeEngine::Progress, &burner,
                     [&progress](int percent) { progress.append(percent); });
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    EXPECT_EQ(lblCurrent->text(), QStringLiteral("Decoding - long.wav"));
    // The first progress report proves decoding had really started before the close and the
    // Cancel.
    ASSERT_TRUE(waitUntil([&] { return !progress.isEmpty(); }));
    // The window will not close while the job runs.
    burner.close();
    EXPECT_TRUE(burner.isVisible());
    QTest::mouseClick(cmdCancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }));
    // After a cancel the status is bold, both bars drop to 0, the row's Info cell reads "1", and
    // nothing reaches the writer.
    EXPECT_EQ(lblCurrent->text(), QStringLiteral("Canceled"));
    EXPECT_TRUE(lblCurrent->font().bold());
    EXPECT_EQ(PrgCurrent->value(), 0);
    EXPECT_EQ(PrgTotal->value(), 0);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Info), QStringLiteral("1"));
    EXPECT_EQ(recording->burns, 0);

    // Now a recording of a length a test can wait for.
    ASSERT_TRUE(QFile::remove(wav));
    // The replacement keeps the same path, so the row needs no change, and 20 s is long enough for
    // the progress to be seen.
    ASSERT_EQ(vantrel::test::makeTone(home.scratch(), QStringLiteral("long.wav"), 20), wav);
    progress.clear();
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 55000))
        << lblCurrent->text();
    ASSERT_FALSE(progress.isEmpty());
    // A first report under 50 % shows the second burn decoded the file again from its start rather
    // than carrying on where the cancel left it.
    EXPECT_LT(progress.first(), 50);
    const QString mp3 = tracks.Decoded(1).file;
    EXPECT_EQ(QFileInfo(mp3).fileName(), QStringLiteral("long.wav.mp3"));
    // The decoded file matches the new 20 s source within 0.2 s, not the endless one that was cut
    // off.
    EXPECT_NEAR(vantrel::test::probeDuration(mp3), 20.0, 0.2);
    EXPECT_EQ(recording->burnedFiles, QStringList{mp3});
}

TEST_F(BurnerTest, CancelWhileTwoTracksDecodeStopsBothAndBurnDecodesThemAgain) {
    // A DVD the drive knows of: the two long tracks fit, so no size
    // question comes before decoding.
    useRecordingWriter()->knownFreeSpace = Q_INT64_C(8547991552);
    // Two conversions at once, so both rows decode together from the click, as DecodingRows shows.
    vantrel::settings::ProgramOptions.ParallelJobs = 2;
    // Both still decoding when Cancel comes, however busy the machine is.
    const QString first = vantrel::test::makeEndlessWav(home.scratch(), QStringLiteral("one.wav"));
    const QString second = vantrel::test::makeEndlessWav(home.scratch(), QStringLiteral("two.wav"));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    vantrel::test::addTrack(tracks, first, true, kFormat);
    vantrel::test::addTrack(tracks, second, true, kFormat);
    frmBurner burner(tracks, host);
    burner.show();
    EXPECT_EQ(burner.Job().ParallelJobs(), 2);
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    auto* cmdCancel = child<QPushButton>(burner, "cmdCancel");
    auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
    auto* PrgCurrent = child<QProgressBar>(burner, "PrgCurrent");
    auto* PrgTotal = child<QProgressBar>(burner, "PrgTotal");

    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    EXPECT_EQ(burner.Job().DecodingRows(), (QList<int>{1, 2}));
    EXPECT_EQ(lblCurrent->text(), QStringLiteral("Decoding - one.wav"));
    // The total bar is already at 1 right after the click.
    EXPECT_EQ(PrgTotal->value(), 1);
    ASSERT_TRUE(waitUntil([&] { return PrgCurrent->value() > 0; }));
    QTest::mouseClick(cmdCancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }));
    EXPECT_TRUE(burner.Job().DecodingRows().isEmpty());
    EXPECT_EQ(lblCurrent->text(), QStringLiteral("Canceled"));
    EXPECT_TRUE(lblCurrent->font().bold());
    EXPECT_EQ(PrgCurrent->value(), 0);
    EXPECT_EQ(PrgTotal->value(), 0);
    // Both cancelled rows keep an Info cell of "1" and a decode mark of 1, and the second row
    // still points at its source.
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(tracks.CellText(row, TrackColumn::Info), QStringLiteral("1")) << row;
        EXPECT_EQ(tracks.DecodeMark(row), 1) << row;
    }
    EXPECT_EQ(tracks.CellText(2, TrackColumn::Location), second);
    // Neither stopped track left a file, finished or not, in the temp folder.
    const QString temp = vantrel::settings::ProgramOptions.TempDir;
    // Hidden files are listed as well, so no partial output of either cancelled decode may remain
    // in TempDir.
    EXPECT_TRUE(QDir(temp).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(recording->burns, 0);

    // Now recordings of a length a test can wait for.
    for (const QString& source : {first, second}) {
        ASSERT_TRUE(QFile::remove(source));
        ASSERT_EQ(vantrel::test::makeTone(home.scratch(), QFileInfo(source).fileName(), 20),
                  source);
    }
    QList<int> shown;
    QObject::connect(&burner.Job(), &vantrel::burn::BurnJob::currentProgressChanged, &burner,
                     [&shown](int percent) { shown.append(percent); });
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    EXPECT_EQ(burner.Job().DecodingRows(), (QList<int>{1, 2}));
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 90000))
        << lblCurrent->text();
    ASSERT_FALSE(shown.isEmpty());
    // As in the single-track test, a first value under 50 % shows both tracks started again from
    // zero.
    EXPECT_LT(shown.first(), 50);
    ASSERT_EQ(recording->burnedFiles.size(), 2);
    // The written files sit in the job's own folder under the temp directory and keep the rows'
    // order, one then two.
    EXPECT_EQ(
        vantrel::test::inJobFolder(recording->burnedFiles[0], temp, QStringLiteral("one.wav.mp3")),
        recording->burnedFiles[0]);
    EXPECT_EQ(
        vantrel::test::inJobFolder(recording->burnedFiles[1], temp, QStringLiteral("two.wav.mp3")),
        recording->burnedFiles[1]);
    for (const QString& mp3 : recording->burnedFiles) {
        EXPECT_NEAR(vantrel::test::probeDuration(mp3), 20.0, 0.2) << mp3.toStdString();
    }
}

TEST_F(BurnerTest, ParallelJobsSettingLowersTheConversionsAtOnce) {
    // A new writer before each window, since the factory's object may have only one owner.
    useRecordingWriter();
    vantrel::settings::ProgramOptions.ParallelJobs = 1;
    frmBurner one(tracks, host);
    EXPECT_EQ(one.Job().ParallelJobs(), 1);
    useRecordingWriter();
    vantrel::settings::ProgramOptions.ParallelJobs = 0;
    frmBurner cores(tracks, host);
    // Zero does not mean zero jobs: the window takes whatever ParallelJobCount(0) yields, and the
    // test follows that function rather than a fixed number.
    EXPECT_EQ(cores.Job().ParallelJobs(), vantrel::burn::ParallelJobCount(0));
}

// "Copies" and "Split over several discs" reach the job: two copies of a
// list that fits are two writes, with the window's question for the next
// blank disc between them; while the job runs the choices cannot change.
TEST_F(BurnerTest, CopiesWriteTheDiscAgainAfterAskingForABlankDisc) {
    RecordingWriter* writer = useRecordingWriter();
    const QString mp3 = vantrel::test::makeTone(home.scratch(), QStringLiteral("a.mp3"), 1);
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    QStringList asked;
    bool choicesLockedWhileAsked = false;
    frmBurner burner(tracks, host);
    auto* chkSplit = child<QCheckBox>(burner, "chkSplit");
    auto* spnCopies = child<QSpinBox>(burner, "spnCopies");
    // Records each question and whether both copy choices were locked while it was open. Answering
    // Ok lets the second copy go ahead.
    vantrel::platform::ScopedMessageScript script(
        [&](const vantrel::platform::MessageRequest& request) {
            asked.append(request.text);
            choicesLockedWhileAsked = !spnCopies->isEnabled() && !chkSplit->isEnabled();
            return vantrel::platform::MessageAnswer::Ok;
        });
    chkSplit->setChecked(true);
    spnCopies->setValue(2);
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }));
    // Two copies give two writes but a single question: none comes before the first write, and the
    // one before the second names the volume and copy 2 of 2.
    EXPECT_EQ(writer->burns, 2);
    EXPECT_EQ(asked, QStringList{vantrel::burn::BurnMessages::NextBlankDiscText(
                         QStringLiteral("NEW_MP3_CD"), 2, 2)});
    EXPECT_TRUE(choicesLockedWhileAsked);
    // The choices are unlocked again once the job ends.
    EXPECT_TRUE(spnCopies->isEnabled());
}

TEST_F(BurnerTest, CancelledBlankDiscPromptKeepsDecodedRowsAndNextBurnGoesStraightToTheWrite) {
    RecordingWriter* writer = useRecordingWriter();
    // The writer says once that no blank disc is in the drive, and the answered Cancel ends the
    // job there.
    writer->blankAnswers = {false};
    const QString wav = vantrel::test::makeTone(home.scratch(), QStringLiteral("a.wav"), 1);
    vantrel::test::addTrack(tracks, wav, true, kFormat);
    QStringList asked;
    vantrel::platform::ScopedMessageScript script(
        [&asked](const vantrel::platform::MessageRequest& request) {
            asked.append(request.text);
            return vantrel::platform::MessageAnswer::Cancel;
        });
    frmBurner burner(tracks, host);
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }));
    // The question carries 37 trailing blanks, while the status line shows the same sentence
    // without them.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Insert a blank CD to drive F:") +
                                 QString(37, QLatin1Char(' '))});
    EXPECT_EQ(lblCurrent->text(), QStringLiteral("Insert a blank CD to drive F:"));
    EXPECT_TRUE(lblCurrent->font().bold());
    // The decoded file survives the cancelled question, so the next burn can use it.
    EXPECT_FALSE(tracks.Decoded(1).isEmpty());

    writer->blankAnswers = {true};
    QSignalSpy converting(&burner.Transcoder(), &vantrel::engines::TranscodeEngine::Progress);
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }));
    // No conversion progress during the second burn means it went straight to the write with the
    // kept file.
    EXPECT_EQ(converting.count(), 0);
    EXPECT_EQ(writer->burns, 1);
}

TEST_F(BurnerTest, TooSmallEmulatedDiscAsksAndBothAnswersWork) {
    const QString images = home.scratch(QStringLiteral("images"));
    const QString mp3 = vantrel::test::makeTone(home.scratch(), QStringLiteral("x.mp3"), 1);
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    // Room for the file, but not for the margin.
    vantrel::test::setImageWriter(images, QFileInfo(mp3).size() + 40000000 - 1);
    // Each answer gets its own window and script, so one answer's state cannot carry into the
    // other.
    for (const auto answer :
         {vantrel::platform::MessageAnswer::No, vantrel::platform::MessageAnswer::Yes}) {
        QStringList asked;
        vantrel::platform::ScopedMessageScript script(
            [&](const vantrel::platform::MessageRequest& request) {
                asked.append(request.text);
                EXPECT_EQ(request.buttons, vantrel::platform::MessageButtons::YesNo);
                EXPECT_EQ(request.icon, vantrel::platform::MessageIcon::Warning);
                return answer;
            });
        frmBurner burner(tracks, host);
        auto* cboDrv = child<QComboBox>(burner, "cboDrv");
        cboDrv->setCurrentIndex(cboDrv->count() - 1);
        auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
        auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
        QTest::mouseClick(cmdBurn, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }, 55000));
        EXPECT_EQ(asked, QStringList{QStringLiteral(
                             "The total size of the tracks is bigger than the capacity size of "
                             "the CD disk... \n\nContinue anyway (not recommended)?")});
        if (answer == vantrel::platform::MessageAnswer::No) {
            EXPECT_EQ(lblCurrent->text(), QStringLiteral("Remove some tracks then try again..."));
            EXPECT_TRUE(lblCurrent->font().bold());
            // After No the job stops before writing, so no image appears under the default volume
            // ID.
            EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("/NEW_MP3_CD.iso")));
        } else {
            EXPECT_EQ(cmdBurn->text(), QStringLiteral("Done")) << lblCurrent->text();
            EXPECT_EQ(vantrel::test::isoNames(images + QStringLiteral("/NEW_MP3_CD.iso")),
                      QStringList{QStringLiteral("x.mp3")});
        }
    }
}

// A real drive takes seconds to answer about its disc while the window
// stays live: Cancel pressed then stops the job before anything is written.
TEST_F(BurnerTest, CancelWhileTheDriveIsAskedAboutItsDiscStopsBeforeTheWrite) {
    auto* slow = new vantrel::test::SlowMediaWriter;
    // Each drive question blocks for 400 ms while the window's event loop keeps running.
    slow->patienceMs = 400; // each question takes that long: nothing speeds it up
    vantrel::engines::setDiscWriterEngineFactory(
        [slow] { return std::unique_ptr<vantrel::engines::DiscWriterEngine>(slow); });
    const QString mp3 = vantrel::test::makeTone(home.scratch(), QStringLiteral("x.mp3"), 1);
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    frmBurner burner(tracks, host);
    burner.show();
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
    // The click comes from the event loop that runs while the drive answers.
    QString statusAtCancel;
    QTimer watcher;
    // The watcher fires from that event loop while the drive is being asked. The empty check makes
    // it press Cancel only once, and it records the status seen at that moment.
    QObject::connect(&watcher, &QTimer::timeout, &burner, [&] {
        if (slow->questions.load() > 0 && statusAtCancel.isEmpty()) {
            statusAtCancel = lblCurrent->text();
            QTest::mouseClick(child<QPushButton>(burner, "cmdCancel"), Qt::LeftButton);
        }
    });
    watcher.start(20);
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }, 20000));
    watcher.stop();
    EXPECT_EQ(statusAtCancel, QStringLiteral("Preparing to Burn..."));
    // Cancelled during the drive question: nothing was handed to the writer, the status is bold,
    // and the window stays open.
    EXPECT_EQ(slow->burns, 0);
    EXPECT_TRUE(slow->files.isEmpty());
    EXPECT_EQ(lblCurrent->text(), QStringLiteral("Canceled"));
    EXPECT_TRUE(lblCurrent->font().bold());
    EXPECT_TRUE(burner.isVisible());

    // The next Burn writes.
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 20000))
        << lblCurrent->text();
    EXPECT_EQ(slow->burns, 1);
}

TEST_F(BurnerTest, DriveNotReadyAsksOnceAndTakesTheFilesOffTheList) {
    const QString mp3 = vantrel::test::makeTone(home.scratch(), QStringLiteral("x.mp3"), 1);
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    for (const auto answer :
         {vantrel::platform::MessageAnswer::Ok, vantrel::platform::MessageAnswer::Cancel}) {
        // A fresh writer for each answer, since each window takes ownership of the one the factory
        // hands out.
        RecordingWriter* writer = useRecordingWriter();
        // A capacity of -1 is what makes the writer report the drive as not ready in this test.
        writer->capacity = -1;
        QList<vantrel::platform::MessageRequest> asked;
        vantrel::platform::ScopedMessageScript script(
            [&](const vantrel::platform::MessageRequest& request) {
                asked.append(request);
                return answer;
            });
        frmBurner burner(tracks, host);
        auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
        QTest::mouseClick(cmdBurn, Qt::LeftButton);
        // The drive is asked on a thread of its own; the answer comes as an event.
        ASSERT_TRUE(waitUntil([&] { return !burner.Job().Running(); }, 20000));
        // Whether Ok or Cancel is answered, the question comes once, the job stops, and no files
        // reach the writer.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().text, QStringLiteral("The drive is not ready."));
        EXPECT_EQ(asked.first().title, QStringLiteral("Vantrel 2.0"));
        EXPECT_EQ(asked.first().icon, vantrel::platform::MessageIcon::Information);
        EXPECT_EQ(asked.first().buttons, vantrel::platform::MessageButtons::OkCancel);
        EXPECT_TRUE(cmdBurn->isEnabled());
        EXPECT_TRUE(writer->files.isEmpty());
        EXPECT_EQ(writer->burns, 0);
    }
}

TEST_F(BurnerTest, WriterErrorNamesTheDriveAndMakesBurnBold) {
    RecordingWriter* writer = useRecordingWriter();
    writer->outcome = RecordingWriter::Outcome::Error;
    // The job is set to fail; the error number is only passed through to the writer.
    writer->errorNumber = 6;
    const QString mp3 = vantrel::test::makeTone(home.scratch(), QStringLiteral("x.mp3"), 1);
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    frmBurner burner(tracks, host);
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    auto* lblCurrent = child<QLabel>(burner, "lblCurrent");
    EXPECT_FALSE(cmdBurn->font().bold());
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }));
    // The status names the drive letter and the writer's name. Burn turns bold and enabled, Cancel
    // stays enabled, and no end sound is played.
    EXPECT_EQ(lblCurrent->text(),
              QStringLiteral("Insert an empty media to drive F: Recording writer"));
    EXPECT_TRUE(cmdBurn->font().bold());
    EXPECT_EQ(cmdBurn->text(), QStringLiteral("Burn"));
    EXPECT_TRUE(child<QPushButton>(burner, "cmdCancel")->isEnabled());
    EXPECT_TRUE(sounds.isEmpty());
}

// One end-of-job scenario: which end actions are switched on, whether the writer reports an error
// before its done, and whether the turn-off countdown must appear.
struct EndCase {
    const char* name;
    bool sound;
    bool eject;
    bool notice;
    bool turnOff;
    bool writerError;
    bool countdown;
};

class EndOfJobTest : public BurnerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndOfJobTest, RunsTheChosenActions) {
    const EndCase c = GetParam();
    RecordingWriter* writer = useRecordingWriter();
    if (c.writerError) {
        writer->outcome = RecordingWriter::Outcome::ErrorThenDone;
    }
    const QString marker = home.scratch() + QStringLiteral("/notice ran");
    // The options are set before the window is built, because the checks below expect the window's
    // boxes to start from them.
    vantrel::settings::ProgramOptions.EjectCD = c.eject;
    vantrel::settings::ProgramOptions.PlaySound = c.sound;
    vantrel::settings::ProgramOptions.TurnOffComputer = c.turnOff;
    vantrel::settings::ProgramOptions.NoticeApp = c.notice;
    vantrel::settings::ProgramOptions.NoticeAppCommand =
        QStringLiteral("/usr/bin/touch \"") + marker + QLatin1Char('"');
    const QString mp3 = vantrel::test::makeTone(home.scratch(), QStringLiteral("x.mp3"), 1);
    vantrel::test::addTrack(tracks, mp3, false, kFormat);

    frmBurner burner(tracks, host);
    burner.show();
    EXPECT_EQ(child<QCheckBox>(burner, "chkPlaySound")->isChecked(), c.sound);
    EXPECT_EQ(child<QCheckBox>(burner, "chkOpenDestFolder")->isChecked(), c.eject);
    EXPECT_EQ(child<QCheckBox>(burner, "chkTurnOffComputer")->isChecked(), c.turnOff);
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    int countdowns = 0;
    QTimer watcher;
    // Any countdown that becomes the modal window must start at 30 and is cancelled at once, so no
    // case can reach a power-off.
    QObject::connect(&watcher, &QTimer::timeout, &burner, [&] {
        if (auto* countdown = qobject_cast<frmTurnOff*>(QApplication::activeModalWidget())) {
            ++countdowns;
            EXPECT_EQ(countdown->findChild<QLabel*>(QStringLiteral("lblSecToShutDown"))->text(),
                      QStringLiteral("30"));
            QTest::mouseClick(countdown->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                              Qt::LeftButton);
        }
    });
    watcher.start(20);
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    if (c.writerError) {
        // The writer's "done" right after its error is ignored: the disc
        // failed, so the job neither reaches Done nor runs the end actions.
        ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled() && cmdBurn->font().bold(); }));
        QCoreApplication::processEvents();
        EXPECT_NE(cmdBurn->text(), QStringLiteral("Done"));
    } else {
        ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }));
    }
    const bool ended = !c.writerError;
    // The end sound receives the configured path only when the job ended well and the sound was
    // chosen; likewise the eject goes to drive F only then.
    EXPECT_EQ(sounds, c.sound && ended ? QStringList{QStringLiteral("/nowhere/notify.wav")}
                                       : QStringList{});
    EXPECT_EQ(writer->ejected, c.eject && ended ? QList<QChar>{QChar(u'F')} : QList<QChar>{});
    if (c.notice && ended) {
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(marker); }, 20000));
    } else {
        // A command started at the end of the job would have ended before one
        // started now.
        const QString later = home.scratch() + QStringLiteral("/later");
        ASSERT_TRUE(vantrel::burn::RunNoticeCommand(QStringLiteral("/usr/bin/touch ") + later));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(later); }, 20000));
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
    EXPECT_EQ(countdowns, c.countdown ? 1 : 0);
    // Every countdown was cancelled, so in no case was the power-off called or the program closed,
    // and the window stays open.
    EXPECT_EQ(power.calls, 0);
    EXPECT_EQ(programClosed, 0);
    EXPECT_TRUE(burner.isVisible());
}

// Four cases; each is named after its name field. The writer-error case has every action switched
// on, yet expects none of them, the countdown included.
INSTANTIATE_TEST_SUITE_P(
    Choices, EndOfJobTest,
    ::testing::Values(EndCase{"AllOff", false, false, false, false, false, false},
                      EndCase{"AllOn", true, true, true, true, false, true},
                      EndCase{"DoneAfterAWriterErrorRunsNothing", true, true, true, true, true,
                              false},
                      EndCase{"SoundOnly", true, false, false, false, false, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(BurnerTest, ShutdownNowPowersOffAndClosesTheProgram) {
    useRecordingWriter();
    vantrel::settings::ProgramOptions.TurnOffComputer = true;
    const QString mp3 = vantrel::test::makeTone(home.scratch(), QStringLiteral("x.mp3"), 1);
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    frmBurner burner(tracks, host);
    burner.show();
    QString shown;
    QTimer watcher;
    // Pressing Shutdown Now hides the countdown, so activeModalWidget finds nothing on later ticks
    // and only one press is made. The label is read after the press and must already show 0.
    QObject::connect(&watcher, &QTimer::timeout, &burner, [&] {
        if (auto* countdown = qobject_cast<frmTurnOff*>(QApplication::activeModalWidget())) {
            QTest::mouseClick(countdown->findChild<QPushButton*>(QStringLiteral("cmdTurnOffNow")),
                              Qt::LeftButton);
            shown = countdown->findChild<QLabel*>(QStringLiteral("lblSecToShutDown"))->text();
        }
    });
    watcher.start(20);
    QTest::mouseClick(child<QPushButton>(burner, "cmdBurn"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return programClosed == 1; }));
    EXPECT_EQ(shown, QStringLiteral("0"));
    // One power-off through the recorder, then the host's closeProgram is called, Closing is set
    // and the burner hides.
    EXPECT_EQ(power.calls, 1);
    EXPECT_TRUE(vantrel::tracks::programFlags().Closing);
    EXPECT_FALSE(burner.isVisible());
}

TEST_F(BurnerTest, TakesOverTheMainWindowsDriveAndSpeed) {
    RecordingWriter* writer = useRecordingWriter();
    writer->drives = {QStringLiteral("E: first"), QStringLiteral("F: second")};
    // Position 1 picks the second entry in both lists, so the window opens on "F: second" and the
    // speed entry at index 1.
    host.drivePosition = 1;
    host.speedPosition = 1;
    // The colour value keeps red in its low byte: 0x0000FF arrives as QColor(255, 0, 0) in the
    // total bar's highlight.
    vantrel::settings::ProgramOptions.AppColor = 0x0000FF; // red
    frmBurner burner(tracks, host);
    auto* cboDrv = child<QComboBox>(burner, "cboDrv");
    auto* cboSpeed = child<QComboBox>(burner, "cboSpeed");
    EXPECT_EQ(cboDrv->currentText(), QStringLiteral("F: second"));
    EXPECT_EQ(cboSpeed->currentText(), QStringLiteral("7056 KB/s (40x)"));
    EXPECT_EQ(burner.windowTitle(), QStringLiteral("Vantrel 2.0"));
    EXPECT_EQ(child<QProgressBar>(burner, "PrgTotal")->palette().color(QPalette::Highlight),
              QColor(255, 0, 0));
    // A change of drive here says "Ready." and reaches no one else.
    cboDrv->setCurrentIndex(0);
    EXPECT_EQ(child<QLabel>(burner, "lblCurrent")->text(), QStringLiteral("Ready."));
    EXPECT_EQ(cboSpeed->currentText(), QStringLiteral("Max."));
    // With no job running, Cancel closes the window.
    burner.show();
    QTest::mouseClick(child<QPushButton>(burner, "cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(burner.isVisible());
}

// The window lists what the chosen players' rules find before anything is
// decoded; a burn with warnings asks first, one with an error never starts.
TEST_F(BurnerTest, FindingsFollowThePlayersAndStopOrAskBeforeAnythingIsDecoded) {
    RecordingWriter* writer = useRecordingWriter();
    const QString folder = home.scratch();
    const QString wav = vantrel::test::makeTone(folder, QStringLiteral("a.wav"), 1);
    const QString mp3 = vantrel::test::makeTone(folder, QStringLiteral("b.mp3"), 1);
    ASSERT_FALSE(wav.isEmpty() || mp3.isEmpty());
    // A VBR format: the car profile writes it CBR and says so.
    vantrel::test::addTrack(tracks, wav, true,
                            QStringLiteral("False\r\nTrue\r\n320\r\n2\r\n160\r\n"));
    vantrel::test::addTrack(tracks, mp3, false, kFormat);
    // The profile choice is stored before the window opens, so the window starts on the car
    // profile.
    ASSERT_TRUE(
        vantrel::settings::DiscProfileConfig::storeChoice(vantrel::settings::DiscProfileId::Car));
    QStringList asked;
    vantrel::platform::MessageAnswer answer = vantrel::platform::MessageAnswer::No;
    vantrel::platform::ScopedMessageScript script(
        [&](const vantrel::platform::MessageRequest& request) {
            asked.append(request.text);
            return answer;
        });
    frmBurner burner(tracks, host);
    burner.show();
    auto* cboProfile = child<QComboBox>(burner, "cboProfile");
    auto* lstFindings = child<QTreeWidget>(burner, "lstFindings");
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    EXPECT_EQ(cboProfile->currentText(), QStringLiteral("Car and home players"));
    // One finding: row 1, shown under its written name, with the problem and what will be done
    // about it.
    ASSERT_EQ(lstFindings->topLevelItemCount(), 1);
    EXPECT_EQ(lstFindings->topLevelItem(0)->text(0), QStringLiteral("1. 01 - a.mp3"));
    EXPECT_EQ(lstFindings->topLevelItem(0)->text(1), QStringLiteral("VBR format"));
    EXPECT_EQ(lstFindings->topLevelItem(0)->text(2), QStringLiteral("written CBR at 160 kbit/s"));

    // No: nothing is decoded or written.
    QSignalSpy converting(&burner.Transcoder(), &vantrel::engines::TranscodeEngine::Progress);
    // The answer is No, so the question is the only effect: nothing is decoded or written, and
    // Burn stays enabled.
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(
        QStringLiteral("The disc does not quite suit \"Car and home players\": 1 warning(s)")))
        << asked[0];
    EXPECT_TRUE(cmdBurn->isEnabled());
    EXPECT_EQ(converting.count(), 0);
    EXPECT_TRUE(writer->burnedFiles.isEmpty());

    // Three hundred files are more than the car profile allows: an error,
    // no question, no decoding.
    for (int n = 0; n < 300; ++n) {
        vantrel::test::addTrack(tracks, mp3, false, kFormat);
    }
    // Switching away and back makes the window work out the findings again for the enlarged list.
    cboProfile->setCurrentIndex(cboProfile->findText(QStringLiteral("Computers")));
    cboProfile->setCurrentIndex(cboProfile->findText(QStringLiteral("Car and home players")));
    EXPECT_EQ(lstFindings->topLevelItem(0)->text(0), QStringLiteral("Disc"));
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    // Still one question: an error stops the burn without asking, and the status points to the
    // findings.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(child<QLabel>(burner, "lblCurrent")->text(),
              QStringLiteral("Not burnt: the disc breaks its profile (see the findings)."));
    EXPECT_EQ(converting.count(), 0);

    // For computers the file limit goes: only the numbered twins are left.
    cboProfile->setCurrentIndex(cboProfile->findText(QStringLiteral("Computers")));
    // For computers only name clashes are left. 301 rows are named b.mp3, so 300 of them are
    // twins, and the VBR warning is gone too. The first twin is written as "b (2).mp3".
    ASSERT_EQ(lstFindings->topLevelItemCount(), 300);
    EXPECT_EQ(lstFindings->topLevelItem(0)->text(1),
              QStringLiteral("Another file has the name \"b.mp3\""));
    EXPECT_EQ(lstFindings->topLevelItem(0)->text(2), QStringLiteral("written as \"b (2).mp3\""));
    vantrel::settings::DiscProfileConfig stored;
    // Reading the store back shows that switching in the window saved the computer profile as the
    // new choice.
    stored.readFromStore();
    EXPECT_EQ(stored.chosen, vantrel::settings::DiscProfileId::Computer);
}

} // namespace
