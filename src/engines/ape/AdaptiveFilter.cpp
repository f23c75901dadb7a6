/*
 * Turns each sample into the residual left after an adaptive linear prediction from the previous
 * order clipped samples, and after every sample moves the 16-bit coefficients by sign. One buffer,
 * m_history, carries both the past outputs, written at m_delay, and the adaptation steps, written
 * at m_adapt, which always trails m_delay by order; a slot first holds an output and, once that
 * output leaves the prediction window, the current sample's step. When m_delay reaches the
 * buffer's end, the newest 2*order entries move to the front and both indices restart.
 */
#include "engines/ape/AdaptiveFilter.h"

#include <algorithm>
#include <cstring>

namespace vantrel::ape {

namespace {

// -1 for positive, 1 for negative, 0 for zero: the format's step direction.
inline int inverseSign(std::int32_t x) {
    // For example, 5 gives 0 - 1 = -1 and -5 gives 1 - 0 = 1.
    return (x < 0) - (x > 0);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VANTREL_APE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VANTREL_APE_CLONES
#endif

// Dot product of the coefficients with the history, wrapping as 32 bits do.
VANTREL_APE_CLONES
std::int32_t dotProduct(const std::int16_t* coeffs, const std::int16_t* history, int order) {
    // Summed as unsigned so overflow wraps with defined behaviour; each 16-by-16 product fits in
    // 32 bits.
    std::uint32_t sum = 0;
    for (int i = 0; i < order; ++i) {
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(coeffs[i]) * history[i]);
    }
    return static_cast<std::int32_t>(sum);
}

VANTREL_APE_CLONES
void addSteps(std::int16_t* coeffs, const std::int16_t* steps, int order) {
    for (int i = 0; i < order; ++i) {
        coeffs[i] = static_cast<std::int16_t>(coeffs[i] + steps[i]);
    }
}

VANTREL_APE_CLONES
void subtractSteps(std::int16_t* coeffs, const std::int16_t* steps, int order) {
    for (int i = 0; i < order; ++i) {
        coeffs[i] = static_cast<std::int16_t>(coeffs[i] - steps[i]);
    }
}

inline std::int16_t clip16(std::int32_t x) {
    // Saturates rather than wraps: 40000 is stored as 32767.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(x, -32768, 32767));
}

} // namespace

AdaptiveFilter::AdaptiveFilter(int order, int fractionBits)
    : m_order(order), m_fractionBits(fractionBits), m_coeffs(order),
      m_history(kHistory + 2 * order) {
    reset();
}

void AdaptiveFilter::reset() {
    std::fill(m_coeffs.begin(), m_coeffs.end(), 0);
    std::fill(m_history.begin(), m_history.end(), 0);
    m_delay = 2 * m_order;
    m_adapt = m_order;
    m_average = 0;
}

void AdaptiveFilter::encode(std::int32_t* data, int count) {
    const int order = m_order;
    // Adds half before the shift so the prediction rounds: with 9 fraction bits, a dot of 1000
    // gives (1000 + 256) >> 9 = 2.
    const std::int64_t rounding = std::int64_t{1} << (m_fractionBits - 1);
    std::int16_t* const history = m_history.data();
    for (int n = 0; n < count; ++n) {
        const std::int32_t output = data[n];
        const std::int32_t dot = dotProduct(m_coeffs.data(), history + m_delay - order, order);
        const auto prediction =
            static_cast<std::int32_t>((std::int64_t{dot} + rounding) >> m_fractionBits);
        const auto input = static_cast<std::int32_t>(static_cast<std::uint32_t>(output) -
                                                     static_cast<std::uint32_t>(prediction));
        data[n] = input;

        // A negative residual adds the steps, a positive one subtracts them, and zero leaves the
        // coefficients unchanged.
        const int direction = inverseSign(input);
        if (direction > 0) {
            addSteps(m_coeffs.data(), history + m_adapt - order, order);
        } else if (direction < 0) {
            subtractSteps(m_coeffs.data(), history + m_adapt - order, order);
        }

        history[m_delay++] = clip16(output);

        // The step grows when the output is large against its running mean.
        const std::uint32_t magnitude = output < 0 ? 0u - static_cast<std::uint32_t>(output)
                                                   : static_cast<std::uint32_t>(output);
        if (magnitude != 0) {
            // scale is 0, 1 or 2, giving a step of 8, 16 or 32 signed against the output: with an
            // average of 300, a magnitude of 1000 passes both tests (over 900 and over 400) for
            // 32, and 500 passes only the second for 16.
            const int scale = (std::int64_t{magnitude} > std::int64_t{m_average} * 3) +
                              (magnitude > m_average + m_average / 3);
            history[m_adapt] = static_cast<std::int16_t>(inverseSign(output) * (8 << scale));
        } else {
            history[m_adapt] = 0;
        }
        // The mean moves a sixteenth of the gap, computed signed so it can fall: from 300, a
        // magnitude of 140 adds -160/16 = -10.
        m_average +=
            static_cast<std::uint32_t>(static_cast<std::int32_t>(magnitude - m_average) / 16);

        // Steps 1, 2 and 8 samples old are halved, so newer steps count more in later updates.
        history[m_adapt - 1] = static_cast<std::int16_t>(history[m_adapt - 1] >> 1);
        history[m_adapt - 2] = static_cast<std::int16_t>(history[m_adapt - 2] >> 1);
        history[m_adapt - 8] = static_cast<std::int16_t>(history[m_adapt - 8] >> 1);
        ++m_adapt;

        // Both windows span the last 2*order slots, so copying just those keeps prediction and
        // adaptation continuous.
        if (m_delay == kHistory + 2 * order) {
            std::memmove(history, history + m_delay - 2 * order,
                         static_cast<std::size_t>(2 * order) * sizeof(std::int16_t));
            m_delay = 2 * order;
            m_adapt = order;
        }
    }
}

} // namespace vantrel::ape
