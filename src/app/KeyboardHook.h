#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace vantrel::app {

// Watches the keystrokes of every window of the program (an event filter on
// the application):
// - releasing the Delete key of the navigation block reports "Delete", and
//   the keystroke still goes on to its window;
// - Alt+C going down (not repeated) is swallowed.
// Delete is not reported while the focus is in a text field, so typing in
// the notes window or a dialog's text box never removes tracks; the main
// window acts on it only when its tracks list has the focus.
class KeyboardHook : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHook(std::function<void(const QString&)> onKey, QObject* parent = nullptr);
    ~KeyboardHook() override;

    void Install();
    void Remove();
    bool Installed() const { return m_installed; }

    // True for a widget that takes typed text (an editable line, text box,
    // spin box or editable combo box).
    static bool IsTextInput(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> m_onKey;
    bool m_installed = false;
};

} // namespace vantrel::app
