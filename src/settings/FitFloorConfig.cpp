/*
 * Reads and writes the fit-to-disc floor as text under the application's "General" key. A read
 * keeps the default unless the stored text is a whole number found in the list of fourteen MP3 bit
 * rates. A write first creates the key if it is missing, because SetRegistryValue refuses a key
 * that does not exist.
 */
#include "settings/FitFloorConfig.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QVariant>

#include <algorithm>
#include <array>

namespace vantrel::settings {

namespace {

const QString kFloorValue = QStringLiteral("FitFloorKbps");
constexpr std::array<int, 14> kMp3Bitrates = {32,  40,  48,  56,  64,  80,  96,
                                              112, 128, 160, 192, 224, 256, 320};

RegistryRoutines generalKey() {
    return applicationKey(QStringLiteral("General"));
}

} // namespace

bool FitFloorConfig::isFloor(int kbps) {
    return std::find(kMp3Bitrates.begin(), kMp3Bitrates.end(), kbps) != kMp3Bitrates.end();
}

FitFloorConfig FitFloorConfig::read() {
    FitFloorConfig config;
    bool ok = false;
    // Trimmed, so " 128 " reads as 128. "100" parses but is not in the list, so the floor stays
    // 96. An empty or missing value fails to parse.
    const int floor = generalKey().GetRegistryValue(kFloorValue).toString().trimmed().toInt(&ok);
    if (ok && isFloor(floor)) {
        config.floorKbps = floor;
    }
    return config;
}

bool FitFloorConfig::write() const {
    RegistryRoutines key = generalKey();
    if (!key.KeyExists()) {
        key.CreateKey();
    }
    return key.SetRegistryValue(kFloorValue, QString::number(floorKbps), kRegSz);
}

} // namespace vantrel::settings
