#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

namespace vantrel::tools {

// A balloon-style tip a window shows under a text box that holds a bad
// path: an icon, a bold title and a text. It lives inside the window it is
// attached to, goes away on the next click or key press in that window or
// after a while, and is never a separate window (so nothing steals focus).
class BalloonTip : public QFrame {
    Q_OBJECT
public:
    enum class Icon { None = 0, Information = 1, Warning = 2, Error = 3 };

    // Attaches the tip to `window`; it stays hidden until Show().
    explicit BalloonTip(QWidget* window);
    ~BalloonTip() override;

    // Shows the tip under `anchor` (a child of the attached window).
    void Show(QWidget* anchor, Icon icon, const QString& title, const QString& text);
    void Hide();
    // Stops watching the window's input; the tip is hidden for good.
    void Detach();

    QString title() const;
    QString text() const;
    Icon icon() const { return m_icon; }
    QWidget* anchor() const { return m_anchor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QLabel* m_picture;
    QLabel* m_title;
    QLabel* m_text;
    QPointer<QWidget> m_anchor;
    Icon m_icon = Icon::None;
    int m_timer = 0;
    bool m_attached = true;
};

} // namespace vantrel::tools
