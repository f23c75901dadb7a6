/*
 * Runs a decoder's fixed-order prediction backwards: given the value the decoder must output for a
 * sample, it finds the residual the decoder will read for it, and adapts the coefficients by that
 * residual's sign. Both predictors keep a sliding int64 history in m_buffer, addressed as buf =
 * m_buffer + m_pos at fixed offsets. Each block writes only the newest entries and reads older
 * ones left there by earlier blocks, because buf moves up one entry per block. When m_pos reaches
 * kHistory, the top kWindow entries are moved to the front. The stereo predictor has a stage A on
 * a channel's own past values and a stage B fed by the other channel. m_exact records whether all
 * 32-bit wrapping a decoder does matches the values used here.
 */
#include "engines/ape/ChannelPredictor.h"

#include <algorithm>
#include <cstring>

namespace vantrel::ape {

namespace {

// Offsets into the sliding history; both channels share one buffer.
constexpr int kYDelayA = 50;
// Y uses offsets 50 to 38, X 34 to 22, and the sign entries 18 to 1, so nothing overlaps. Every
// offset read is below 50 = kWindow, so the window move at the buffer's end keeps all of them.
constexpr int kYDelayB = 42;
constexpr int kXDelayA = 34;
constexpr int kXDelayB = 26;
constexpr int kYAdaptA = 18;
constexpr int kXAdaptA = 14;
constexpr int kYAdaptB = 10;
constexpr int kXAdaptB = 5;

// Coefficients are unsigned, so the wrapping sums and products stay defined modulo 2^64.
constexpr std::array<std::uint64_t, 4> kInitialCoeffsA{360, 317, static_cast<std::uint64_t>(-109),
                                                       98};

// The sign is taken of the low 32 bits, as decoders do.
inline std::int64_t inverseSign(std::int64_t value) {
    // Yields -1 for a positive value, +1 for a negative one and 0 for zero: 5 gives -1, and 2^32
    // gives 0 because its low 32 bits are zero.
    const auto x = static_cast<std::int32_t>(value);
    return (x < 0) - (x > 0);
}

inline std::int64_t scaledDecay(std::int64_t value) {
    // The product is formed unsigned to wrap rather than overflow, then shifted as signed: 64
    // gives 1984 >> 5 = 62.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) * 31u) >> 5;
}

inline std::int64_t wrapSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

} // namespace

void StereoPredictor::reset() {
    m_buffer.fill(0);
    m_pos = 0;
    m_lastA.fill(0);
    m_filterA.fill(0);
    m_filterB.fill(0);
    m_coeffsA = {kInitialCoeffsA, kInitialCoeffsA};
    for (auto& c : m_coeffsB) {
        c.fill(0);
    }
    m_exact = true;
}

std::int32_t StereoPredictor::encodeChannel(std::int32_t output, int ch, int delayA, int delayB,
                                            int adaptA, int adaptB) {
    std::int64_t* const buf = m_buffer.data() + m_pos;
    auto& coeffsA = m_coeffsA[ch];
    auto& coeffsB = m_coeffsB[ch];

    buf[delayA] = m_lastA[ch];
    buf[adaptA] = inverseSign(buf[delayA]);
    // buf[delayA - 1] still holds the previous block's buf[delayA], so this stores the change of
    // lastA since that block.
    buf[delayA - 1] = wrapSub(buf[delayA], buf[delayA - 1]);
    buf[adaptA - 1] = inverseSign(buf[delayA - 1]);

    std::uint64_t predictionA = 0;
    for (int k = 0; k < 4; ++k) {
        predictionA += static_cast<std::uint64_t>(buf[delayA - k]) * coeffsA[k];
    }

    // For channel 0, m_filterA[1] is x's output from the previous block; for channel 1,
    // m_filterA[0] is y's output already stored in this block. This is why encode() handles y
    // before x.
    buf[delayB] = wrapSub(m_filterA[ch ^ 1], scaledDecay(m_filterB[ch]));
    buf[adaptB] = inverseSign(buf[delayB]);
    buf[delayB - 1] = wrapSub(buf[delayB], buf[delayB - 1]);
    buf[adaptB - 1] = inverseSign(buf[delayB - 1]);
    m_filterB[ch] = m_filterA[ch ^ 1];

    std::uint64_t predictionB = 0;
    for (int k = 0; k < 5; ++k) {
        predictionB += static_cast<std::uint64_t>(buf[delayB - k]) * coeffsB[k];
    }

    // Decoders keep both predictions and the running value to 32 bits, but
    // for 24-bit audio at the insane level they keep 64.
    std::int64_t prediction = 0;
    if (m_wide) {
        prediction = static_cast<std::int64_t>(
                         predictionA +
                         static_cast<std::uint64_t>(static_cast<std::int64_t>(predictionB) >> 1)) >>
                     10;
    } else {
        // Each prediction is cut to 32 bits before combining and again after, as the narrow
        // decoders do.
        const auto a32 = static_cast<std::int32_t>(predictionA);
        const auto b32 = static_cast<std::int32_t>(predictionB);
        prediction = static_cast<std::int32_t>(std::int64_t{a32} + (std::int64_t{b32} >> 1)) >> 10;
    }
    // A decoder's filtered value becomes `output`; walk its steps backwards.
    const std::int64_t lastA = wrapSub(output, scaledDecay(m_filterA[ch]));
    const std::int64_t wide = wrapSub(lastA, prediction);
    const auto residual = static_cast<std::int32_t>(wide);
    // Narrow decoders also wrap the running value to 32 bits, so it must fit.
    m_exact = m_exact && (m_wide ? wide == residual : lastA == static_cast<std::int32_t>(lastA));
    m_lastA[ch] = lastA;
    m_filterA[ch] = output;

    // The sign comes from the 32-bit residual the decoder reads, so both sides adapt identically.
    const std::int64_t sign = inverseSign(residual);
    for (int k = 0; k < 4; ++k) {
        coeffsA[k] += static_cast<std::uint64_t>(buf[adaptA - k] * sign);
    }
    for (int k = 0; k < 5; ++k) {
        coeffsB[k] += static_cast<std::uint64_t>(buf[adaptB - k] * sign);
    }
    return residual;
}

void StereoPredictor::encode(std::int32_t& y, std::int32_t& x) {
    // y must run first: x's stage B reads y's new output through m_filterA.
    y = encodeChannel(y, 0, kYDelayA, kYDelayB, kYAdaptA, kYAdaptB);
    x = encodeChannel(x, 1, kXDelayA, kXDelayB, kXAdaptA, kXAdaptB);
    // At 512 the 50 highest entries move to the front and m_pos restarts at 0.
    if (++m_pos == kHistory) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, kWindow * sizeof(std::int64_t));
        m_pos = 0;
    }
}

void MonoPredictor::reset() {
    m_buffer.fill(0);
    m_pos = 0;
    m_currentA = 0;
    m_filterA = 0;
    m_coeffsA = kInitialCoeffsA;
    m_exact = true;
}

// Only stage A is used, and the prediction is always cut to 32 bits. m_currentA and m_filterA are
// updated last because buf[kYDelayA] and the decay must use the previous block's values.
std::int32_t MonoPredictor::encode(std::int32_t output) {
    std::int64_t* const buf = m_buffer.data() + m_pos;
    buf[kYDelayA] = m_currentA;
    buf[kYDelayA - 1] = wrapSub(buf[kYDelayA], buf[kYDelayA - 1]);

    std::uint64_t sum = 0;
    for (int k = 0; k < 4; ++k) {
        sum += static_cast<std::uint64_t>(buf[kYDelayA - k]) * m_coeffsA[k];
    }
    // Decoders keep this prediction and the running value in 32 bits.
    const auto predictionA = static_cast<std::int32_t>(sum);
    const std::int64_t wideA = wrapSub(output, scaledDecay(m_filterA));
    const auto currentA = static_cast<std::int32_t>(wideA);
    m_exact = m_exact && wideA == currentA;
    // The difference is taken in 32-bit unsigned arithmetic, so it wraps as a decoder's addition
    // would.
    const auto residual = static_cast<std::int32_t>(static_cast<std::uint32_t>(currentA) -
                                                    static_cast<std::uint32_t>(predictionA >> 10));

    // The sign entries are written after the prediction; it never reads them, so the order does
    // not matter.
    buf[kYAdaptA] = inverseSign(buf[kYDelayA]);
    buf[kYAdaptA - 1] = inverseSign(buf[kYDelayA - 1]);
    const std::int64_t sign = inverseSign(residual);
    for (int k = 0; k < 4; ++k) {
        m_coeffsA[k] += static_cast<std::uint64_t>(buf[kYAdaptA - k] * sign);
    }

    if (++m_pos == kHistory) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, kWindow * sizeof(std::int64_t));
        m_pos = 0;
    }
    m_currentA = currentA;
    m_filterA = output;
    return residual;
}

} // namespace vantrel::ape
