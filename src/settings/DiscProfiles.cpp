/*
 * Defines the fixed Car and Computer disc profiles, and loads and stores the user's Custom profile
 * and the chosen profile under the "Profiles" application key, with the choice saved as its
 * lower-case terminal name. The Custom fields are handled through two tables of member pointers,
 * so reading and writing walk the same names and fields in step. Reading keeps a field's earlier
 * value unless its stored text is valid; writing stores every field as text.
 */
#include "settings/DiscProfiles.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <functional>

namespace vantrel::settings {

namespace {

const QString kChoiceValue = QStringLiteral("Profile");

RegistryRoutines profilesKey() {
    return applicationKey(QStringLiteral("Profiles"));
}

// One stored value of the custom profile: its name and its field.
struct IntField {
    const char* name;
    // The DiscProfile member this value is read into and written from.
    int DiscProfile::*field;
    // lowest and highest are inclusive bounds; a stored value outside them is ignored.
    int lowest;
    int highest;
};
struct BoolField {
    const char* name;
    bool DiscProfile::*field;
};

constexpr IntField kIntFields[] = {
    {"MaxFiles", &DiscProfile::maxFiles, 0, 1000000},
    {"MaxFolderLevels", &DiscProfile::maxFolderLevels, 0, 1000},
    {"IsoLevel", &DiscProfile::isoLevel, 1, 3},
    {"JolietNameUnits", &DiscProfile::jolietNameUnits, 12, 103},
    {"SampleRate", &DiscProfile::sampleRate, 0, 48000},
    {"CoverMaxPixels", &DiscProfile::coverMaxPixels, 0, 100000},
    {"CoverMaxBytes", &DiscProfile::coverMaxBytes, 0, 100000000},
};
constexpr BoolField kBoolFields[] = {
    {"ConstantBitrate", &DiscProfile::constantBitrate},
    {"Id3v1", &DiscProfile::id3v1},
    {"PlayOrderPrefix", &DiscProfile::playOrderPrefix},
    {"Playlist", &DiscProfile::playlist},
    {"ReplaceExtension", &DiscProfile::replaceExtension},
    {"DecodeToConform", &DiscProfile::decodeToConform},
};

// The sample rates an MP3 can have at MPEG-1, -2 and -2.5.
bool isMp3SampleRate(int rate) {
    for (const int allowed : {0, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
        if (rate == allowed) {
            return true;
        }
    }
    return false;
}

} // namespace

// Any value other than Car or Computer, an out-of-range enum value included, falls through to the
// Custom name.
QString profileDisplayName(DiscProfileId id) {
    switch (id) {
    case DiscProfileId::Car:
        return QStringLiteral("Car and home players");
    case DiscProfileId::Computer:
        return QStringLiteral("Computers");
    case DiscProfileId::Custom:
        break;
    }
    return QStringLiteral("Custom");
}

QString profileTerminalName(DiscProfileId id) {
    switch (id) {
    case DiscProfileId::Car:
        return QStringLiteral("car");
    case DiscProfileId::Computer:
        return QStringLiteral("computer");
    case DiscProfileId::Custom:
        break;
    }
    return QStringLiteral("custom");
}

std::optional<DiscProfileId> profileFromTerminalName(const QString& name) {
    // Matching trims the name and ignores case, so " CAR " gives Car; an unknown or empty name
    // gives nullopt.
    for (const DiscProfileId id : allDiscProfiles()) {
        if (name.trimmed().compare(profileTerminalName(id), Qt::CaseInsensitive) == 0) {
            return id;
        }
    }
    return std::nullopt;
}

QList<DiscProfileId> allDiscProfiles() {
    return {DiscProfileId::Car, DiscProfileId::Computer, DiscProfileId::Custom};
}

// Fixed limits for car and home players; none of them comes from the store.
DiscProfile carProfile() {
    DiscProfile car;
    car.id = DiscProfileId::Car;
    car.maxFiles = 255;
    car.maxFolderLevels = 8;
    car.isoLevel = 2;
    car.jolietNameUnits = 64;
    car.sampleRate = 44100;
    car.constantBitrate = true;
    car.id3v1 = true;
    car.coverMaxPixels = 500;
    car.coverMaxBytes = 200 * 1024;
    car.playOrderPrefix = true;
    car.playlist = true;
    car.replaceExtension = true;
    car.decodeToConform = true;
    return car;
}

// Only the id is set; every other field keeps DiscProfile's default.
DiscProfile computerProfile() {
    DiscProfile computer;
    computer.id = DiscProfileId::Computer;
    return computer;
}

// Car and Computer are rebuilt on each call, so stored values never change them; Custom is a copy
// of the loaded fields with its id forced.
DiscProfile DiscProfileConfig::profile(DiscProfileId id) const {
    switch (id) {
    case DiscProfileId::Car:
        return carProfile();
    case DiscProfileId::Computer:
        return computerProfile();
    case DiscProfileId::Custom:
        break;
    }
    DiscProfile own = custom;
    own.id = DiscProfileId::Custom;
    return own;
}

void DiscProfileConfig::readFromStore() {
    const RegistryRoutines key = profilesKey();
    // An unknown or unreadable choice leaves chosen as it was.
    if (const auto id = profileFromTerminalName(key.GetRegistryValue(kChoiceValue).toString())) {
        chosen = *id;
    }
    for (const IntField& item : kIntFields) {
        bool ok = false;
        const int value =
            key.GetRegistryValue(QLatin1String(item.name)).toString().trimmed().toInt(&ok);
        // For example, an IsoLevel of "4" is outside 1..3, so it is skipped and the earlier value
        // stays.
        if (ok && value >= item.lowest && value <= item.highest) {
            custom.*item.field = value;
        }
    }
    // The range check lets through rates such as 44000; this narrows the result to the listed MP3
    // rates and puts 44100 in place of any other.
    if (!isMp3SampleRate(custom.sampleRate)) {
        custom.sampleRate = 44100;
    }
    for (const BoolField& item : kBoolFields) {
        const QString text = key.GetRegistryValue(QLatin1String(item.name)).toString().trimmed();
        // "1" or "true" sets the flag and "0" or "false" clears it, in any case; any other text,
        // empty included, leaves it unchanged.
        if (text == QLatin1String("1") ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            custom.*item.field = true;
        } else if (text == QLatin1String("0") ||
                   text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            custom.*item.field = false;
        }
    }
}

bool DiscProfileConfig::writeToStore() const {
    const RegistryRoutines key = profilesKey();
    if (!key.KeyExists() && !key.CreateKey()) {
        return false;
    }
    bool ok = key.SetRegistryValue(kChoiceValue, profileTerminalName(chosen), kRegSz);
    for (const IntField& item : kIntFields) {
        // The write comes before "&& ok", so an earlier failure does not short-circuit it: every
        // value is still tried, and the result reports any failure.
        ok = key.SetRegistryValue(QLatin1String(item.name), QString::number(custom.*item.field),
                                  kRegSz) &&
             ok;
    }
    for (const BoolField& item : kBoolFields) {
        ok = key.SetRegistryValue(QLatin1String(item.name),
                                  custom.*item.field ? QStringLiteral("1") : QStringLiteral("0"),
                                  kRegSz) &&
             ok;
    }
    return ok;
}

bool DiscProfileConfig::storeChoice(DiscProfileId id) {
    const RegistryRoutines key = profilesKey();
    if (!key.KeyExists() && !key.CreateKey()) {
        return false;
    }
    // Writes only the choice and leaves the custom fields as they are stored.
    return key.SetRegistryValue(kChoiceValue, profileTerminalName(id), kRegSz);
}

void storeInitialDiscProfile() {
    const RegistryRoutines key = profilesKey();
    // Car is written only when the choice value reads back as invalid, so a choice already stored
    // is never overwritten here.
    if (!key.GetRegistryValue(kChoiceValue).isValid()) {
        DiscProfileConfig::storeChoice(DiscProfileId::Car);
    }
}

} // namespace vantrel::settings
