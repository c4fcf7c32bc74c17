// The seed script's bytes as the script component's lines.
#include "ScriptLines.h"

#include <gtest/gtest.h>

// Only LF ends a line, and one CR before it goes with it. A CR elsewhere stays in the line:
// "a\r\r\n" gives "a\r". A break at the very end opens no further line, and the last case shows a
// NUL byte kept as content.
TEST(ScriptLinesTest, LinesBreakAtLfWithTheCrBeforeItDropped)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\rb\r\n", {"a\rb"}},
        {"a\r\r\n", {"a\r"}},
        {"x\r", {"x\r"}},
        {"a\nb\n", {"a", "b"}},
        {"sem quebra", {"sem quebra"}},
        {"", {}},
        {std::string("\xE7\xE3o \0 fim\r\n", 11), {std::string("\xE7\xE3o \0 fim", 9)}},
    };
    for (const auto& c : cases) {
        TStringList lines;
        LoadScriptLines(c.text, lines);
        EXPECT_EQ(lines.Lines(), c.lines) << c.text;
    }
}

// Three lines raise OnChange once, not once per line.
TEST(ScriptLinesTest, TheLinesArriveAsOneChange)
{
    TStringList lines;
    int changes = 0;
    lines.OnChange = [&](TStringList*) { ++changes; };
    LoadScriptLines("a\r\nb\r\nc\r\n", lines);
    EXPECT_EQ(changes, 1);
}
