#pragma once

#include <QString>

#include <functional>

namespace vantrel::platform {

// Where the open dialog remembers its start folder between runs. Without
// one installed it is remembered for this run only. The settings layer
// installs the per-user store (settings::installOpenFolderMemory); it lives
// apart from the dialogs so that the settings need no widget library.
struct StartFolderMemory {
    std::function<QString()> read; // "" when nothing is remembered
    std::function<void(const QString&)> write;
};
void setStartFolderMemory(StartFolderMemory memory);
// The memory installed last (empty functions when none is).
const StartFolderMemory& startFolderMemory();

} // namespace vantrel::platform
