/*
 * Paints window parts in the two option colours through their palettes and builds the title bar
 * and separator that take them. The colours are read from the options on each PaintProgramColours
 * call, so calling it again after the options change repaints. SetUpTitleBar and
 * MakeTitleSeparator switch background filling on, without which the Window colour set in the
 * palette would not show.
 */
#include "ui/ProgramColours.h"

#include "settings/ProgramOptions.h"
#include "ui/OptionColor.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace vantrel::tracks {

namespace {

void setColours(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                const QColor& colour) {
    // Works on a copy of the palette and sets it back, since a widget only changes its colours
    // through setPalette.
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles) {
        palette.setColor(role, colour);
    }
    widget->setPalette(palette);
}

} // namespace

void PaintProgramColours(const ProgramColourParts& parts) {
    const QColor appColor = OptionColor(settings::ProgramOptions.AppColor);
    const QColor fontColor = OptionColor(settings::ProgramOptions.FontColor);
    // Each part may be absent: null pointers and empty lists are passed over.
    if (parts.titleBar) {
        setColours(parts.titleBar, {QPalette::Window}, appColor);
    }
    for (QLabel* text : parts.titleTexts) {
        setColours(text, {QPalette::WindowText}, fontColor);
    }
    if (parts.separator) {
        // The frame draws its line in WindowText and fills its background with Window, so setting
        // both gives one solid colour.
        setColours(parts.separator, {QPalette::Window, QPalette::WindowText}, appColor);
    }
    for (QProgressBar* bar : parts.progressBars) {
        setColours(bar, {QPalette::Highlight}, appColor);
    }
}

void SetUpTitleBar(QWidget* bar, QLabel* heading, qreal scale) {
    bar->setAutoFillBackground(true);
    QFont font = heading->font();
    font.setBold(true);
    // A scale of 1.0 leaves the heading at its usual size; only the weight changes.
    if (scale != 1.0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    heading->setFont(font);
}

QFrame* MakeTitleSeparator(QWidget* parent) {
    auto* separator = new QFrame(parent);
    separator->setObjectName(QStringLiteral("linSeparator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setAutoFillBackground(true);
    // The fixed height keeps the line thin however the layout stretches.
    separator->setFixedHeight(2);
    return separator;
}

} // namespace vantrel::tracks
