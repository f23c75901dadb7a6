// What a properties window applies is what the burn job does: a track
// unticked is written as it is, a track set to VBR with a cap is encoded so,
// under the row's own tags. Real engines, the image-file writer, ffprobe.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burn/EndSound.h"
#include "burn/frmBurner.h"
#include "settings/ProgramOptions.h"
#include "trackprops/TaskPropWindows.h"
#include "trackprops/frmTaskProp.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using vantrel::test::waitUntil;
using vantrel::tracks::TrackColumn;

namespace {

// Three seconds of white noise: LAME's VBR wants far more than any cap for
// it, so a cap that is ignored shows at once.
QString makeNoise(const QString& folder) {
    const QString path = folder + QStringLiteral("/noise.wav");
    const int code = vantrel::test::runProgram(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("anoisesrc=d=3:c=white:r=44100:a=0.5"), QStringLiteral("-ac"),
         QStringLiteral("2"), path});
    return code == 0 ? path : QString();
}

// The sizes of the MP3 frames of a file, by ffprobe.
QList<int> probeFrameSizes(const QString& path) {
    QByteArray out;
    vantrel::test::runProgram(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"),
                               QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                               QStringLiteral("-show_entries"), QStringLiteral("packet=size"),
                               QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                              &out);
    QList<int> sizes;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            sizes.append(line.trimmed().toInt());
        }
    }
    return sizes;
}

TEST(TaskPropBurnTest, TheBurnJobUsesWhatThePropertiesWindowApplied) {
    vantrel::test::ScopedProgramHome home;
    vantrel::settings::ProgramOptions = {};
    vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp")) + '/';
    vantrel::tracks::programFlags().Closing = false;
    const auto previousSound = vantrel::burn::setEndSoundPlayer([](const QString&) {});
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString sources = home.scratch(QStringLiteral("sources"));
    const QString noise = makeNoise(sources);
    const QString plain = vantrel::test::makeTone(sources, QStringLiteral("plain.mp3"), 1);
    ASSERT_FALSE(noise.isEmpty() || plain.isEmpty()) << "ffmpeg could not make the sources";

    vantrel::tracks::TracksModel tracks;
    const QString cbr320 = QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n320\r\n");
    vantrel::test::addTrack(tracks, noise, true, cbr320);
    vantrel::test::addTrack(tracks, plain, true, cbr320);

    vantrel::trackprops::TaskPropWindows windows(tracks, nullptr);
    tracks.SetSelectedRow(1);
    auto* first = windows.OpenForSelectedRow();
    ASSERT_NE(first, nullptr);
    auto* tabs = first->findChild<QTabWidget*>(QStringLiteral("tabMain"));
    tabs->setCurrentIndex(1);
    auto* chkMP3VBR = first->findChild<QCheckBox*>(QStringLiteral("chkMP3VBR"));
    QTest::mouseClick(chkMP3VBR, Qt::LeftButton, {}, QPoint(6, chkMP3VBR->height() / 2));
    ASSERT_TRUE(chkMP3VBR->isChecked());
    auto* maxRate = first->findChild<QComboBox*>(QStringLiteral("cboMP3VBRBit"));
    maxRate->setCurrentIndex(maxRate->findText(QStringLiteral("96")));
    first->findChild<QComboBox*>(QStringLiteral("cboQualityMP3"))->setCurrentIndex(0);
    tabs->setCurrentIndex(2);
    first->findChild<QLineEdit*>(QStringLiteral("txtSong"))->setText(QStringLiteral("Props title"));
    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    tracks.SetSelectedRow(2);
    auto* second = windows.OpenForSelectedRow();
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->findChild<QCheckBox*>(QStringLiteral("chkConvertThisFIle")),
                      Qt::LeftButton);
    QTest::mouseClick(second->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    ASSERT_EQ(tracks.DecodeMark(2), 0);

    vantrel::burn::BurnerHost host;
    host.volumeId = [] {
        return QStringLiteral("PROPS");
    };
    host.setVolumeId = [](const QString&) {
    };
    host.closeProgram = [] {
    };
    vantrel::burn::frmBurner burner(tracks, host);
    burner.show();
    auto* cboDrv = burner.findChild<QComboBox*>(QStringLiteral("cboDrv"));
    cboDrv->setCurrentIndex(cboDrv->count() - 1);
    auto* cmdBurn = burner.findChild<QPushButton*>(QStringLiteral("cmdBurn"));
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 55000))
        << burner.findChild<QLabel*>(QStringLiteral("lblCurrent"))->text().toStdString();

    const QString image = images + QStringLiteral("/PROPS.iso");
    ASSERT_EQ(vantrel::test::isoNames(image),
              (QStringList{QStringLiteral("noise.wav.mp3"), QStringLiteral("plain.mp3")}));
    const QString out = home.scratch(QStringLiteral("out"));
    // Unticked: the very bytes of the source.
    EXPECT_EQ(vantrel::test::readFile(vantrel::test::isoExtract(image, "plain.mp3", out)),
              vantrel::test::readFile(plain));
    // VBR under the cap: LAME marks a VBR file "Xing" (CBR: "Info"), and no
    // frame is bigger than the cap allows although CBR 320 was the row's
    // bitrate.
    const QString encoded = vantrel::test::isoExtract(image, "noise.wav.mp3", out);
    const QByteArray head = vantrel::test::readFile(encoded).left(4096);
    EXPECT_TRUE(head.contains("Xing"));
    EXPECT_FALSE(head.contains("Info"));
    // A 96 kbit/s frame at 44.1 kHz holds 313 or 314 bytes; at CBR 320 it
    // would hold 1044.
    const QList<int> sizes = probeFrameSizes(encoded);
    ASSERT_GT(sizes.size(), 100);
    EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), 314);
    EXPECT_NEAR(vantrel::test::probeDuration(encoded), 3.0, 0.1);
    EXPECT_EQ(vantrel::test::probeTag(encoded, QStringLiteral("title")),
              QStringLiteral("Props title"));

    vantrel::burn::setEndSoundPlayer(previousSound);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A properties window left open while the burn window decodes its track:
// the track keeps its source and flag, and the window shows the decoded
// file beside them; neither a cancelled rename nor OK changes the track.
TEST(TaskPropBurnTest, AWindowLeftOpenThroughABurnFollowsTheDecodedFile) {
    vantrel::test::ScopedProgramHome home;
    vantrel::settings::ProgramOptions = {};
    vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp")) + '/';
    vantrel::tracks::programFlags().Closing = false;
    const auto previousSound = vantrel::burn::setEndSoundPlayer([](const QString&) {});
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString wav =
        vantrel::test::makeTone(home.scratch(QStringLiteral("sources")), "song.wav", 1);
    ASSERT_FALSE(wav.isEmpty());
    vantrel::tracks::TracksModel tracks;
    vantrel::test::addTrack(tracks, wav, true);
    vantrel::test::addTrack(tracks, vantrel::test::makeTone(home.scratch(), "other.wav", 1), true);

    vantrel::trackprops::TaskPropWindows windows(tracks, nullptr);
    tracks.SetSelectedRow(1);
    auto* window = windows.OpenForSelectedRow();
    ASSERT_NE(window, nullptr);
    auto* lblSource = window->findChild<QPlainTextEdit*>(QStringLiteral("lblSource"));
    auto* chkDecode = window->findChild<QCheckBox*>(QStringLiteral("chkConvertThisFIle"));
    // An edit not yet applied in the window of the other track.
    tracks.SetSelectedRow(2);
    auto* other = windows.OpenForSelectedRow();
    ASSERT_NE(other, nullptr);
    auto* otherDecode = other->findChild<QCheckBox*>(QStringLiteral("chkConvertThisFIle"));
    otherDecode->setChecked(false);
    // Changes of other cells (here: the list redrawn after bulk changes)
    // leave that edit alone.
    tracks.SetRedraw(false);
    tracks.SetCell(2, TrackColumn::COL_TAG_ALBUM, QStringLiteral("Album"));
    tracks.SetRedraw(true);
    EXPECT_FALSE(otherDecode->isChecked());
    other->reject();

    vantrel::burn::BurnerHost host;
    host.volumeId = [] {
        return QStringLiteral("OPEN");
    };
    {
        vantrel::burn::frmBurner burner(tracks, host);
        burner.show();
        auto* cboDrv = burner.findChild<QComboBox*>(QStringLiteral("cboDrv"));
        cboDrv->setCurrentIndex(cboDrv->count() - 1);
        auto* cmdBurn = burner.findChild<QPushButton*>(QStringLiteral("cmdBurn"));
        QTest::mouseClick(cmdBurn, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }, 55000))
            << burner.findChild<QLabel*>(QStringLiteral("lblCurrent"))->text().toStdString();
    }
    // In the folder of the job's own inside the temp folder.
    const QString decoded = tracks.Decoded(1).file;
    ASSERT_TRUE(decoded.startsWith(vantrel::settings::ProgramOptions.TempDir));
    ASSERT_TRUE(decoded.endsWith(QStringLiteral("/song.wav.mp3")));
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), wav);
    EXPECT_EQ(lblSource->toPlainText(), wav);
    EXPECT_TRUE(chkDecode->isChecked());
    auto* lblDecodedFile = window->findChild<QLabel*>(QStringLiteral("lblDecodedFile"));
    ASSERT_NE(lblDecodedFile, nullptr);
    EXPECT_FALSE(lblDecodedFile->isHidden());
    EXPECT_TRUE(lblDecodedFile->text().endsWith(decoded)) << lblDecodedFile->text().toStdString();

    // "Rename File", then Cancel in the rename dialog: the row stays as it was.
    vantrel::test::whenModal([](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdRename")), Qt::LeftButton);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), wav);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_FILE_AS_SOURCE), wav);
    EXPECT_TRUE(QFileInfo::exists(wav));

    // OK keeps the decoded track as it is.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Info), QStringLiteral("1"));
    EXPECT_EQ(tracks.DecodeMark(1), 1);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), wav);
    EXPECT_EQ(tracks.Decoded(1).file, decoded);

    vantrel::burn::setEndSoundPlayer(previousSound);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
