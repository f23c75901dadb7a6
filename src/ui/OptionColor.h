#pragma once

#include <QColor>
#include <QtGlobal>

namespace vantrel::tracks {

// A colour as the settings keep it (0x00BBGGRR) as a QColor.
inline QColor OptionColor(quint32 bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace vantrel::tracks
