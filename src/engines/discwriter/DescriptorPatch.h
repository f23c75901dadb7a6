#pragma once

#include "engines/discwriter/DiscImage.h"

namespace vantrel::engines::discwriter {

// libisofs writes the system, publisher and application IDs of the primary
// volume descriptor in capitals, whatever the caller gave. This stream passes
// the image through unchanged except those three fields, which it fills with
// the IDs as given (cut to their width, padded with blanks). It takes over the
// caller's reference to `image`; free the result with burn_source_free.
// Null when out of memory (the reference to `image` is then dropped).
burn::burn_source* keepIdCase(burn::burn_source* image, const DiscContent& content);

} // namespace vantrel::engines::discwriter
