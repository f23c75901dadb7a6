#pragma once

#include "engines/common/PcmFormat.h"

#include <QtGlobal>

namespace vantrel::engines {

// Multiplies interleaved PCM by one linear gain, in place. Integer samples
// are rounded and held at full scale; levelling keeps peaks under the
// ceiling, so that hold only ever meets rounding.
void applyGain(char* data, qint64 bytes, SampleFormat format, double gain);

} // namespace vantrel::engines
