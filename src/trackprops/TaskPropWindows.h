#pragma once

#include <QObject>
#include <QPointer>

#include <array>

class QWidget;

namespace vantrel::tracks {
class TracksModel;
}

namespace vantrel::trackprops {

class frmTaskProp;

// The main window's table of open properties windows: 101 slots, each in use
// or free, and the count of windows open. A window takes the first free slot
// and gives it back when it closes, whichever way.
class TaskPropWindows : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 101;

    TaskPropWindows(tracks::TracksModel& tracks, QWidget* owner);
    ~TaskPropWindows() override;

    // Opens the properties of the selected row, or brings up the window that
    // already follows that track. Returns the window; nullptr when no row is
    // selected or every slot is taken.
    frmTaskProp* OpenForSelectedRow();

    int Count() const { return m_count; }
    bool SlotInUse(int slot) const;
    frmTaskProp* Window(int slot) const;
    // Closes every open window without writing (the program is closing).
    void CloseAll();

private:
    void Release(int slot);

    tracks::TracksModel& m_tracks;
    QWidget* m_owner;
    std::array<QPointer<frmTaskProp>, kSlots> m_windows{};
    int m_count = 0;
};

} // namespace vantrel::trackprops
