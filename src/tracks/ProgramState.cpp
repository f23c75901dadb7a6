/*
 * A function-local static gives every caller the one ProgramFlags object.
 */
#include "tracks/ProgramState.h"

namespace vantrel::tracks {

ProgramFlags& programFlags() {
    static ProgramFlags flags;
    return flags;
}

} // namespace vantrel::tracks
