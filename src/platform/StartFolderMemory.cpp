/*
 * Keeps one process-wide StartFolderMemory in a function-local static; setting replaces it, and
 * reading returns a reference to it.
 */
#include "platform/StartFolderMemory.h"

namespace vantrel::platform {

namespace {

StartFolderMemory& installed() {
    static StartFolderMemory memory;
    return memory;
}

} // namespace

void setStartFolderMemory(StartFolderMemory memory) {
    installed() = std::move(memory);
}

const StartFolderMemory& startFolderMemory() {
    return installed();
}

} // namespace vantrel::platform
