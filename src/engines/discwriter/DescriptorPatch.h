#pragma once

#include "engines/discwriter/DiscImage.h"

namespace vantrel::engines::discwriter {

// libisofs writes the system, publisher and application IDs of the primary
// volume descriptor in capitals, whatever the caller gave, and the volume ID
// as given, whatever ISO 9660 allows. This stream passes the image through
// unchanged except those four fields, which it fills with the three IDs as
// given and the volume ID as isoVolumeLabel makes it (cut to their width,
// padded with blanks). It takes over the
// caller's reference to `image`; free the result with burn_source_free.
// Null when out of memory (the reference to `image` is then dropped).
//
// libisofs's MD5 checksums cover the descriptor as libisofs wrote it, so the
// stream also brings every checksum that covers the changed block up to date:
// the superblock, tree and session tags and the session entry of the checksum
// array (with the array's own checksum), found through `layout`.
burn::burn_source* keepIdCase(burn::burn_source* image, const DiscContent& content,
                              const ChecksumLayout& layout);

} // namespace vantrel::engines::discwriter
