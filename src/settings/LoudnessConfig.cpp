/*
 * Reads and writes the loudness mode and target as text under "Formats\MP3". Each value is checked
 * on its own, so an unknown mode keeps "off" while a valid target still enters. A write creates
 * the key if it is missing. Through the &&, a refused mode stops the target from being written.
 */
#include "settings/LoudnessConfig.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QVariant>

namespace vantrel::settings {

namespace {

const QString kModeValue = QStringLiteral("Loudness");
const QString kTargetValue = QStringLiteral("LoudnessTarget");
constexpr double kLowestTarget = -40.0;
constexpr double kHighestTarget = -5.0;

RegistryRoutines formatsKey() {
    return applicationKey(QStringLiteral("Formats\\MP3"));
}

} // namespace

LoudnessConfig LoudnessConfig::read() {
    LoudnessConfig config;
    const RegistryRoutines key = formatsKey();
    // Lowercased, so "Album" is accepted. "off" needs no match because it is already the default.
    const QString mode = key.GetRegistryValue(kModeValue).toString().trimmed().toLower();
    if (mode == QLatin1String("track") || mode == QLatin1String("album")) {
        config.mode = mode;
    }
    bool ok = false;
    const double target = key.GetRegistryValue(kTargetValue).toString().trimmed().toDouble(&ok);
    // Both bounds count: -40 and -5 enter, while -4.5 keeps -16.
    if (ok && target >= kLowestTarget && target <= kHighestTarget) {
        config.targetLufs = target;
    }
    return config;
}

bool LoudnessConfig::write() const {
    RegistryRoutines key = formatsKey();
    if (!key.KeyExists()) {
        key.CreateKey();
    }
    return key.SetRegistryValue(kModeValue, mode, kRegSz) &&
           key.SetRegistryValue(kTargetValue, QString::number(targetLufs), kRegSz);
}

} // namespace vantrel::settings
