/*
 * showMessage first asks the innermost scoped script, which sees the whole request. Leaving a
 * script's scope restores the one before it. With no script set, the VANTREL_ANSWER_MESSAGES
 * environment variable picks an answer that is clipped to the buttons the box shows.
 */
#include "platform/MessageBoxes.h"
#include "TestEnvironment.h"

#include <QList>

#include <gtest/gtest.h>

using namespace vantrel::platform;

TEST(MessageBoxesTest, AScriptAnswersAndSeesTheBox) {
    QList<MessageRequest> seen;
    ScopedMessageScript script([&](const MessageRequest& request) {
        seen.append(request);
        return MessageAnswer::No;
    });
    MessageRequest request;
    request.title = "Title";
    request.text = "Sure?";
    request.buttons = MessageButtons::YesNo;
    request.rightToLeft = true;
    EXPECT_EQ(showMessage(nullptr, request), MessageAnswer::No);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().text, "Sure?");
    EXPECT_TRUE(seen.first().rightToLeft);
}

TEST(MessageBoxesTest, ScriptsNestAndRestore) {
    ScopedMessageScript outer([](const MessageRequest&) { return MessageAnswer::Yes; });
    {
        ScopedMessageScript inner([](const MessageRequest&) { return MessageAnswer::Cancel; });
        // Even a default request reaches the innermost script.
        EXPECT_EQ(showMessage(nullptr, {}), MessageAnswer::Cancel);
    }
    EXPECT_EQ(showMessage(nullptr, {}), MessageAnswer::Yes);
}

TEST(MessageBoxesTest, TheEnvironmentAnswersWithinTheButtonSet) {
    qputenv("VANTREL_ANSWER_MESSAGES", "yes");
    MessageRequest ok;
    ok.buttons = MessageButtons::Ok;
    MessageRequest yesNo;
    yesNo.buttons = MessageButtons::YesNo;
    EXPECT_EQ(showMessage(nullptr, yesNo), MessageAnswer::Yes);
    // OK alone cannot be answered Yes: the box's own answer.
    EXPECT_EQ(showMessage(nullptr, ok), MessageAnswer::Ok);
    qputenv("VANTREL_ANSWER_MESSAGES", "cancel");
    // The Yes/No box has no Cancel button, so "cancel" comes back as No.
    EXPECT_EQ(showMessage(nullptr, yesNo), MessageAnswer::No);
    // Removing the variable keeps it from reaching later tests in the process.
    qunsetenv("VANTREL_ANSWER_MESSAGES");
}
