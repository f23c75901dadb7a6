// Writes the end-of-job sound: a short two-note chime (A5 then E6, each with
// a soft octave overtone and a bell-like decay), 44.1 kHz, 16-bit mono PCM.
// Built and run at build time so no binary sound file is kept in the sources.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 1.2;
constexpr double kPi = 3.14159265358979323846;

// Writes v little-endian, low byte first, as the RIFF format requires.
void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// The low half goes first, so all four bytes also come out little-endian.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// One note that begins at start seconds: silent before it, a 4 ms linear rise, then an exponential
// decay with a 0.28 s time constant, over the fundamental plus overtones at 2x and 3x weighted
// 0.25 and 0.08.
double note(double t, double start, double frequency) {
    const double u = t - start;
    if (u < 0) {
        return 0;
    }
    const double attack = std::min(1.0, u / 0.004);
    const double decay = std::exp(-u / 0.28);
    return attack * decay *
           (std::sin(2 * kPi * frequency * u) + 0.25 * std::sin(2 * kPi * 2 * frequency * u) +
            0.08 * std::sin(2 * kPi * 3 * frequency * u));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }
    // 44100 × 1.2 gives 52920 frames, and at two bytes each the data is 105840 bytes.
    const int frames = static_cast<int>(kRate * kSeconds);
    std::vector<unsigned char> wav;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 2;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk with its header
    // (24) and the data header (8) make 36, plus the samples.
    put32(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, kRate);
    // Byte rate, then block align: one 16-bit channel takes 2 bytes per frame.
    put32(wav, kRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put32(wav, dataBytes);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Ramps the level to zero over the last 50 ms so the samples end at silence; at t = 1.19 s
        // the factor is 0.2.
        const double fadeOut = std::min(1.0, (kSeconds - t) / 0.05);
        // The second note starts 140 ms later at 0.9 of the level; the 0.32 scale keeps the sum
        // near full scale, and the clamp below catches any peak beyond ±1.
        const double v = 0.32 * (note(t, 0.0, 880.0) + 0.9 * note(t, 0.14, 1318.51)) * fadeOut;
        const auto sample =
            static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        put16(wav, static_cast<std::uint16_t>(sample));
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(wav.data(), 1, wav.size(), file) == wav.size();
    // The file is closed in every case; a short write or a failed close both give exit status 1.
    return std::fclose(file) == 0 && ok ? 0 : 1;
}
