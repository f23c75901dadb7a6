#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace vantrel::platform {

namespace {

std::function<bool(const QString&)>& installedHook() {
    static std::function<bool(const QString&)> hook;
    return hook;
}

} // namespace

bool shellOpen(const QString& target) {
    if (const auto& hook = installedHook()) {
        return hook(target);
    }
    // A local path is opened as a file, never parsed as a URL, so a file name
    // with a colon or a hash cannot turn into another scheme.
    const QUrl url = target.startsWith(QLatin1Char('/')) || QFileInfo::exists(target)
                         ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                         : QUrl(target, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

ScopedShellOpenHook::ScopedShellOpenHook(std::function<bool(const QString&)> hook)
    : m_previous(std::exchange(installedHook(), std::move(hook))) {}

ScopedShellOpenHook::~ScopedShellOpenHook() {
    installedHook() = std::move(m_previous);
}

} // namespace vantrel::platform
