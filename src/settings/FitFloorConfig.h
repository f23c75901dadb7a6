#pragma once

namespace vantrel::settings {

// The lowest MP3 bit rate fit to disc may choose, kept under "General" as
// "FitFloorKbps" (kbit/s; 96 when missing or not an MP3 bit rate of at
// least 32). The burn window keeps the user's choice; the terminal's burn
// takes it unless given --fit-floor. Read and written here only.
struct FitFloorConfig {
    static constexpr int kDefaultKbps = 96;
    int floorKbps = kDefaultKbps;

    static FitFloorConfig read();
    // False when the store refused it.
    bool write() const;
    // True for the bit rates a floor may be: MP3's from 32 to 320 kbit/s.
    static bool isFloor(int kbps);
};

} // namespace vantrel::settings
