#pragma once

#include <QIcon>
#include <QString>

namespace vantrel::platform {

// The program's pictures, each named by its freedesktop icon name. The
// desktop's icon theme provides them where it has the name; otherwise the
// program draws its own, so every button always shows a picture.
QIcon themeIcon(const QString& freedesktopName);

// The drawn picture alone (what shows when the theme lacks the name).
QIcon drawnIcon(const QString& freedesktopName);

// Chooses an installed icon theme when the platform names none (a bare X
// server or the offscreen platform). Call once after QApplication exists.
void prepareIconTheme();

} // namespace vantrel::platform
