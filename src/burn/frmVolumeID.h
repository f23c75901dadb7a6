#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vantrel::burn {

// The small dialog that sets the volume ID the next disc gets. The text is
// taken as typed: no limit, no check, an empty text is accepted.
class frmVolumeID : public QDialog {
    Q_OBJECT
public:
    explicit frmVolumeID(QWidget* owner);

    QString VolumeID() const;
    void SetVolumeID(const QString& volumeId);

    // Opens the dialog modally over `owner` with `current` in the box;
    // returns the new volume ID after OK, the current one otherwise.
    static QString Ask(QWidget* owner, const QString& current);

private:
    QLineEdit* txtVolumeID;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

} // namespace vantrel::burn
