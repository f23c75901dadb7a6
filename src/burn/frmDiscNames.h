#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QTreeWidget;

namespace vantrel::tracks {
class TracksModel;
}

namespace vantrel::burn {

// The names each track of the list will have on the disc, in every tree a
// player may read (Joliet, ISO 9660, Rock Ridge), for the players chosen in
// its list; names the disc changes (shortened, numbered, characters a tree
// cannot hold) are shown in bold. Reads the list as it stands when opened or
// when the choice changes; owned by its opener, shown modally.
class frmDiscNames : public QDialog {
    Q_OBJECT
public:
    frmDiscNames(const tracks::TracksModel& tracks, QString volumeId, QWidget* owner = nullptr);

    // Fills the names for the chosen profile.
    void ShowNames();

private:
    const tracks::TracksModel& m_tracks;
    QString m_volumeId;
    QComboBox* cboProfile;
    QLabel* lblSummary;
    QTreeWidget* lstDiscNames;
};

} // namespace vantrel::burn
