/*
 * Checks how DriveSpeedLists fills a drive box and a speed box from a disc writer's drives and
 * each drive's speeds, with "Max." as the last speed entry, and how the speed is reset or taken
 * over when selections change. It also checks how SpeedText labels a rate in KB/s with a
 * whole-number factor. FixedDrives is the engine here: each of its entries begins with a drive
 * letter that keys its speed table, so a drive with no speeds offers only "Max.".
 */
#include "burn/DriveSpeedLists.h"
#include "FakeDiscWriters.h"
#include "engines/discwriter/DiscWriterEngine.h"

#include <QComboBox>

#include <gtest/gtest.h>

using vantrel::burn::DriveSpeedLists;
using vantrel::burn::SpeedText;
using vantrel::test::FixedDrives;

namespace {

// The text of every entry in the box, top to bottom.
QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) {
        out << box.itemText(i);
    }
    return out;
}

} // namespace

TEST(SpeedText, FactorIsCutTowardZero) {
    EXPECT_EQ(SpeedText(1764), "1764 KB/s (10x)");
    EXPECT_EQ(SpeedText(7056), "7056 KB/s (40x)");
    EXPECT_EQ(SpeedText(8467), "8467 KB/s (48x)");
    // 175 KB/s gives 0x, not 1x: the factor is cut, never rounded up.
    EXPECT_EQ(SpeedText(175), "175 KB/s (0x)");
}

TEST(DriveSpeedLists, FirstDriveSelectedWithItsSpeedsAndMax) {
    FixedDrives engine;
    engine.drives = {"D: /dev/sr0 ACME WRITER", "E: Image file in /tmp"};
    engine.speeds['D'] = {1764, 7056};
    QComboBox drv, speed;
    DriveSpeedLists lists(&drv, &speed, engine);
    lists.FillDrives();
    EXPECT_EQ(items(drv), engine.drives);
    EXPECT_EQ(items(speed), (QStringList{"1764 KB/s (10x)", "7056 KB/s (40x)", "Max."}));
    EXPECT_EQ(speed.currentText(), "Max.");
    EXPECT_EQ(lists.SelectedSpeed(), vantrel::engines::kMaximumWriteSpeed);
    EXPECT_EQ(lists.SelectedDriveLetter(), QChar('D'));

    // Choosing a speed, then another drive, resets the speed to "Max.".
    speed.setCurrentIndex(0);
    EXPECT_EQ(lists.SelectedSpeed(), 1764);
    // Changing the drive refills the speed list from E's speeds, of which there are none, so only
    // "Max." is left.
    drv.setCurrentIndex(1);
    EXPECT_EQ(items(speed), QStringList{"Max."});
    EXPECT_EQ(lists.SelectedDriveEntry(), "E: Image file in /tmp");
}

TEST(DriveSpeedLists, NoDriveLeavesBothListsEmpty) {
    FixedDrives engine;
    QComboBox drv, speed;
    DriveSpeedLists lists(&drv, &speed, engine);
    lists.FillDrives();
    EXPECT_EQ(drv.count(), 0);
    EXPECT_EQ(speed.count(), 0);
    EXPECT_TRUE(lists.SelectedDriveLetter().isNull());
    EXPECT_EQ(lists.SelectedSpeed(), 0);
    // With nothing listed, taking over positions leaves the drive box with no selection, index -1.
    lists.TakeOverPositions(0, 0);
    EXPECT_EQ(drv.currentIndex(), -1);
}

TEST(DriveSpeedLists, TakesOverAnotherWindowsPositions) {
    FixedDrives engine;
    engine.drives = {"D: /dev/sr0 A", "E: /dev/sr1 B"};
    engine.speeds['E'] = {1764, 3528, 7056};
    QComboBox drv, speed;
    DriveSpeedLists lists(&drv, &speed, engine);
    lists.FillDrives();
    // Drive index 1 selects E, whose speeds then fill the list, so speed index 1 is E's second
    // speed, 3528.
    lists.TakeOverPositions(1, 1);
    EXPECT_EQ(lists.SelectedDriveLetter(), QChar('E'));
    EXPECT_EQ(lists.SelectedSpeed(), 3528);
}
