#pragma once

#include <QtGlobal>

namespace vantrel::settings {

// How much the burn job's MP3s may keep of the temp folder for later burns,
// kept under "General" as "ConversionCacheMB" (whole MB of 1,048,576 bytes;
// 0 keeps nothing; 2048 when missing or not a number). Read and written here only.
struct ConversionCacheConfig {
    static constexpr qint64 kDefaultLimitMb = 2048;
    qint64 limitMb = kDefaultLimitMb;

    qint64 limitBytes() const { return limitMb * 1024 * 1024; }
    static ConversionCacheConfig read();
    // False when the store refused it.
    bool write() const;
    bool operator==(const ConversionCacheConfig&) const = default;
};

} // namespace vantrel::settings
