// The main window's Burn command.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "app/frmMain.h"
#include "burn/frmBurner.h"
#include "burn/frmTurnOff.h"
#include "burn/mdlShutDown.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramHome.h"
#include "settings/DiscProfiles.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "tracks/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantrel::tracks::TrackColumn;

void storeValue(const QString& subkey, const QString& name, const QString& value) {
    vantrel::settings::RegistryRoutines key;
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    ASSERT_TRUE(key.SetRegistryValue(name, value, 1)) << name;
}

class RecordedPowerOff : public vantrel::burn::PowerOffService {
public:
    int calls = 0;
    void PowerOff() override { ++calls; }
};

TEST(MainWindowBurn, EmptyListShowsTheMessage) {
    vantrel::test::ScopedProgramHome home;
    vantrel::app::frmMain window;
    // After the message the add command opens its files dialog: cancel it.
    QStringList dialogs;
    vantrel::platform::ScopedFileDialogScript files(
        [&dialogs](const vantrel::platform::FileDialogRequest& request) {
            dialogs.append(request.title);
            return QStringList();
        });
    QStringList shown;
    vantrel::platform::ScopedMessageScript script(
        [&shown](const vantrel::platform::MessageRequest& request) {
            shown.append(request.text);
            return vantrel::platform::MessageAnswer::Ok;
        });
    window.Action(vantrel::app::MainCommand::Burn)->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Empty list, add audio files to the tracks list.") +
                                 QString(9, QLatin1Char(' '))});
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Select files")});
}

// Beside the play time the status bar shows the size of the disc the list
// makes, known before anything is decoded: an MP3 written as it is counts
// its bytes, a track to decode its play time at its bit rate.
TEST(MainWindowBurn, TheStatusBarShowsTheDiscSizeBesideThePlayTime) {
    vantrel::test::ScopedProgramHome home;
    vantrel::app::frmMain window;
    const auto shownMegabytes = [&window] {
        const QString text = window.DiscSizePanelText();
        if (!text.startsWith(QStringLiteral("Disc: ")) || !text.endsWith(QStringLiteral(" MB"))) {
            return -1.0;
        }
        return text.mid(6, text.size() - 9).toDouble();
    };
    const QString mp3 = vantrel::test::writeFile(home.scratch() + QStringLiteral("/kept.mp3"),
                                                 QByteArray(3 * 1024 * 1024, 'm'));
    vantrel::tracks::TracksModel& tracks = window.Tracks();
    vantrel::test::addTrack(tracks, mp3, false);
    const int wav =
        vantrel::test::addTrack(tracks, home.scratch() + QStringLiteral("/song.wav"), true,
                                QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n128\r\n"));
    tracks.SetCell(wav, TrackColumn::COL_PERCENT, 600);
    tracks.TotalTracksTimes();
    // 3 MiB, and ten minutes at 128 kbit/s: 9,600,000 bytes.
    const double expected = 3.0 + 9600000.0 / 1048576.0;
    ASSERT_TRUE(vantrel::test::waitUntil(
        [&] { return std::abs(shownMegabytes() - expected) < 0.15; }, 5000))
        << window.DiscSizePanelText();

    // Decoded at 320 instead: the disc grows by the play time's difference.
    tracks.SetCell(wav, TrackColumn::COL_FORMAT,
                   QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n320\r\n"));
    const double bigger = 3.0 + 24000000.0 / 1048576.0;
    ASSERT_TRUE(
        vantrel::test::waitUntil([&] { return std::abs(shownMegabytes() - bigger) < 0.15; }, 5000))
        << window.DiscSizePanelText();

    tracks.Clear();
    tracks.TotalTracksTimes();
    EXPECT_TRUE(
        vantrel::test::waitUntil([&] { return window.DiscSizePanelText().isEmpty(); }, 5000));
}

TEST(MainWindowBurn, OpensTheBurnWindowOnTheListAndItsVolumeId) {
    vantrel::test::ScopedProgramHome home;
    // Computer discs: this is about the window, not the players' rules.
    ASSERT_TRUE(vantrel::settings::DiscProfileConfig::storeChoice(
        vantrel::settings::DiscProfileId::Computer));
    vantrel::engines::setDiscWriterEngineFactory(
        [] { return std::make_unique<vantrel::test::RecordingWriter>(); });
    {
        vantrel::app::frmMain window;
        window.SetVolumeID(QStringLiteral("OLD"));
        const QString mp3 = home.scratch() + QStringLiteral("/a.mp3");
        vantrel::test::writeFile(mp3, "data");
        vantrel::test::addTrack(window.Tracks(), mp3, false);
        QString boxText;
        bool seen = false;
        // The burn window is modal: act on it from inside its own loop.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
            auto* burner =
                qobject_cast<vantrel::burn::frmBurner*>(QApplication::activeModalWidget());
            if (!burner || seen) {
                return;
            }
            seen = true;
            auto* box = burner->findChild<QLineEdit*>(QStringLiteral("txtVolumeID"));
            boxText = box->text();
            QTest::keyClicks(box, QStringLiteral("NEW"));
            QTest::mouseClick(burner->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                              Qt::LeftButton);
        });
        watcher.start(20);
        window.Action(vantrel::app::MainCommand::Burn)->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(boxText, QStringLiteral("OLD"));
        EXPECT_EQ(window.VolumeID(), QStringLiteral("NEW"));
    }
    vantrel::engines::setDiscWriterEngineFactory({});
}

// A Delete pressed in the burn window is meant for it, never for the tracks
// list, neither while its job runs nor after it: the list is not the focused
// one. The disc holds the list, and each track learns of its MP3.
TEST(MainWindowBurn, DeleteKeyLeavesTheTracksOfARunningJobAlone) {
    vantrel::test::ScopedProgramHome home;
    // Computer discs: this is about the window, not the players' rules.
    ASSERT_TRUE(vantrel::settings::DiscProfileConfig::storeChoice(
        vantrel::settings::DiscProfileId::Computer));
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    const QString source = home.scratch(QStringLiteral("sources"));
    QStringList paths;
    for (const auto& [name, seconds] : {std::pair{"a.wav", 60}, {"b.wav", 60}, {"c.wav", 2}}) {
        paths << vantrel::test::makeTone(source, QString::fromLatin1(name), seconds);
        ASSERT_FALSE(paths.last().isEmpty()) << name;
    }
    vantrel::app::frmMain window;
    window.show();
    vantrel::tracks::TracksModel& tracks = window.Tracks();
    for (const QString& path : paths) {
        vantrel::test::addTrack(tracks, path, true);
    }
    // As after adding: the first track selected.
    tracks.SetSelectedRow(1);

    int rowsAfterDeleteWhileDecoding = -1;
    int rowsAfterDeleteWhenDone = -1;
    QString finalStatus;
    bool verified = false;
    QTimer watcher;
    int step = 0;
    QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
        auto* burner = qobject_cast<vantrel::burn::frmBurner*>(QApplication::activeModalWidget());
        if (!burner) {
            return;
        }
        auto* cmdBurn = burner->findChild<QPushButton*>(QStringLiteral("cmdBurn"));
        auto* lblCurrent = burner->findChild<QLabel*>(QStringLiteral("lblCurrent"));
        // A key released on a check box, not in a text box, as a user who
        // clicked "Eject CD" and then pressed Delete.
        auto* box = burner->findChild<QCheckBox*>(QStringLiteral("chkOpenDestFolder"));
        const auto pressDelete = [&] {
            QApplication::setActiveWindow(burner);
            box->setFocus();
            QTest::keyRelease(box, Qt::Key_Delete);
        };
        if (step == 0) {
            auto* cboDrv = burner->findChild<QComboBox*>(QStringLiteral("cboDrv"));
            cboDrv->setCurrentIndex(cboDrv->count() - 1);
            QTest::mouseClick(cmdBurn, Qt::LeftButton);
            step = 1;
        } else if (step == 1 && lblCurrent->text().startsWith(QStringLiteral("Decoding - a.wav"))) {
            pressDelete();
            rowsAfterDeleteWhileDecoding = tracks.Rows();
            step = 2;
        } else if (step == 2 && cmdBurn->text() == QStringLiteral("Done")) {
            finalStatus = lblCurrent->text();
            verified = burner->findChild<QCheckBox*>(QStringLiteral("chkVerify"))->isChecked();
            // With the job over the key still belongs to the burn window.
            tracks.SetSelectedRow(3);
            pressDelete();
            rowsAfterDeleteWhenDone = tracks.Rows();
            QTest::mouseClick(cmdBurn, Qt::LeftButton);
            step = 3;
        }
    });
    watcher.start(20);
    window.Action(vantrel::app::MainCommand::Burn)->trigger();
    ASSERT_EQ(step, 3);
    EXPECT_EQ(rowsAfterDeleteWhileDecoding, 3);
    EXPECT_EQ(finalStatus, verified ? vantrel::burn::BurnJob::VerifiedText()
                                    : QStringLiteral("Finished"));
    EXPECT_EQ(rowsAfterDeleteWhenDone, 3);
    const QString image = images + QStringLiteral("/NEW_MP3_CD.iso");
    EXPECT_EQ(vantrel::test::isoNames(image),
              (QStringList{QStringLiteral("a.wav.mp3"), QStringLiteral("b.wav.mp3"),
                           QStringLiteral("c.wav.mp3")}));
    const QString out = home.scratch(QStringLiteral("out"));
    EXPECT_NEAR(vantrel::test::probeDuration(vantrel::test::isoExtract(image, "a.wav.mp3", out)),
                60.0, 0.2);
    EXPECT_NEAR(vantrel::test::probeDuration(vantrel::test::isoExtract(image, "c.wav.mp3", out)),
                2.0, 0.1);
    ASSERT_EQ(tracks.Rows(), 3);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(tracks.CellText(row, TrackColumn::Location), paths.at(row - 1));
        const QString decoded = tracks.Decoded(row).file;
        EXPECT_EQ(vantrel::test::inJobFolder(decoded, vantrel::settings::ProgramOptions.TempDir,
                                             QFileInfo(paths.at(row - 1)).fileName() +
                                                 QStringLiteral(".mp3")),
                  decoded);
    }
}

// The countdown's power-off closes the main window from inside the Burn
// command; the auto-save that follows every top toolbar command must not
// write back the list that the clean exit has just deleted.
TEST(MainWindowBurn, PowerOffAfterTheBurnLeavesNoAutoSavedList) {
    vantrel::test::ScopedProgramHome home;
    // Computer discs: this is about the window, not the players' rules.
    ASSERT_TRUE(vantrel::settings::DiscProfileConfig::storeChoice(
        vantrel::settings::DiscProfileId::Computer));
    vantrel::settings::ensureApplicationKeys();
    storeValue(QStringLiteral("General"), QStringLiteral("chkAutoSaveTraksList"),
               QStringLiteral("1"));
    storeValue(QStringLiteral("Events"), QStringLiteral("chkTurnOffComputer"), QStringLiteral("1"));
    RecordedPowerOff power;
    vantrel::burn::PowerOffService* const previous = vantrel::burn::setPowerOffService(&power);
    vantrel::engines::setDiscWriterEngineFactory(
        [] { return std::make_unique<vantrel::test::RecordingWriter>(); });
    const QString mp3 = vantrel::test::writeFile(home.scratch() + QStringLiteral("/a.mp3"), "data");
    const QString autoSaved = vantrel::platform::programFile(QStringLiteral("tracks_tmp"));
    {
        vantrel::app::frmMain window;
        window.show();
        vantrel::test::addTrack(window.Tracks(), mp3, false);
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* countdown = qobject_cast<vantrel::burn::frmTurnOff*>(modal)) {
                QTest::mouseClick(
                    countdown->findChild<QPushButton*>(QStringLiteral("cmdTurnOffNow")),
                    Qt::LeftButton);
            } else if (auto* burner = qobject_cast<vantrel::burn::frmBurner*>(modal)) {
                auto* cmdBurn = burner->findChild<QPushButton*>(QStringLiteral("cmdBurn"));
                if (cmdBurn->isEnabled() && cmdBurn->text() == QStringLiteral("Burn")) {
                    QTest::mouseClick(cmdBurn, Qt::LeftButton);
                }
            }
        });
        watcher.start(20);
        window.Action(vantrel::app::MainCommand::Burn)->trigger();
        EXPECT_EQ(power.calls, 1);
        EXPECT_TRUE(vantrel::tracks::programFlags().Closing);
        EXPECT_FALSE(QFileInfo::exists(autoSaved));
    }
    vantrel::burn::setPowerOffService(previous);
    vantrel::engines::setDiscWriterEngineFactory({});
    vantrel::tracks::programFlags() = vantrel::tracks::ProgramFlags{};
}

} // namespace
