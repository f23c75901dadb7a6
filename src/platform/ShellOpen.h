#pragma once

#include <QString>

#include <functional>

namespace vantrel::platform {

// The shell's "Open" verb: a web link, a document or a folder goes to the
// program the desktop associates with it. Failures are not reported; the
// result only says whether the desktop accepted the request.
bool shellOpen(const QString& target);

// Takes the place of the desktop while it lives, so tests see what would be
// opened and nothing is launched.
class ScopedShellOpenHook {
public:
    explicit ScopedShellOpenHook(std::function<bool(const QString&)> hook);
    ~ScopedShellOpenHook();
    ScopedShellOpenHook(const ScopedShellOpenHook&) = delete;
    ScopedShellOpenHook& operator=(const ScopedShellOpenHook&) = delete;

private:
    std::function<bool(const QString&)> m_previous;
};

} // namespace vantrel::platform
