/*
 * Encodes one frame. It takes the CRC of the frame's PCM as WAV bytes and picks flags for silence
 * or identical channels. It writes the CRC word and any flags word big-endian, then range-codes
 * the residuals. A non-silent frame goes through a predictor (mono, or mid/side stereo), which
 * must stay exact. The filter stages are then undone on the predictor's output, and each residual
 * is coded against a running magnitude `sum` per channel. Scratch vectors are members resized per
 * frame, so their storage is reused.
 */
#include "engines/ape/FrameEncoder.h"

#include "engines/ape/ApeFormat.h"
#include "engines/ape/RangeEncoder.h"

#include <array>

namespace vantrel::ape {

namespace {

// Cumulative frequencies (out of 2^16) of the first 21 overflow symbols;
// symbols 21 to 62 have frequency 1 at 65472 + symbol, 63 is the escape.
constexpr std::array<std::uint32_t, 22> kCounts{
    0,     19578, 36160, 48417, 56323, 60899, 63265, 64435, 64971, 65232, 65351,
    65416, 65447, 65466, 65476, 65482, 65485, 65488, 65490, 65491, 65492, 65493};
// kCounts[21] = 65493 = kModelTop + 21, so the frequency-1 symbols continue the table directly.
// The escape at 65535 ends exactly at 2^16.
constexpr std::uint32_t kModelTop = 65472;
constexpr std::uint32_t kEscape = 63;

// One residual, coded against the channel's running mean magnitude `sum`.
void encodeValue(RangeEncoder& coder, std::uint32_t& sum, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Positive values map to odd codes, the others to even ones.
    const std::uint32_t x = (value > 0 || v == 0x80000000u) ? 2u * v - 1u : 0u - 2u * v;
    // With the starting sum 16384 the pivot is 512. Then x = 1300 gives overflow 2 and base 276,
    // coded at cumulative 36160 with frequency 48417 - 36160 = 12257.
    std::uint32_t pivot = sum >> 5;
    if (pivot == 0) {
        pivot = 1;
    }
    const std::uint32_t overflow = x / pivot;
    const std::uint32_t base = x % pivot;

    if (overflow < 21) {
        coder.encodeShift(kCounts[overflow], kCounts[overflow + 1] - kCounts[overflow], 16);
    } else if (overflow < kEscape) {
        coder.encodeShift(kModelTop + overflow, 1, 16);
    } else {
        coder.encodeShift(kModelTop + kEscape, 1, 16);
        // After the escape, the overflow goes out as two 16-bit halves, each a frequency-1 symbol
        // out of 2^16.
        coder.encodeShift(overflow >> 16, 1, 16);
        coder.encodeShift(overflow & 0xFFFF, 1, 16);
    }

    if (pivot < 0x10000) {
        coder.encodeUniform(base, pivot);
    } else {
        // A pivot too wide for one uniform symbol is split. For 0x30000, two shifts give high
        // 0xC000: base >> 2 is coded among 0xC001 values and its low 2 bits among 4.
        int bits = 0;
        std::uint32_t high = pivot;
        while (high & ~0xFFFFu) {
            high >>= 1;
            ++bits;
        }
        coder.encodeUniform(base >> bits, high + 1);
        coder.encodeUniform(base & ((1u << bits) - 1), 1u << bits);
    }

    // Moves sum about 1/32 of the way toward 32 times the magnitude. From 16384 with x = 1300, it
    // adds 650 - 512 to give 16522.
    sum += (x + 1) / 2 - ((sum + 16) >> 5);
}

// CRC-32 (IEEE, reflected), eight bytes a step.
struct CrcTables {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    // t[0] is the usual byte-at-a-time table. Each t[s] advances a t[s-1] entry through one more
    // zero byte, so eight lookups consume eight bytes at once.
    constexpr CrcTables() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            }
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i) {
            for (int s = 1; s < 8; ++s) {
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
            }
        }
    }
};
constexpr CrcTables kCrc;

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    while (n >= 8) {
        const std::uint32_t a = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        c = kCrc.t[7][a & 0xFF] ^ kCrc.t[6][(a >> 8) & 0xFF] ^ kCrc.t[5][(a >> 16) & 0xFF] ^
            kCrc.t[4][a >> 24] ^ kCrc.t[3][p[4]] ^ kCrc.t[2][p[5]] ^ kCrc.t[1][p[6]] ^
            kCrc.t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) {
        // Bytes left over from the eight-byte steps are taken one at a time.
        c = kCrc.t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    }
    return ~c;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

} // namespace

FrameEncoder::FrameEncoder(int level, int bitsPerSample, int channels)
    : m_bitsPerSample(bitsPerSample), m_channels(channels),
      m_stereo(bitsPerSample == 24 && level == format::kLevelCount - 1) {
    for (auto& filters : m_filters) {
        // Both channels get the same stages in table order, up to the first order-0 entry. Level 0
        // gets none; level 3 gets two.
        for (const auto& stage : format::kFilterStages[static_cast<std::size_t>(level)]) {
            if (stage.order == 0) {
                break;
            }
            filters.emplace_back(stage.order, stage.fractionBits);
        }
    }
}

std::uint32_t FrameEncoder::frameCrc(const std::int32_t* in, int blocks) {
    // The CRC covers the PCM as a WAV file holds it: unsigned 8-bit or
    // little-endian signed 16/24-bit, channels interleaved.
    const std::size_t count =
        static_cast<std::size_t>(blocks) * static_cast<std::size_t>(m_channels);
    const int width = m_bitsPerSample / 8;
    auto& bytes = m_crcBytes;
    bytes.resize(count * static_cast<std::size_t>(width));
    std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint32_t>(in[i]);
        // 8-bit samples are stored unsigned, so -128 becomes 0 and 127 becomes 255.
        if (width == 1) {
            *p++ = static_cast<std::uint8_t>(v + 0x80);
        } else {
            *p++ = static_cast<std::uint8_t>(v);
            *p++ = static_cast<std::uint8_t>(v >> 8);
            if (width == 3) {
                *p++ = static_cast<std::uint8_t>(v >> 16);
            }
        }
    }
    return crc32(bytes.data(), bytes.size());
}

void FrameEncoder::runFilters(std::vector<AdaptiveFilter>& filters, std::int32_t* data,
                              int blocks) {
    // A decoder runs the stages first to last; undo them last to first.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        // Each stage starts from its reset state in every frame, keeping frames independent.
        it->reset();
        it->encode(data, blocks);
    }
}

bool FrameEncoder::encode(const std::int32_t* in, int blocks, std::vector<std::uint8_t>& out) {
    // The shift frees the top bit, which kCrcHasFrameFlags sets when a flags word follows.
    const std::uint32_t crc = frameCrc(in, blocks) >> 1;
    const std::size_t count =
        static_cast<std::size_t>(blocks) * static_cast<std::size_t>(m_channels);

    bool silent = true;
    for (std::size_t i = 0; i < count && silent; ++i) {
        silent = in[i] == 0;
    }
    // The loop reads a second channel only when there is one, since sameChannels starts false for
    // mono.
    bool sameChannels = m_channels == 2;
    for (int i = 0; i < blocks && sameChannels; ++i) {
        sameChannels = in[2 * i] == in[2 * i + 1];
    }

    std::uint32_t flags = 0;
    if (silent) {
        // Silent stereo is marked as a single channel as well: both
        // channels are equal, and the decoders read it either way.
        flags = m_channels == 2 ? format::kFrameStereoSilence | format::kFramePseudoStereo
                                : format::kFrameMonoSilence;
    } else if (sameChannels) {
        flags = format::kFramePseudoStereo;
    }

    m_coded.clear();
    putBigEndian(m_coded, flags ? crc | format::kCrcHasFrameFlags : crc);
    if (flags) {
        putBigEndian(m_coded, flags);
    }

    // The coder appends after the CRC and flags words. A silent frame codes no symbols but still
    // gets the coder's closing bytes.
    RangeEncoder coder(m_coded);
    if (!silent) {
        m_y.resize(static_cast<std::size_t>(blocks));
        // Mono and pseudo-stereo frames code only the first channel of each block.
        if (m_channels == 1 || sameChannels) {
            m_mono.reset();
            for (int i = 0; i < blocks; ++i) {
                m_y[static_cast<std::size_t>(i)] = m_mono.encode(in[i * m_channels]);
            }
            // Returning here leaves `out` untouched; m_coded is simply rebuilt by the next frame.
            if (!m_mono.exact()) {
                return false;
            }
            runFilters(m_filters[0], m_y.data(), blocks);
            std::uint32_t sum = 16u << 10;
            for (int i = 0; i < blocks; ++i) {
                encodeValue(coder, sum, m_y[static_cast<std::size_t>(i)]);
            }
        } else {
            m_x.resize(static_cast<std::size_t>(blocks));
            m_stereo.reset();
            for (int i = 0; i < blocks; ++i) {
                const std::int32_t left = in[2 * i];
                const std::int32_t right = in[2 * i + 1];
                // y is the side signal and x the mid, with y / 2 truncating toward zero: L = 10
                // and R = 3 give y = -7 and x = 7.
                std::int32_t y = right - left;
                std::int32_t x = left + y / 2;
                m_stereo.encode(y, x);
                m_y[static_cast<std::size_t>(i)] = y;
                m_x[static_cast<std::size_t>(i)] = x;
            }
            if (!m_stereo.exact()) {
                return false;
            }
            runFilters(m_filters[0], m_y.data(), blocks);
            runFilters(m_filters[1], m_x.data(), blocks);
            std::uint32_t sumY = 16u << 10;
            std::uint32_t sumX = 16u << 10;
            // Residuals are coded block by block, y then x, each channel keeping its own sum.
            for (int i = 0; i < blocks; ++i) {
                encodeValue(coder, sumY, m_y[static_cast<std::size_t>(i)]);
                encodeValue(coder, sumX, m_x[static_cast<std::size_t>(i)]);
            }
        }
    }
    coder.finish();
    // Only a fully coded frame reaches `out`.
    out.insert(out.end(), m_coded.begin(), m_coded.end());
    return true;
}

} // namespace vantrel::ape
