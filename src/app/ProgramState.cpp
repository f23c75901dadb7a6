/*
 * Gives every caller the same program-wide flags object, made on first call.
 */
#include "app/ProgramState.h"

namespace vantrel::app {

ProgramFlags& programFlags() {
    static ProgramFlags flags;
    return flags;
}

} // namespace vantrel::app
