#pragma once

#include <QString>

namespace vantrel::platform {

// The path of a special folder named by its Windows shell number (5
// documents, 13 music, 14 videos, 16 desktop, 39 pictures, 40 home ...), as
// the favourites file and older settings name them. Returns the folder
// without a trailing "/", or "" when the number has no folder on this system
// (unknown numbers, virtual places such as "My Computer").
QString SpecialFolderPath(int shellFolderNumber);

} // namespace vantrel::platform
