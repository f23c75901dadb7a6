#pragma once

#include "tracks/Mp3Format.h"

#include <QString>

namespace vantrel::tracks {

// The format text of a new track, from the MP3 defaults of the options.
QString DefaultFormatText();

} // namespace vantrel::tracks
