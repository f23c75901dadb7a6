#pragma once

#include "platform/MessageBoxes.h"

#include <QString>

class QWidget;

namespace vantrel::tracks {

// The information box titled with the product title: Yes/No when `ask`,
// otherwise OK; right-to-left when the translation asks for it.
platform::MessageAnswer ShowInfoMessage(const QString& prompt, bool ask = false,
                                        QWidget* parent = nullptr);

} // namespace vantrel::tracks
