// The burn window's "Verify written data" box through whole jobs on the
// image writer: kept in the settings, ticked on a fresh install, the status
// and current bar while the image is read back, and a failed check handled
// as an engine error.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burn/EndSound.h"
#include "burn/frmBurner.h"
#include "burn/frmTurnOff.h"
#include "burn/mdlShutDown.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using vantrel::burn::BurnJob;
using vantrel::burn::frmBurner;
using vantrel::test::waitUntil;

namespace {

// Counts power-off requests instead of acting on them; installed in SetUp, so a job that reaches
// its end can only bump this counter.
class PowerOffRecorder : public vantrel::burn::PowerOffService {
public:
    int calls = 0;
    void PowerOff() override { ++calls; }
};

// Reads the raw chkVerify value stored under the application's Events key; an empty result means
// nothing has been stored yet.
QString storedVerify() {
    vantrel::settings::RegistryRoutines key;
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = QStringLiteral("Events");
    return key.GetRegistryValue(QStringLiteral("chkVerify")).toString();
}

class BurnerVerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh install: the key tree without values, options read from it.
        vantrel::settings::ensureApplicationKeys();
        // Options are reset first so nothing from an earlier test leaks in before they are loaded
        // from the fresh store.
        vantrel::settings::ProgramOptions = {};
        vantrel::settings::ProgramOptions.Verify = false; // the store must decide
        vantrel::settings::loadProgramOptions(vantrel::settings::ProgramOptions);
        // The temp folder and a sound path that does not exist are set after loading, so they
        // override whatever the store gave; the end sound goes to the recorder below in any case.
        vantrel::settings::ProgramOptions.TempDir = home.scratch(QStringLiteral("temp")) + '/';
        vantrel::settings::ProgramOptions.SoundFile = QStringLiteral("/nowhere/notify.wav");
        vantrel::tracks::programFlags().Closing = false;
        // The previous power-off service and sound player are kept so TearDown can restore them
        // for later tests.
        previousPower = vantrel::burn::setPowerOffService(&power);
        previousSound =
            vantrel::burn::setEndSoundPlayer([this](const QString& path) { sounds.append(path); });
        // Every job here names its volume Checked, so the image lands as Checked.iso in the images
        // folder.
        host.volumeId = [] {
            return QStringLiteral("Checked");
        };
        host.drivePosition = 0;
        host.speedPosition = 0;
        // Images go into the images scratch folder with this capacity, which the single two-second
        // track fits well within.
        vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
        // One two-second MP3 tone, added as a row with decode turned off.
        track = vantrel::test::makeTone(home.scratch(QStringLiteral("sources")),
                                        QStringLiteral("x.mp3"), 2);
        ASSERT_FALSE(track.isEmpty());
        vantrel::test::addTrack(tracks, track, false);
    }
    void TearDown() override {
        vantrel::burn::setPowerOffService(previousPower);
        vantrel::burn::setEndSoundPlayer(previousSound);
    }

    // Looks a widget up by object name; a missing one is reported as a non-fatal failure naming
    // it, and the null pointer is returned.
    template <typename T> static T* child(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Picks the last entry of cboDrv, whose text must start with Z.
    static void chooseImageWriter(frmBurner& burner) {
        auto* cboDrv = child<QComboBox>(burner, "cboDrv");
        cboDrv->setCurrentIndex(cboDrv->count() - 1);
        ASSERT_TRUE(cboDrv->currentText().startsWith(QLatin1Char('Z')));
    }

    vantrel::test::ScopedProgramHome home;
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::tracks::TracksModel tracks;
    vantrel::burn::BurnerHost host;
    QString track;
    PowerOffRecorder power;
    vantrel::burn::PowerOffService* previousPower = nullptr;
    vantrel::burn::EndSoundPlayer previousSound;
    QStringList sounds;
};

// Runs the whole-job test twice, once with the box left ticked and once with it cleared.
class VerifyBoxTest : public BurnerVerifyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VerifyBoxTest, WholeJobShowsTheCheckOnlyWhenTicked) {
    const bool ticked = GetParam();
    frmBurner burner(tracks, host);
    burner.show();
    chooseImageWriter(burner);
    auto* chkVerify = child<QCheckBox>(burner, "chkVerify");
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    auto* PrgCurrent = child<QProgressBar>(burner, "PrgCurrent");
    EXPECT_EQ(chkVerify->text(), QStringLiteral("Verify written data"));
    EXPECT_TRUE(chkVerify->isChecked()) << "ticked on a fresh install";
    // A fresh store has no chkVerify value, so the ticked box comes from the default, not from a
    // stored choice.
    EXPECT_TRUE(storedVerify().isEmpty());
    if (!ticked) {
        // On the box itself: the row is wider than the box and its caption.
        QTest::mouseClick(chkVerify, Qt::LeftButton, {}, QPoint(8, chkVerify->height() / 2));
        // Clearing the box stores "0" at once, before any burn starts.
        EXPECT_EQ(storedVerify(), QStringLiteral("0"));
    }
    ASSERT_EQ(chkVerify->isChecked(), ticked);

    // Statuses are collected in order; bar values are sampled only while the latest status is
    // Verifying..., and value on an empty list yields an empty string, so no sample is taken.
    QStringList statuses;
    QList<int> barWhileVerifying;
    QObject::connect(&burner.Job(), &BurnJob::statusChanged, &burner,
                     [&](const QString& text, bool) { statuses.append(text); });
    QObject::connect(&burner.Job(), &BurnJob::currentProgressChanged, &burner, [&](int) {
        if (statuses.value(statuses.size() - 1) == QLatin1String("Verifying...")) {
            barWhileVerifying.append(PrgCurrent->value());
        }
    });
    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    // Waits up to the default minute for the burn button to read Done; on timeout the collected
    // statuses are printed.
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->text() == QStringLiteral("Done"); }))
        << statuses.join(u'|').toStdString();
    // The end says whether the disc was read back and matched.
    EXPECT_EQ(child<QLabel>(burner, "lblCurrent")->text(),
              ticked ? BurnJob::VerifiedText() : QStringLiteral("Finished"));
    EXPECT_EQ(BurnJob::VerifiedText(),
              QStringLiteral("Finished, verified: the disc matches the tracks"));

    // Verifying must come right after the last Closing session, so the read-back starts once the
    // session is closed; when unticked it must not appear at all.
    const qsizetype closing = statuses.lastIndexOf(QStringLiteral("Closing session"));
    const qsizetype verifying = statuses.indexOf(QStringLiteral("Verifying..."));
    ASSERT_GE(closing, 0) << statuses.join(u'|').toStdString();
    if (ticked) {
        EXPECT_EQ(verifying, closing + 1) << statuses.join(u'|').toStdString();
        ASSERT_FALSE(barWhileVerifying.isEmpty());
        // The current bar runs from 0 at the start of the read-back to 100 at its end.
        EXPECT_EQ(barWhileVerifying.front(), 0);
        EXPECT_EQ(barWhileVerifying.back(), 100);
    } else {
        EXPECT_EQ(verifying, -1) << statuses.join(u'|').toStdString();
    }
    // The image carries its checksums either way, and xorriso accepts them.
    QByteArray out;
    // xorriso loads the image's MD5 data with -md5 on and checks every file under the root, with
    // FAILURE as the severity for a mismatch; exit 0 plus the match message mean the checksums
    // hold.
    EXPECT_EQ(vantrel::test::runProgram(QStringLiteral("xorriso"),
                                        {QStringLiteral("-md5"), QStringLiteral("on"),
                                         QStringLiteral("-indev"),
                                         QDir(images).filePath(QStringLiteral("Checked.iso")),
                                         QStringLiteral("-check_md5_r"), QStringLiteral("FAILURE"),
                                         QStringLiteral("/"), QStringLiteral("--")},
                                        &out),
              0);
    EXPECT_TRUE(out.contains("File contents and their MD5 checksums match.")) << out.toStdString();

    // The next start reads the choice back.
    vantrel::settings::ProgramOptions.Verify = !ticked;
    vantrel::settings::loadProgramOptions(vantrel::settings::ProgramOptions);
    EXPECT_EQ(vantrel::settings::ProgramOptions.Verify, ticked);
    frmBurner next(tracks, host);
    EXPECT_EQ(child<QCheckBox>(next, "chkVerify")->isChecked(), ticked);
}

// Names the two instances Ticked and Unticked in the test output.
INSTANTIATE_TEST_SUITE_P(Box, VerifyBoxTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Ticked" : "Unticked");
                         });

TEST_F(BurnerVerifyTest, FailedCheckIsAnEngineErrorWithoutTheCountdown) {
    // Power-off and end sound are both enabled, so any countdown, sound or power-off recorded
    // below would mean the job treated the failure as a normal end.
    vantrel::settings::ProgramOptions.TurnOffComputer = true;
    vantrel::settings::ProgramOptions.PlaySound = true;
    frmBurner burner(tracks, host);
    burner.show();
    chooseImageWriter(burner);
    ASSERT_TRUE(child<QCheckBox>(burner, "chkVerify")->isChecked());
    auto* cmdBurn = child<QPushButton>(burner, "cmdBurn");
    // While the disc closes the image is still the writer's hidden file: one
    // byte of the track's data changes there before it is read back.
    const QByteArray data = vantrel::test::readFile(track);
    // 64 bytes from the middle of the source file serve as a marker to find the track's data
    // inside the image.
    const QByteArray pattern = data.mid(data.size() / 2, 64);
    bool changed = false;
    QObject::connect(
        &burner.Writer(), &vantrel::engines::DiscWriterEngine::DiscClosing, &burner, [&] {
            // Hidden files are listed because the image is still the writer's hidden file at this
            // point; each file is read whole and searched for the marker.
            for (const QString& name : QDir(images).entryList(QDir::Files | QDir::Hidden)) {
                QFile image(QDir(images).filePath(name));
                if (!image.open(QIODevice::ReadWrite)) {
                    continue;
                }
                const qsizetype at = image.readAll().indexOf(pattern);
                if (at >= 0 && image.seek(at + 1)) {
                    // The byte at the marker's second position is replaced by itself with the low
                    // bit flipped, so it always differs; changed is true only if that one-byte
                    // write succeeded.
                    changed = image.write(QByteArray(1, static_cast<char>(pattern[1] ^ 1))) == 1;
                }
            }
        });
    int countdowns = 0;
    QTimer watcher;
    // Polls every 20 ms for a frmTurnOff window that is the active modal widget, counting and
    // closing each one so it cannot block the test.
    QObject::connect(&watcher, &QTimer::timeout, &burner, [&] {
        if (auto* countdown =
                qobject_cast<vantrel::burn::frmTurnOff*>(QApplication::activeModalWidget())) {
            ++countdowns;
            countdown->close();
        }
    });
    watcher.start(20);

    QTest::mouseClick(cmdBurn, Qt::LeftButton);
    // An enabled burn button means the job has ended, here with the error.
    ASSERT_TRUE(waitUntil([&] { return cmdBurn->isEnabled(); }));
    ASSERT_TRUE(changed);
    // A fresh install writes for car and home players: the name carries its
    // list position.
    EXPECT_EQ(child<QLabel>(burner, "lblCurrent")->text(),
              QStringLiteral("Error: Verification failed: 01 - x.mp3(13)"));
    EXPECT_TRUE(cmdBurn->font().bold());
    EXPECT_EQ(cmdBurn->text(), QStringLiteral("Burn"));
    EXPECT_TRUE(burner.Job().ErrorFlag());
    // A short wait gives a countdown or sound started after the end a chance to show before they
    // are checked.
    QTest::qWait(100);
    EXPECT_EQ(countdowns, 0);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(power.calls, 0);
}

} // namespace
