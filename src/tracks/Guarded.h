#pragma once

namespace vantrel::tracks {

// Runs one step of a sequence on its own: a step that fails is skipped
// without a word and the caller goes on with the next one.
template <typename Step> void guarded(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

} // namespace vantrel::tracks
