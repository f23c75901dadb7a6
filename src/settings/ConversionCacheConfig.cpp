/*
 * Reads and writes the burn cache limit, in megabytes stored as text, under the "General"
 * application key.
 */
#include "settings/ConversionCacheConfig.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QVariant>

namespace vantrel::settings {

namespace {

const QString kLimitValue = QStringLiteral("ConversionCacheMB");
// A petabyte: anything above is a typing slip, not a wish.
constexpr qint64 kLargestLimitMb = Q_INT64_C(1) << 30;

RegistryRoutines generalKey() {
    return applicationKey(QStringLiteral("General"));
}

} // namespace

ConversionCacheConfig ConversionCacheConfig::read() {
    ConversionCacheConfig config;
    bool ok = false;
    // " 512 " trims to 512 and is taken; "-1", "4GB" or anything above 2^30 leaves the default of
    // 2048.
    const qint64 limit =
        generalKey().GetRegistryValue(kLimitValue).toString().trimmed().toLongLong(&ok);
    if (ok && limit >= 0 && limit <= kLargestLimitMb) {
        config.limitMb = limit;
    }
    return config;
}

bool ConversionCacheConfig::write() const {
    RegistryRoutines key = generalKey();
    if (!key.KeyExists()) {
        key.CreateKey();
    }
    // The number is stored as a decimal string (kRegSz), the form read() parses.
    return key.SetRegistryValue(kLimitValue, QString::number(limitMb), kRegSz);
}

} // namespace vantrel::settings
