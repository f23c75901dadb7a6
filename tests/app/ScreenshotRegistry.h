#pragma once

// The windows the screenshot tool can draw. Each window's file under
// tests/app/shots/ registers itself:
//
//   VANTREL_SCREENSHOT(options, "the options dialog on its first page",
//                      [](vantrel::app::frmMain& main) -> std::unique_ptr<QWidget> { ... });
//
// The maker gets the main window (loaded, with its sample rows) and returns
// the window to draw, shown; returning the main window itself is not allowed
// (use "main").
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vantrel::app {
class frmMain;
}

namespace vantrel::test {

using ScreenshotMaker = std::function<std::unique_ptr<QWidget>(app::frmMain& main)>;

struct ScreenshotWindow {
    QString name;
    QString description;
    ScreenshotMaker make;
};

std::vector<ScreenshotWindow>& screenshotWindows();

struct ScreenshotRegistration {
    ScreenshotRegistration(const char* name, const char* description, ScreenshotMaker make) {
        screenshotWindows().push_back(
            {QString::fromLatin1(name), QString::fromLatin1(description), std::move(make)});
    }
};

} // namespace vantrel::test

#define VANTREL_SCREENSHOT(id, description, maker)                                                 \
    static const ::vantrel::test::ScreenshotRegistration screenshot_##id(#id, description, maker)
