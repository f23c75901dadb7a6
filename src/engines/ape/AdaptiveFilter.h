#pragma once

#include <cstdint>
#include <vector>

namespace vantrel::ape {

// One sign-sign adaptive FIR stage on 16-bit history. A decoder adds the
// filter's prediction to each value it reads; encoding subtracts the same
// prediction from the signal, with identical history and adaptation, so
// the decoder's output is the signal again.
class AdaptiveFilter {
public:
    AdaptiveFilter(int order, int fractionBits);

    void reset();
    // Replaces each value (a decoder's output) by the decoder's input.
    void encode(std::int32_t* data, int count);

private:
    static constexpr int kHistory = 512;

    int m_order;
    int m_fractionBits;
    std::vector<std::int16_t> m_coeffs;
    // Past outputs (the newest `order`) and below them the adaption steps
    // (the newest `order`), sliding up through one buffer as a decoder's do.
    std::vector<std::int16_t> m_history;
    int m_delay = 0;
    int m_adapt = 0;
    std::uint32_t m_average = 0;
};

} // namespace vantrel::ape
