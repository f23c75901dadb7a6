/*
 * Reads a picture's width and height straight from its PNG or JPEG header bytes without decoding
 * the image, and coverFits checks a cover's byte count and those dimensions against a player's
 * limits.
 */
#include "engines/common/PictureSize.h"

#include <cstring>

namespace vantrel::engines {

namespace {

// Combines `bytes` bytes, most significant first; for example, bytes 01 E0 give 480.
quint32 bigEndian(const unsigned char* at, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

} // namespace

PictureSize pictureSize(const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype size = data.size();
    // After the 8-byte PNG signature come the IHDR chunk's length and type, so its width and
    // height start at bytes 16 and 20.
    if (size >= 24 && std::memcmp(bytes, "\x89PNG", 4) == 0) {
        return {static_cast<int>(bigEndian(bytes + 16, 4)),
                static_cast<int>(bigEndian(bytes + 20, 4))};
    }
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        return {};
    }
    qsizetype at = 2;
    // Keeping at + 9 below size keeps the frame header's height and width bytes, at + 5 to at + 8,
    // in range.
    while (at + 9 < size) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = bytes[at + 1];
        // A run of 0xFF bytes is fill before a marker.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // C4, C8 and CC fall inside the start-of-frame range but carry no frame header.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            return {static_cast<int>(bigEndian(bytes + at + 7, 2)),
                    static_cast<int>(bigEndian(bytes + at + 5, 2))};
        }
        // A segment's length counts its own two bytes, so FF E0 00 10 moves `at` on by 18, to the
        // next marker.
        at += 2 + bigEndian(bytes + at + 2, 2);
    }
    return {};
}

bool coverFits(const CoverArt& cover, int maxBytes, int maxPixels) {
    if (maxBytes > 0 && cover.data.size() > maxBytes) {
        return false;
    }
    const PictureSize size = pictureSize(cover.data);
    return maxPixels <= 0 || (size.width <= maxPixels && size.height <= maxPixels);
}

} // namespace vantrel::engines
