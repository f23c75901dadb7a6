#include "player/PlayerController.h"

#include "engines/playback/PlaybackEngine.h"
#include "tracks/Functions.h"

#include <QAbstractSlider>
#include <QProxyStyle>

#include <algorithm>
#include <limits>

namespace vantrel::player {

namespace {

// A left click on the groove puts the handle under the pointer and starts a
// drag there, as media players do, instead of moving one page.
class ClickToPositionStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) {
            return Qt::LeftButton;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void jumpOnClick(QAbstractSlider* slider) {
    if (slider && !dynamic_cast<ClickToPositionStyle*>(slider->style())) {
        auto* style = new ClickToPositionStyle;
        style->setParent(slider);
        slider->setStyle(style);
    }
}

int sliderValue(long value) {
    return int(std::clamp<long>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

PlayerController::PlayerController(engines::PlaybackEngine& engine, QObject* parent)
    : QObject(parent), m_engine(&engine) {
    connect(&engine, &engines::PlaybackEngine::position, this, &PlayerController::onPosition);
    connect(&engine, &engines::PlaybackEngine::Time, this, &PlayerController::onTime);
    // A file that cannot be loaded simply does not play; a missing or broken
    // audio output is said, since nothing else would tell the user why.
    connect(&engine, &engines::PlaybackEngine::Error, this,
            [this](int number, const QString& text) {
                if (number == engines::PlaybackError::kAudioOutput) {
                    emit playFailed(PlayFailedText(text));
                }
            });
}

QString PlayerController::PlayFailedText(const QString& reason) {
    return QStringLiteral("Cannot play: ") + reason;
}

void PlayerController::setMainControls(QAbstractSlider* sld, QLabel* lblPos) {
    if (m_mainSlider) {
        m_mainSlider->disconnect(this);
    }
    m_mainSlider = sld;
    m_mainLabel = lblPos;
    if (!sld) {
        return;
    }
    jumpOnClick(sld);
    connect(sld, &QAbstractSlider::sliderPressed, this, &PlayerController::onSliderPressed);
    connect(sld, &QAbstractSlider::sliderReleased, this, &PlayerController::onSliderReleased);
    connect(sld, &QAbstractSlider::actionTriggered, this, &PlayerController::onSliderAction);
}

void PlayerController::setBrowserControls(QAbstractSlider* slider, QLabel* label) {
    if (m_browserSlider) {
        m_browserSlider->disconnect(this);
    }
    m_browserSlider = slider;
    m_browserLabel = label;
    if (!slider) {
        return;
    }
    // The browser's slider seeks the way the main one does.
    jumpOnClick(slider);
    connect(slider, &QAbstractSlider::sliderPressed, this, &PlayerController::onSliderPressed);
    connect(slider, &QAbstractSlider::sliderReleased, this, &PlayerController::onSliderReleased);
    connect(slider, &QAbstractSlider::actionTriggered, this, &PlayerController::onSliderAction);
}

QAbstractSlider* PlayerController::movedSlider() const {
    auto* slider = qobject_cast<QAbstractSlider*>(sender());
    return slider ? slider : m_mainSlider.data();
}

void PlayerController::setBrowserPlaybackFlag(FlagSource flag) {
    m_browserPlayback = std::move(flag);
}

bool PlayerController::browserPlayback() const {
    return m_browserPlayback && m_browserPlayback();
}

QAbstractSlider* PlayerController::routedSlider() const {
    return browserPlayback() ? m_browserSlider.data() : m_mainSlider.data();
}

QLabel* PlayerController::routedLabel() const {
    return browserPlayback() ? m_browserLabel.data() : m_mainLabel.data();
}

void PlayerController::PlayIt(const QString& sFileName) {
    if (!m_engine || !m_engine->LoadFile(sFileName)) {
        return;
    }
    m_engine->setVolume(100);
    if (QAbstractSlider* slider = routedSlider()) {
        slider->setRange(0, sliderValue(m_engine->Length()));
    }
    m_engine->Play();
}

void PlayerController::playButton(const QString& selectedLocation) {
    if (selectedLocation.isEmpty()) {
        return;
    }
    PlayIt(selectedLocation);
}

void PlayerController::stopButton() {
    if (m_engine) {
        m_engine->StopPlayback();
    }
    if (m_mainSlider) {
        m_mainSlider->setValue(0);
    }
    if (m_mainLabel) {
        m_mainLabel->setText(tracks::TimeText(0));
    }
}

void PlayerController::onPosition(long value) {
    if (QAbstractSlider* slider = routedSlider()) {
        slider->setValue(sliderValue(value));
    }
}

void PlayerController::onTime(int seconds) {
    if (QLabel* label = routedLabel()) {
        label->setText(tracks::TimeText(seconds));
    }
}

bool PlayerController::movedSliderFollowsPlayback() const {
    // The other window's slider does not show the playing file: moving it
    // must not seek that file.
    return movedSlider() == routedSlider();
}

void PlayerController::onSliderPressed() {
    if (m_engine && movedSliderFollowsPlayback()) {
        m_engine->setPositionUpdates(false);
    }
}

void PlayerController::onSliderReleased() {
    QAbstractSlider* slider = movedSlider();
    if (m_engine && slider && movedSliderFollowsPlayback()) {
        m_engine->SetPosition(slider->value());
    }
}

void PlayerController::onSliderAction(int action) {
    // Dragging seeks once, on release; clicks on the groove, the keyboard and
    // the wheel move the slider in one step and seek at once.
    QAbstractSlider* slider = movedSlider();
    if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction ||
        !m_engine || !slider || slider->isSliderDown() || !movedSliderFollowsPlayback()) {
        return;
    }
    // The new position is set, the value not yet: read the position.
    m_engine->SetPosition(slider->sliderPosition());
}

} // namespace vantrel::player
