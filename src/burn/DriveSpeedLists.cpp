/*
 * Fills a drive combo box and a speed combo box from one disc writer engine and keeps the speeds
 * in step with the drive. The constructor hooks the drive box's index change, so each new drive
 * refills the speeds and emits driveChanged. FillDrives and TakeOverPositions either reach that
 * handler through setCurrentIndex or take the same two steps themselves when the index would not
 * change. Each speed entry carries its KB/s as item data for SelectedSpeed, and the drive letter
 * is the first character of the selected entry's text.
 */
#include "burn/DriveSpeedLists.h"

#include "engines/discwriter/DiscWriterEngine.h"

#include <QComboBox>

namespace vantrel::burn {

namespace {
// The speed of single-speed CD writing, in KB/s.
constexpr int kSingleSpeed = 176;
} // namespace

// The factor is an integer division, so it is cut toward zero: 7056 / 176 gives 40, 1000 / 176
// gives 5, and anything under 176 shows as 0x.
QString SpeedText(int kilobytesPerSecond) {
    return QStringLiteral("%1 KB/s (%2x)")
        .arg(kilobytesPerSecond)
        .arg(kilobytesPerSecond / kSingleSpeed);
}

DriveSpeedLists::DriveSpeedLists(QComboBox* cboDrv, QComboBox* cboSpeed,
                                 engines::DiscWriterEngine& engine, QObject* parent)
    : QObject(parent), m_drives(cboDrv), m_speeds(cboSpeed), m_engine(engine) {
    // Only a user's choice or FillDrives/TakeOverPositions change the drive;
    // either way the speeds follow.
    connect(m_drives, &QComboBox::currentIndexChanged, this, [this] {
        FillSpeeds();
        emit driveChanged();
    });
}

void DriveSpeedLists::FillDrives() {
    QStringList drives;
    m_engine.GetDrives(drives);
    // With signals blocked, clearing, adding and selecting do not fire the index handler halfway
    // through the fill; the speeds are filled once below, when the list is complete.
    const QSignalBlocker block(m_drives);
    m_drives->clear();
    m_drives->addItems(drives);
    // With no drives nothing is selected, the speeds are emptied and driveChanged is not emitted.
    m_drives->setCurrentIndex(drives.isEmpty() ? -1 : 0);
    if (!drives.isEmpty()) {
        FillSpeeds();
        emit driveChanged();
    } else {
        m_speeds->clear();
    }
}

void DriveSpeedLists::FillSpeeds() {
    m_speeds->clear();
    const QChar letter = SelectedDriveLetter();
    // A null letter means no selection or an empty entry; the speed list stays empty, so
    // SelectedSpeed returns 0.
    if (letter.isNull()) {
        return;
    }
    QList<int> speeds;
    m_engine.GetSpeeds(letter, speeds);
    for (const int speed : speeds) {
        m_speeds->addItem(SpeedText(speed), speed);
    }
    m_speeds->addItem(QStringLiteral("Max."), engines::kMaximumWriteSpeed);
    // "Max." is always last and is what a fresh fill selects.
    m_speeds->setCurrentIndex(m_speeds->count() - 1);
}

void DriveSpeedLists::TakeOverPositions(int drivePosition, int speedPosition) {
    if (drivePosition < 0 || drivePosition >= m_drives->count()) {
        return;
    }
    // setCurrentIndex to the index the box already has emits no change, so the refill and signal
    // are done by hand; for example FillDrives selected 0 and the main window also had 0.
    if (m_drives->currentIndex() == drivePosition) {
        FillSpeeds();
        emit driveChanged();
    } else {
        m_drives->setCurrentIndex(drivePosition);
    }
    // Checked against the refilled speed list; a position out of range keeps "Max." selected.
    if (speedPosition >= 0 && speedPosition < m_speeds->count()) {
        m_speeds->setCurrentIndex(speedPosition);
    }
}

QString DriveSpeedLists::SelectedDriveEntry() const {
    return m_drives->currentIndex() < 0 ? QString() : m_drives->currentText();
}

QChar DriveSpeedLists::SelectedDriveLetter() const {
    const QString entry = SelectedDriveEntry();
    return entry.isEmpty() ? QChar() : entry.front();
}

int DriveSpeedLists::SelectedSpeed() const {
    return m_speeds->currentIndex() < 0 ? 0 : m_speeds->currentData().toInt();
}

} // namespace vantrel::burn
