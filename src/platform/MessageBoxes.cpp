/*
 * Shows a message and returns the answer, with two ways to answer without a window. An installed
 * MessageScript is used first; otherwise the VANTREL_ANSWER_MESSAGES environment variable answers
 * and the message is printed to stderr. ScopedMessageScript installs a script for its lifetime and
 * then puts back the one it replaced, so scopes nest. The remaining helpers map between the
 * program's enums and QMessageBox's buttons and icons.
 */
#include "platform/MessageBoxes.h"

#include <QMessageBox>

#include <cstdio>
#include <optional>
#include <utility>

namespace vantrel::platform {

namespace {

// A function-local static built on first use. showMessage uses it only while it converts to true.
MessageScript& installedScript() {
    static MessageScript script;
    return script;
}

// Returns the answer that commits to nothing: Cancel where offered, else No, else Ok. It is used
// when the wanted answer is not among the buttons, or when the box returns an unmapped code.
MessageAnswer safestAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    }
    return MessageAnswer::Ok;
}

bool offers(MessageButtons buttons, MessageAnswer answer) {
    switch (buttons) {
    case MessageButtons::Ok:
        return answer == MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        return answer == MessageAnswer::Ok || answer == MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        // YesNoCancel offers every answer except Ok.
        return answer != MessageAnswer::Ok;
    }
    return false;
}

// The answer VANTREL_ANSWER_MESSAGES asks for, if it is set.
std::optional<MessageAnswer> environmentAnswer() {
    const QString wanted = qEnvironmentVariable("VANTREL_ANSWER_MESSAGES").trimmed().toLower();
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    if (wanted == QLatin1String("yes")) {
        return MessageAnswer::Yes;
    }
    if (wanted == QLatin1String("no")) {
        return MessageAnswer::No;
    }
    if (wanted == QLatin1String("cancel")) {
        return MessageAnswer::Cancel;
    }
    // Any other non-empty value, "ok" included, means Ok.
    return MessageAnswer::Ok;
}

QMessageBox::StandardButtons standardButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer answerOf(int pressed, MessageButtons buttons) {
    switch (pressed) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    default:
        return safestAnswer(buttons);
    }
}

} // namespace

MessageAnswer showMessage(QWidget* parent, const MessageRequest& request) {
    if (const MessageScript& script = installedScript()) {
        return script(request);
    }
    if (const auto answer = environmentAnswer()) {
        std::fprintf(stderr, "vantrel message: %s: %s\n", qPrintable(request.title),
                     qPrintable(request.text));
        std::fflush(stderr);
        // For example, "yes" with OkCancel buttons is not offered, so the answer becomes Cancel.
        return offers(request.buttons, *answer) ? *answer : safestAnswer(request.buttons);
    }
    QMessageBox box(standardIcon(request.icon), request.title, request.text,
                    standardButtons(request.buttons), parent);
    if (request.rightToLeft) {
        box.setLayoutDirection(Qt::RightToLeft);
    }
    // A short text ("Done.") must not make the box narrower than its title.
    // Only then: a longer text is wrapped by the box itself, and a minimum
    // width on its label would keep the box from growing to it.
    const int titleRoom = box.fontMetrics().horizontalAdvance(request.title) + 80;
    // For example, a title 200 pixels wide gives titleRoom 280. A 150-pixel text gets a label at
    // least 280 wide; a 300-pixel text is left alone.
    if (box.fontMetrics().horizontalAdvance(request.text) < titleRoom) {
        // The label is found by Qt's internal object name; if it is not found, the box keeps its
        // default width.
        if (auto* label = box.findChild<QWidget*>(QStringLiteral("qt_msgbox_label"))) {
            label->setMinimumWidth(titleRoom);
        }
    }
    return answerOf(box.exec(), request.buttons);
}

// std::exchange installs the new script and keeps the one it replaced, and the destructor puts
// that one back.
ScopedMessageScript::ScopedMessageScript(MessageScript script)
    : m_previous(std::exchange(installedScript(), std::move(script))) {}

ScopedMessageScript::~ScopedMessageScript() {
    installedScript() = std::move(m_previous);
}

} // namespace vantrel::platform
