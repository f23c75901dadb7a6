#pragma once

#include <QFrame>

class QLabel;
class QTimer;

namespace vantrel::tools {

// A balloon tip under a text box: an icon, a bold title and a text, as the
// desktop shows a note about what was typed. It goes when the user types in
// the box, clicks it, or after a few seconds. Owned by the window whose box
// it points at; detach() hides it for good when that window closes.
class FileNameBalloon : public QFrame {
    Q_OBJECT
public:
    enum class Icon { None = 0, Information = 1, Warning = 2, Error = 3 };

    explicit FileNameBalloon(QWidget* window);

    void ShowAt(QWidget* box, Icon icon, const QString& title, const QString& text);
    void detach();

    Icon icon() const { return m_icon; }
    QString title() const;
    QString text() const;
    QWidget* box() const { return m_box; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_picture;
    QLabel* m_title;
    QLabel* m_text;
    QTimer* m_timer;
    QWidget* m_box = nullptr;
    Icon m_icon = Icon::None;
    bool m_detached = false;
};

} // namespace vantrel::tools
