#include "engines/ape/RangeEncoder.h"

namespace vantrel::ape {

// The first byte out is the held-back 0: decoders skip it.
RangeEncoder::RangeEncoder(std::vector<std::uint8_t>& out) : m_out(out) {}

void RangeEncoder::shiftByte() {
    if (m_low < (0xFFu << kShiftBits)) {
        m_out.push_back(static_cast<std::uint8_t>(m_pending));
        for (; m_pendingFF > 0; --m_pendingFF) {
            m_out.push_back(0xFF);
        }
        m_pending = m_low >> kShiftBits;
    } else if (m_low & kTop) {
        m_out.push_back(static_cast<std::uint8_t>(m_pending + 1));
        for (; m_pendingFF > 0; --m_pendingFF) {
            m_out.push_back(0x00);
        }
        m_pending = (m_low >> kShiftBits) & 0xFF;
    } else {
        ++m_pendingFF;
    }
    m_low = (m_low << 8) & (kTop - 1);
}

void RangeEncoder::finish() {
    // Decoders that read frames back to back take the next frame to start
    // where they stand after normalising once more past the last symbol:
    // five bytes plus one per shift. Shifting all of `low` out after that
    // normalisation gives exactly so many, and `low` lies inside the last
    // symbol's interval.
    normalize();
    for (int i = 0; i < 4; ++i) {
        shiftByte();
    }
    m_out.push_back(static_cast<std::uint8_t>(m_pending));
    for (; m_pendingFF > 0; --m_pendingFF) {
        m_out.push_back(0xFF);
    }
}

} // namespace vantrel::ape
