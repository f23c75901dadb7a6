#pragma once

#include "engines/common/AudioTags.h"

#include <QByteArray>

namespace vantrel::engines {

// Width and height in pixels of a picture, as its PNG or JPEG header says.
struct PictureSize {
    int width = 0;
    int height = 0;
};

// The size a PNG or JPEG header gives; 0 by 0 for anything else.
PictureSize pictureSize(const QByteArray& data);

// True when a cover stays within a player's limits: at most `maxBytes` bytes
// and `maxPixels` pixels each way (0: no limit). A picture whose size cannot
// be read passes the pixel limit; its bytes still count.
bool coverFits(const CoverArt& cover, int maxBytes, int maxPixels);

} // namespace vantrel::engines
