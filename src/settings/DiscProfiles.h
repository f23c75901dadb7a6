#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel::settings {

enum class DiscProfileId { Car, Computer, Custom };

// What the players a disc is meant for can play, and how the disc is made
// for them. A limit of 0 means none beyond the disc itself.
struct DiscProfile {
    DiscProfileId id = DiscProfileId::Computer;
    int maxFiles = 0;
    int maxFolderLevels = 0;
    // ISO 9660 interchange level: 1 (8.3 names), 2 (31 characters) or 3.
    int isoLevel = 3;
    // The longest Joliet name, in UTF-16 units (at most 103).
    int jolietNameUnits = 103;
    // Sample rate of decoded tracks in Hz; 0 keeps the source's.
    int sampleRate = 0;
    // Decoded tracks at a constant bit rate, whatever their format says.
    bool constantBitrate = false;
    // An ID3v1 block after the ID3v2.3 tag of decoded tracks.
    bool id3v1 = true;
    // The largest cover picture players show: width and height in pixels,
    // and bytes.
    int coverMaxPixels = 0;
    int coverMaxBytes = 0;
    // Disc names begin with the list position ("01 - "), for players that
    // play in name order.
    bool playOrderPrefix = false;
    // An M3U playlist of the disc in list order, named after the volume ID.
    bool playlist = false;
    // A decoded track's disc name replaces the source's extension
    // ("song.wav" → "song.mp3") instead of adding to it ("song.wav.mp3").
    bool replaceExtension = false;
    // MP3s that break a rule of the profile (sample rate, constant bit rate,
    // cover) are decoded to follow it instead of being written as they are.
    bool decodeToConform = false;
    friend bool operator==(const DiscProfile&, const DiscProfile&) = default;
};

// "Car and home players", "Computers", "Custom": as the windows show them.
QString profileDisplayName(DiscProfileId id);
// "car", "computer", "custom": as the terminal and the settings name them.
QString profileTerminalName(DiscProfileId id);
std::optional<DiscProfileId> profileFromTerminalName(const QString& name);
// Every profile in the order the windows list them.
QList<DiscProfileId> allDiscProfiles();

// The two profiles whose values are fixed.
DiscProfile carProfile();
DiscProfile computerProfile();

// Settings of the disc profiles, under the application key, subkey
// "Profiles": "Profile" names the chosen one ("car", "computer", "custom");
// the custom profile's values are named after DiscProfile's fields
// ("MaxFiles", "SampleRate" ...). A store without a choice is one from
// before profiles existed: it keeps writing discs for computers, as it did.
// A new install starts with the car profile (ensureApplicationKeys).
struct DiscProfileConfig {
    DiscProfileId chosen = DiscProfileId::Computer;
    DiscProfile custom = carProfile();

    DiscProfile profile(DiscProfileId id) const;
    DiscProfile chosenProfile() const { return profile(chosen); }

    // A value that is missing or does not read leaves the field as it is.
    void readFromStore();
    // False when the store refused a value.
    bool writeToStore() const;
    // Stores only the choice; false when the store refused it.
    static bool storeChoice(DiscProfileId id);
};

// The installer's part: a new install writes discs for car and home players.
void storeInitialDiscProfile();

} // namespace vantrel::settings
