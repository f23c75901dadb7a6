#pragma once

namespace vantrel::platform {

// Ends the process with `status` once the application object and everything
// of ours are gone, leaving out the destructors of the libraries' statics.
//
// Qt Multimedia keeps its PulseAudio connection in such a static, and its
// destructor disconnects without taking the lock of the connection's main
// loop, whose thread still runs: when the sound server sends anything at that
// moment (another program starting a stream is enough), the process crashes
// on its way out. Nothing the program keeps is written from a static
// destructor, so none of them is needed; output streams are flushed first.
[[noreturn]] void EndProcess(int status);

} // namespace vantrel::platform
