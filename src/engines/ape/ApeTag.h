#pragma once

#include "engines/ape/ApeTypes.h"

#include <QByteArray>

namespace vantrel::ape {

// An APEv2 tag (header, UTF-8 text items, footer) for the end of the file;
// empty when no tag has text.
QByteArray buildApeTag(const ApeTags& tags);

} // namespace vantrel::ape
