/*
 * Keeps the main window's properties windows in a fixed array of guarded pointers, one per slot,
 * and keeps a count of the open ones. OpenForSelectedRow either raises the window already
 * following the selected track or creates a window in the first free slot. Each window's finished
 * signal calls Release, which frees the slot and lowers the count. CloseAll rejects every open
 * window, and that ends in Release through finished.
 */
#include "trackprops/TaskPropWindows.h"

#include "trackprops/frmTaskProp.h"
#include "tracks/TracksModel.h"

#include <QApplication>

namespace vantrel::trackprops {

TaskPropWindows::TaskPropWindows(tracks::TracksModel& tracks, QWidget* owner)
    : QObject(owner), m_tracks(tracks), m_owner(owner) {}

TaskPropWindows::~TaskPropWindows() {
    CloseAll();
}

bool TaskPropWindows::SlotInUse(int slot) const {
    // A slot outside 0..100 counts as free, so Window returns nullptr for it.
    return slot >= 0 && slot < kSlots && !m_windows.at(static_cast<std::size_t>(slot)).isNull();
}

frmTaskProp* TaskPropWindows::Window(int slot) const {
    return SlotInUse(slot) ? m_windows.at(static_cast<std::size_t>(slot)).data() : nullptr;
}

frmTaskProp* TaskPropWindows::OpenForSelectedRow() {
    const int row = m_tracks.SelectedRow();
    if (row < 1 || row > m_tracks.Rows()) {
        return nullptr;
    }
    // A window follows its track, so the track (not the caption, which two
    // files of the same name share) tells whether one is open already.
    for (const QPointer<frmTaskProp>& open : m_windows) {
        if (open && open->l_lGridRowNum() == row) {
            open->show();
            open->raise();
            open->activateWindow();
            return open.data();
        }
    }
    // The first free slot is used: with slots 0 and 1 taken, slot ends at 2. With all 101 taken it
    // reaches kSlots.
    int slot = 0;
    while (slot < kSlots && SlotInUse(slot)) {
        ++slot;
    }
    if (slot == kSlots) {
        return nullptr;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* window = new frmTaskProp(m_tracks, slot, m_owner);
    m_windows.at(static_cast<std::size_t>(slot)) = window;
    ++m_count;
    // slot is captured by value, so whichever way the window closes, the lambda frees its own
    // entry.
    connect(window, &QDialog::finished, this, [this, slot] { Release(slot); });
    window->LoadRow(row);
    QApplication::restoreOverrideCursor();
    window->show();
    return window;
}

void TaskPropWindows::Release(int slot) {
    QPointer<frmTaskProp>& held = m_windows.at(static_cast<std::size_t>(slot));
    if (held.isNull()) {
        return;
    }
    // deleteLater, because Release runs inside the window's own finished signal.
    held->deleteLater();
    held.clear();
    --m_count;
}

void TaskPropWindows::CloseAll() {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (frmTaskProp* window = Window(slot)) {
            window->reject();
        }
    }
}

} // namespace vantrel::trackprops
