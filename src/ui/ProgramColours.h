#pragma once

#include <QList>

class QFrame;
class QLabel;
class QProgressBar;
class QWidget;

namespace vantrel::tracks {

// The parts of a window that wear the program's own colours.
struct ProgramColourParts {
    QWidget* titleBar = nullptr;
    QList<QLabel*> titleTexts;
    QWidget* separator = nullptr;
    QList<QProgressBar*> progressBars;
};

// Paints the title bar in the title colour of the options (AppColor) and its
// texts in the title text colour (FontColor); the line under the bar and the
// progress bars take the title colour too.
void PaintProgramColours(const ProgramColourParts& parts);

// Readies a window's title bar for those colours: the bar fills its
// background and its heading is bold, `scale` times the usual size.
void SetUpTitleBar(QWidget* bar, QLabel* heading, qreal scale = 1.0);

// The thin line under a title bar ("linSeparator"), painted with it.
QFrame* MakeTitleSeparator(QWidget* parent);

} // namespace vantrel::tracks
