/*
 * A balloon shown as a frameless top-level tooltip window under a text box, placed in global
 * coordinates. ShowAt moves its event filter from the previous box to the new one, fills the
 * labels, places the balloon and restarts a single-shot timer whose timeout hides it. eventFilter
 * hides it on a key or mouse press in that box or when the box hides or moves, and a click on the
 * balloon itself hides it too. detach stops the timer, drops the box and sets m_detached, so every
 * later ShowAt does nothing.
 */
#include "tools/FileNameBalloon.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace vantrel::tools {

namespace {
constexpr int kShownMs = 8000;
} // namespace

FileNameBalloon::FileNameBalloon(QWidget* window)
    : QFrame(window, Qt::ToolTip | Qt::FramelessWindowHint), m_picture(new QLabel(this)),
      m_title(new QLabel(this)), m_text(new QLabel(this)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("balloonTip"));
    m_title->setObjectName(QStringLiteral("balloonTitle"));
    m_text->setObjectName(QStringLiteral("balloonText"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setPalette(QApplication::palette("QToolTip"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_picture, 0, 0, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 1);
    m_timer->setSingleShot(true);
    // The single-shot timeout goes straight to hide.
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void FileNameBalloon::ShowAt(QWidget* box, Icon icon, const QString& title, const QString& text) {
    if (m_detached || !box) {
        return;
    }
    // The filter follows the box, so only one box's input hides the balloon at a time; showing
    // again for the same box keeps its one filter.
    if (m_box != box) {
        if (m_box) {
            m_box->removeEventFilter(this);
        }
        m_box = box;
        m_box->installEventFilter(this);
    }
    m_icon = icon;
    QStyle::StandardPixmap picture = QStyle::SP_MessageBoxInformation;
    if (icon == Icon::Warning) {
        picture = QStyle::SP_MessageBoxWarning;
    } else if (icon == Icon::Error) {
        picture = QStyle::SP_MessageBoxCritical;
    }
    // With Icon::None the picture label is hidden so its grid cell takes no room; the information
    // pixmap is still set on it.
    m_picture->setVisible(icon != Icon::None);
    m_picture->setPixmap(style()->standardIcon(picture).pixmap(16, 16));
    m_title->setText(title);
    m_text->setText(text);
    adjustSize();
    // Global coordinates because the balloon is its own window: a quarter of the box's width in,
    // just below its bottom edge.
    move(box->mapToGlobal(QPoint(box->width() / 4, box->height())));
    show();
    raise();
    // start() on a running timer restarts it, so each ShowAt gets the full 8000 ms.
    m_timer->start(kShownMs);
}

void FileNameBalloon::detach() {
    m_detached = true;
    m_timer->stop();
    if (m_box) {
        m_box->removeEventFilter(this);
        m_box = nullptr;
    }
    hide();
}

QString FileNameBalloon::title() const {
    // Answers the label text even while the balloon is hidden.
    return m_title->text();
}

QString FileNameBalloon::text() const {
    return m_text->text();
}

bool FileNameBalloon::eventFilter(QObject* watched, QEvent* event) {
    // Other objects' events, and any event while hidden, pass untouched; every event still goes on
    // to the base class.
    if (watched == m_box && isVisible()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        // A box that hides or moves no longer sits where the balloon was placed.
        case QEvent::Hide:
        case QEvent::Move:
            hide();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FileNameBalloon::mousePressEvent(QMouseEvent* event) {
    hide();
    QFrame::mousePressEvent(event);
}

} // namespace vantrel::tools
