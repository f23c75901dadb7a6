/*
 * Filters key events for the whole application once Install puts it on qApp: a Delete release
 * outside text input is reported through the callback, and an Alt+C press is consumed. eventFilter
 * first picks the first receiver of each key event, then asks IsTextInput whether a Delete belongs
 * to typing. Install and Remove keep the installed flag, so repeated calls do nothing and the
 * destructor may call Remove in any state.
 */
#include "app/KeyboardHook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vantrel::app {

KeyboardHook::KeyboardHook(std::function<void(const QString&)> onKey, QObject* parent)
    : QObject(parent), m_onKey(std::move(onKey)) {}

KeyboardHook::~KeyboardHook() {
    // Remove does nothing when Install never ran or when qApp is already gone.
    Remove();
}

void KeyboardHook::Install() {
    if (!m_installed && qApp) {
        qApp->installEventFilter(this);
        m_installed = true;
    }
}

void KeyboardHook::Remove() {
    if (m_installed && qApp) {
        qApp->removeEventFilter(this);
    }
    // The flag is cleared even without qApp, so a later Install can add the filter again.
    m_installed = false;
}

bool KeyboardHook::IsTextInput(const QWidget* widget) {
    if (!widget) {
        return false;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        return !spin->isReadOnly();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // A combo box counts only when editable, since only then does it have a line to type in.
        return combo->isEditable();
    }
    // The viewport of a text box holds the focus for some styles.
    return widget->parentWidget() &&
           (qobject_cast<const QTextEdit*>(widget->parentWidget()) ||
            qobject_cast<const QPlainTextEdit*>(widget->parentWidget())) &&
           IsTextInput(widget->parentWidget());
}

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return false;
    }
    // A key event that a widget leaves unhandled travels up to its parents,
    // and the filter sees each step: act only on the first receiver.
    QWidget* focus = QApplication::focusWidget();
    // Without a focus widget, the window that is the receiver is treated as the first receiver.
    const bool firstReceiver =
        focus ? watched == focus
              : (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow());
    if (!firstReceiver) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Acting on the release, with auto-repeat excluded, reports a held Delete only once; the
    // keypad Delete and Alt+Delete are left out.
    if (type == QEvent::KeyRelease && key->key() == Qt::Key_Delete && !key->isAutoRepeat() &&
        !(key->modifiers() & (Qt::KeypadModifier | Qt::AltModifier))) {
        if (!IsTextInput(static_cast<QWidget*>(watched)) && m_onKey) {
            m_onKey(QStringLiteral("Delete"));
        }
        // Returning false passes Delete on, so the widget still gets the key.
        return false;
    }
    if (type == QEvent::KeyPress && key->key() == Qt::Key_C && !key->isAutoRepeat() &&
        (key->modifiers() & Qt::AltModifier)) {
        // Returning true stops a non-repeated Alt+C press here; its release and its auto-repeated
        // presses still pass.
        return true;
    }
    return false;
}

} // namespace vantrel::app
