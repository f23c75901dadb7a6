/*
 * Window helpers for stay-on-top and opacity: SetOnTop re-creates the native window through the
 * flag change and then puts back its geometry, its visibility and the no-activation attribute,
 * while the other two only set windowOpacity.
 */
#include "app/OnTop.h"

#include <QWidget>

#include <algorithm>

namespace vantrel::app {

void SetOnTop(QWidget* window, bool on) {
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) {
        return;
    }
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    const bool noActivation = window->testAttribute(Qt::WA_ShowWithoutActivating);
    // Changing the flag re-creates the native window, which hides it.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // The geometry is set back because the re-created window may not keep its place.
    window->setGeometry(geometry);
    if (visible) {
        // Shown without activation so the window does not take the focus, then the attribute's
        // earlier value is restored.
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, noActivation);
    }
}

void SetTransparent(QWidget* window, int alpha) {
    if (window) {
        // Out-of-range alphas are clamped; kOnTopAlpha 150 gives an opacity of about 0.59.
        window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
    }
}

void SetOpaque(QWidget* window) {
    if (window) {
        window->setWindowOpacity(1.0);
    }
}

} // namespace vantrel::app
