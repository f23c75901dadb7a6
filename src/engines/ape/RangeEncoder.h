#pragma once

#include <cstdint>
#include <vector>

namespace vantrel::ape {

// The range coder of the format: 31-bit low end with a carry bit, bytes
// leave from the top once the range falls to 2^23 or below. Every symbol is
// coded so that a decoder which sets range = step * frequency (never the
// "rest of the range" for the last symbol) follows it exactly.
class RangeEncoder {
public:
    explicit RangeEncoder(std::vector<std::uint8_t>& out);

    // A symbol of frequency `frequency` starting at `cumulative` out of 2^shift.
    void encodeShift(std::uint32_t cumulative, std::uint32_t frequency, int shift) {
        normalize();
        const std::uint32_t step = m_range >> shift;
        m_low += step * cumulative;
        m_range = step * frequency;
    }

    // A value in [0, total) with all values equally likely.
    void encodeUniform(std::uint32_t value, std::uint32_t total) {
        normalize();
        const std::uint32_t step = m_range / total;
        m_low += step * value;
        m_range = step;
    }

    // Writes the remaining state so that a decoder reads every byte it asks for.
    void finish();

private:
    static constexpr std::uint32_t kTop = 1u << 31;
    static constexpr std::uint32_t kBottom = kTop >> 8;
    static constexpr int kShiftBits = 23;

    void normalize() {
        while (m_range <= kBottom) {
            shiftByte();
            m_range <<= 8;
        }
    }
    void shiftByte();

    std::vector<std::uint8_t>& m_out;
    std::uint32_t m_low = 0;
    std::uint32_t m_range = kTop;
    std::uint32_t m_pending = 0; // byte held back until no carry can reach it
    std::uint32_t m_pendingFF = 0;
};

} // namespace vantrel::ape
