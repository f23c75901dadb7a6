#pragma once

#include <QString>

namespace vantrel::settings {

// The burn job's loudness levelling, kept under "Formats\MP3": the mode
// ("Loudness": "off", "track" or "album"; off when missing or unknown) and
// the target ("LoudnessTarget", LUFS, -40 to -5; -16 when missing or out of
// range). Read and written here only.
struct LoudnessConfig {
    QString mode = QStringLiteral("off");
    double targetLufs = -16.0;

    static LoudnessConfig read();
    // False when the store refused it.
    bool write() const;
    bool operator==(const LoudnessConfig&) const = default;
};

} // namespace vantrel::settings
