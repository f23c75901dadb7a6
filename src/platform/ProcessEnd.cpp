/*
 * Flushes all C output streams, then exits skipping atexit handlers and static destructors.
 */
#include "platform/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

namespace vantrel::platform {

void EndProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace vantrel::platform
