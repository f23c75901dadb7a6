#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vantrel::burn {

// The small dialog that sets the volume ID the next disc gets. Its box takes
// only what the disc's labels keep; an empty text gives the default ID.
class frmVolumeID : public QDialog {
    Q_OBJECT
public:
    explicit frmVolumeID(QWidget* owner);

    QString VolumeID() const;
    void SetVolumeID(const QString& volumeId);

    // Opens the dialog modally over `owner` with `current` in the box;
    // returns the new volume ID after OK (DiscVolumeId of the text), the
    // current one otherwise.
    static QString Ask(QWidget* owner, const QString& current);

private:
    QLineEdit* txtVolumeID;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

} // namespace vantrel::burn
