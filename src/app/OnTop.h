#pragma once

class QWidget;

namespace vantrel::app {

// Keeps a window above all ordinary windows, or returns it to the normal
// order, at its current position and size, without activating it.
void SetOnTop(QWidget* window, bool on);
// Makes a window translucent with an alpha of 0 (clear) to 255 (opaque).
void SetTransparent(QWidget* window, int alpha);
// Fully opaque again.
void SetOpaque(QWidget* window);

inline constexpr int kOnTopAlpha = 150;

} // namespace vantrel::app
