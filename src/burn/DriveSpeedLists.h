#pragma once

#include <QObject>
#include <QString>

class QComboBox;

namespace vantrel::engines {
class DiscWriterEngine;
}

namespace vantrel::burn {

// The speed entry's text: "7056 KB/s (40x)" (the factor cut toward zero).
QString SpeedText(int kilobytesPerSecond);

// The drive and speed lists of a window, filled from that window's own disc
// writer. The speed list follows every change of the drive list and always
// ends in "Max."; each speed entry carries the KB/s handed to Burn as its
// item data ("Max." carries the maximum-speed value).
class DriveSpeedLists : public QObject {
    Q_OBJECT
public:
    DriveSpeedLists(QComboBox* cboDrv, QComboBox* cboSpeed, engines::DiscWriterEngine& engine,
                    QObject* parent = nullptr);

    // Asks the engine for its drives; selects the first, which fills the speeds.
    void FillDrives();
    // Takes over another pair's positions (the burn window starts from the
    // main window's choice); a position the lists do not have leaves no selection.
    void TakeOverPositions(int drivePosition, int speedPosition);

    QString SelectedDriveEntry() const;
    // The first character of the selected entry; a null character when none.
    QChar SelectedDriveLetter() const;
    // The selected speed's KB/s, the maximum value for "Max.", or 0 when none.
    int SelectedSpeed() const;

signals:
    // The drive selection was set or changed and the speeds were refilled.
    void driveChanged();

private:
    void FillSpeeds();

    QComboBox* m_drives;
    QComboBox* m_speeds;
    engines::DiscWriterEngine& m_engine;
};

} // namespace vantrel::burn
