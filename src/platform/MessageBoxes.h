#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vantrel::platform {

enum class MessageIcon { None, Information, Question, Warning, Critical };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Everything a message box shows; the script sees exactly this.
struct MessageRequest {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    bool rightToLeft = false;
};

// Answers message boxes instead of the user. While one is installed no box is
// ever shown, so a test can never hang on a modal window.
using MessageScript = std::function<MessageAnswer(const MessageRequest&)>;

// Shows the box modally over `parent` (or answers it through the script) and
// returns the pressed button. A box closed without a button gives the
// safest answer of its set: Cancel, No, or OK.
//
// Outside tests the environment can answer boxes too: with
// VANTREL_ANSWER_MESSAGES set to ok, yes, no or cancel, every box is printed
// on standard error as "vantrel message: <title>: <text>" and answered with
// that button (or its set's safest answer when the set lacks it).
MessageAnswer showMessage(QWidget* parent, const MessageRequest& request);

// Installs a script for the lifetime of the object, restoring the previous
// one afterwards; scopes nest.
class ScopedMessageScript {
public:
    explicit ScopedMessageScript(MessageScript script);
    ~ScopedMessageScript();
    ScopedMessageScript(const ScopedMessageScript&) = delete;
    ScopedMessageScript& operator=(const ScopedMessageScript&) = delete;

private:
    MessageScript m_previous;
};

} // namespace vantrel::platform
