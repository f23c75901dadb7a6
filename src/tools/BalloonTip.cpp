/*
 * A tip frame drawn as a child of its window in tooltip colours, hidden again by a timer or by the
 * first mouse or key press anywhere in that window. The constructor builds the icon, title and
 * text labels and installs an application-wide event filter. Show fills the tip, places it under
 * an anchor and restarts the single timer; eventFilter and timerEvent both end in Hide. Detach
 * hides it, removes the filter and clears m_attached, so every later Show does nothing.
 */
#include "tools/BalloonTip.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimerEvent>

#include <algorithm>

namespace vantrel::tools {

namespace {
// Long enough to read two short lines; Windows' balloons stay about as long.
constexpr int kShowMs = 10000;
} // namespace

BalloonTip::BalloonTip(QWidget* window)
    : QFrame(window), m_picture(new QLabel(this)), m_title(new QLabel(this)),
      m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("balloonTip"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    m_title->setObjectName(QStringLiteral("balloonTitle"));
    m_text->setObjectName(QStringLiteral("balloonText"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_picture, 0, 0);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 1);
    hide();
    // Filtering the whole application, not one widget, lets a press on any child of the window
    // dismiss the tip; the destructor removes the filter again.
    qApp->installEventFilter(this);
}

BalloonTip::~BalloonTip() {
    qApp->removeEventFilter(this);
}

void BalloonTip::Show(QWidget* anchor, Icon icon, const QString& title, const QString& text) {
    // After Detach, or with no anchor, nothing changes and the earlier title and text stay.
    if (!m_attached || !anchor) {
        return;
    }
    m_anchor = anchor;
    m_icon = icon;
    m_title->setText(title);
    m_text->setText(text);
    QStyle::StandardPixmap standard = QStyle::SP_MessageBoxInformation;
    if (icon == Icon::Warning) {
        standard = QStyle::SP_MessageBoxWarning;
    } else if (icon == Icon::Error) {
        standard = QStyle::SP_MessageBoxCritical;
    }
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    // Icon::None shows an empty pixmap; the other icons use the information, warning or critical
    // standard icon at the style's small icon size.
    m_picture->setPixmap(icon == Icon::None ? QPixmap()
                                            : style()->standardIcon(standard).pixmap(size, size));
    adjustSize();
    QWidget* window = parentWidget();
    // A quarter of the anchor's width in, at its bottom edge, in the window's coordinates, since
    // the tip is a child of the window.
    QPoint at = anchor->mapTo(window, QPoint(anchor->width() / 4, anchor->height()));
    // Keeps the right edge inside the window: a window 300 wide, a tip 120 wide and x 250 give
    // 180; a tip wider than the window is pinned at 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - width())));
    move(at);
    raise();
    show();
    // Only one timer runs at a time, so a new Show gets the full time instead of the older timer
    // hiding the new text early.
    if (m_timer) {
        killTimer(m_timer);
    }
    m_timer = startTimer(kShowMs);
}

void BalloonTip::Hide() {
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    hide();
}

void BalloonTip::Detach() {
    Hide();
    m_attached = false;
    qApp->removeEventFilter(this);
}

QString BalloonTip::title() const {
    // A hidden tip answers empty, although its labels still hold the last strings.
    return isHidden() ? QString() : m_title->text();
}

QString BalloonTip::text() const {
    return isHidden() ? QString() : m_text->text();
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
    if (!isHidden() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only input to widgets of the tip's own window dismisses it; the event is still passed
        // on, so the press also reaches its target.
        if (widget && widget->window() == window()) {
            Hide();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void BalloonTip::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer) {
        Hide();
        return;
    }
    QFrame::timerEvent(event);
}

} // namespace vantrel::tools
