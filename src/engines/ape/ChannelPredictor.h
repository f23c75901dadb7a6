#pragma once

#include <array>
#include <cstdint>

namespace vantrel::ape {

// The fixed-order adaptive predictors that run after the filter stages in a
// decoder. Their arithmetic follows the decoder's, 64-bit history included,
// so that a decoder rebuilds exactly the samples given here.
class StereoPredictor {
public:
    // `wide`: 64-bit predictions, which decoders use for 24-bit audio at
    // the insane level; 32-bit ones otherwise.
    explicit StereoPredictor(bool wide = false) : m_wide(wide) { reset(); }
    void reset();
    // y and x are a block's two decorrelated channel values; both are
    // replaced by the residuals a decoder reads for them.
    void encode(std::int32_t& y, std::int32_t& x);
    // False once a residual fell outside 32 bits: the frame cannot be coded.
    bool exact() const { return m_exact; }

private:
    static constexpr int kHistory = 512;
    static constexpr int kWindow = 50;

    std::int32_t encodeChannel(std::int32_t output, int channel, int delayA, int delayB, int adaptA,
                               int adaptB);

    std::array<std::int64_t, kHistory + kWindow> m_buffer{};
    int m_pos = 0;
    std::array<std::int64_t, 2> m_lastA{};
    std::array<std::int64_t, 2> m_filterA{};
    std::array<std::int64_t, 2> m_filterB{};
    std::array<std::array<std::uint64_t, 4>, 2> m_coeffsA{};
    std::array<std::array<std::uint64_t, 5>, 2> m_coeffsB{};
    bool m_wide;
    bool m_exact = true;
};

class MonoPredictor {
public:
    MonoPredictor() { reset(); }
    void reset();
    std::int32_t encode(std::int32_t output);
    bool exact() const { return m_exact; }

private:
    static constexpr int kHistory = 512;
    static constexpr int kWindow = 50;

    std::array<std::int64_t, kHistory + kWindow> m_buffer{};
    int m_pos = 0;
    std::int32_t m_currentA = 0;
    std::int64_t m_filterA = 0;
    std::array<std::uint64_t, 4> m_coeffsA{};
    bool m_exact = true;
};

} // namespace vantrel::ape
