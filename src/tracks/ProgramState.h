#pragma once

// Program-wide flags that live for the whole run.
namespace vantrel::tracks {

struct ProgramFlags {
    // Set when the program really ends; windows that only hide while it is
    // false (options, browser) unload once it is set.
    bool Closing = false;
    // Set by the translation loader when line 10 reads "RTL".
    bool RightToLeft = false;
    // The main window's on-top mode.
    bool OnTop = false;
    // The user cancelled an add operation.
    bool AddingCancelled = false;
    // The file browser plays through the main window's player; position and
    // time reports then go to the browser.
    bool BrowserPlayback = false;
};

ProgramFlags& programFlags();

} // namespace vantrel::tracks
