/*
 * Shows, in a dialog, the name each planned file gets on the disc in three file-system trees, for
 * the player profile picked in a combo box. The constructor fills the combo with every listed
 * profile, selects the one stored as chosen, lays out the widgets and calls ShowNames once. Each
 * later change of the combo calls ShowNames again. ShowNames reads the stored profiles afresh,
 * plans the disc from the tracks list as it stands and the volume ID given at construction, and
 * refills the table. It also counts the renamed entries for the summary line; neither the tracks
 * nor the volume ID are changed here.
 */
#include "burn/frmDiscNames.h"

#include "engines/discwriter/DiscNames.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "settings/DiscProfiles.h"
#include "tracks/DiscPlan.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel::burn {

namespace {

// The order must match the header labels set in the constructor; kColumns is the count, used by
// setColumnCount and the resize loop.
enum Column { kPosition, kTrack, kJoliet, kIso, kRockRidge, kColumns };

} // namespace

frmDiscNames::frmDiscNames(const tracks::TracksModel& tracks, QString volumeId, QWidget* owner)
    : QDialog(owner), m_tracks(tracks), m_volumeId(std::move(volumeId)),
      cboProfile(new QComboBox(this)), lblSummary(new QLabel(this)),
      lstDiscNames(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmDiscNames"));
    setWindowTitle(QStringLiteral("Names on the disc"));
    setWindowIcon(platform::themeIcon(QStringLiteral("media-optical")));
    cboProfile->setObjectName(QStringLiteral("cboProfile"));
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lstDiscNames->setObjectName(QStringLiteral("lstDiscNames"));
    lstDiscNames->setColumnCount(kColumns);
    lstDiscNames->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Track"),
                                   QStringLiteral("Joliet (Windows, most players)"),
                                   QStringLiteral("ISO 9660"),
                                   QStringLiteral("Rock Ridge (Linux)")});
    lstDiscNames->setRootIsDecorated(false);
    lstDiscNames->setAlternatingRowColors(true);
    for (const settings::DiscProfileId id : settings::allDiscProfiles()) {
        cboProfile->addItem(settings::profileDisplayName(id), static_cast<int>(id));
    }
    settings::DiscProfileConfig profiles;
    profiles.readFromStore();
    // findData gives -1 when the stored choice is not among the listed profiles; max turns that
    // into 0, so the first profile is shown rather than an empty box.
    cboProfile->setCurrentIndex(
        std::max(0, cboProfile->findData(static_cast<int>(profiles.chosen))));

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Players:"), this));
    choice->addWidget(cboProfile, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(lstDiscNames, 1);
    layout->addWidget(lblSummary);
    layout->addWidget(buttons);
    // Connected after setCurrentIndex, so the first fill comes only from the explicit call below
    // and not also from the signal.
    connect(cboProfile, &QComboBox::currentIndexChanged, this, &frmDiscNames::ShowNames);
    ShowNames();
    resize(900, 420);
}

void frmDiscNames::ShowNames() {
    // The stored profiles are read on every call, so custom values saved since the dialog opened
    // are used.
    settings::DiscProfileConfig profiles;
    profiles.readFromStore();
    const tracks::DiscPlan plan = tracks::planDisc(
        tracks::planTracks(m_tracks),
        profiles.profile(static_cast<settings::DiscProfileId>(cboProfile->currentData().toInt())),
        m_volumeId);
    lstDiscNames->clear();
    int changed = 0;
    // Track names come first in plan.names and the extra entries after them, so indexes at or past
    // trackCount() get no number and the label "(playlist)"; with 3 tracks and one playlist, the
    // fourth row shows an empty # cell.
    for (qsizetype index = 0; index < plan.names.size(); ++index) {
        const engines::discwriter::PlannedName& name = plan.names[index];
        const bool track = index < plan.trackCount();
        auto* item = new QTreeWidgetItem(
            lstDiscNames, {track ? QString::number(index + 1) : QString(),
                           track ? name.wanted : QStringLiteral("(playlist)"), name.written.joliet,
                           name.written.iso9660, name.written.rockRidge});
        // Renamed means shortened, numbered, or a Joliet name that differs from the chosen one;
        // only the Joliet and Rock Ridge cells turn bold, and the tooltip gives the wanted name.
        const bool renamed = name.shortened || name.numbered || name.written.joliet != name.chosen;
        if (renamed) {
            ++changed;
            QFont bold = item->font(kJoliet);
            bold.setBold(true);
            item->setFont(kJoliet, bold);
            item->setFont(kRockRidge, bold);
            item->setToolTip(kJoliet, QStringLiteral("Changed from \"%1\"").arg(name.wanted));
        }
    }
    // Widths are fitted after every row exists, so each column fits its longest name.
    for (int column = 0; column < kColumns; ++column) {
        lstDiscNames->resizeColumnToContents(column);
    }
    QString summary = QStringLiteral("%1 files; %2 names changed to suit the players.")
                          .arg(plan.names.size())
                          .arg(changed);
    // The findings themselves are not listed here; the summary only says that errors exist.
    if (plan.hasErrors()) {
        summary += QStringLiteral(" The disc breaks the profile: the burn window says how.");
    }
    lblSummary->setText(summary);
}

} // namespace vantrel::burn
