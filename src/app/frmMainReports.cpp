// The main window's Print List and Notes commands.
#include "app/frmMain.h"

#include "tools/frmNotes.h"
#include "tools/frmPrintListToFile.h"

namespace vantrel::app {

void frmMain::OpenPrintList() {
    if (m_tracks->Rows() == 0) {
        return;
    }
    tools::PrintListHost host;
    host.volumeId = [this] {
        return VolumeID();
    };
    host.totalTimeText = [this] {
        return StatusPanelText(2);
    };
    tools::frmPrintListToFile print(*m_tracks, std::move(host), this);
    print.exec();
}

void frmMain::OpenNotes() {
    if (!m_notes) {
        // No parent: the notes stay open when this window closes.
        m_notes = new tools::frmNotes;
        m_notes->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_notes->show();
    m_notes->raise();
    m_notes->activateWindow();
}

} // namespace vantrel::app
