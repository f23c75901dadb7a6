/*
 * Checks that SplitCommandLine breaks a line into words by shell quoting rules (single and double
 * quotes, backslash escapes, backslash-newline joins) while leaving $, ~, globs and operators as
 * literal text. Inside double quotes a backslash only escapes the quote, so "\n" stays as
 * backslash-n. An unclosed quote runs to the end of the line, and a trailing lone backslash is
 * kept.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

using vantrel::platform::SplitCommandLine;

TEST(CommandLineTest, SplitsWordsAsAShellWouldWithoutExpandingAnything) {
    const struct {
        QString line;
        QStringList words;
    } cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"notify-send done", {"notify-send", "done"}},
        {"  a   b  ", {"a", "b"}},
        {"notify-send 'Burn done'", {"notify-send", "Burn done"}},
        {"notify-send \"Burn done\"", {"notify-send", "Burn done"}},
        {"paplay /home/me/My\\ Sounds/done.wav", {"paplay", "/home/me/My Sounds/done.wav"}},
        {"say 'it''s' \"a \\\"b\\\" \\n\"", {"say", "its", "a \"b\" \\n"}},
        {"say \"it's\" 'a \"b\"'", {"say", "it's", "a \"b\""}},
        {"x '' \"\"", {"x", "", ""}},
        {"x a'b c'd", {"x", "ab cd"}},
        {"echo $HOME ~ * ; | &&", {"echo", "$HOME", "~", "*", ";", "|", "&&"}},
        {"echo 'open quote to the end", {"echo", "open quote to the end"}},
        {"echo a\\\nb", {"echo", "ab"}},
        {"echo end\\", {"echo", "end\\"}},
    };
    for (const auto& c : cases) {
        // The streamed input line names the failing case, because every case shares this one
        // assertion.
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line.toStdString();
    }
}
