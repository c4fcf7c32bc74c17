#include "ParserFixture.h"

namespace {

// Lines to read tokens from, with the parser pointed at them.
struct TokenReader {
    explicit TokenReader(const std::string& text)
    {
        SetLines(lines, text);
        parser.Lines = &lines;
    }

    // Every token from the first character of line 0 up to limit, as texts.
    std::vector<std::string> Tokens(TScriptPosition limit)
    {
        std::vector<std::string> tokens;
        for (auto pos = MakeScriptPosition(1, 0); !pos.IsNone(); pos = parser.NextToken(pos, limit))
            tokens.push_back(parser.GetToken(pos));
        return tokens;
    }

    std::vector<std::string> Tokens() { return Tokens(EndOfLines()); }

    TScriptPosition EndOfLines() const
    {
        int last = lines.Count() - 1;
        return MakeScriptPosition(static_cast<uint16_t>(lines[last].size()), last);
    }

    TStringList lines;
    TSqlScriptParser parser;
};

using Texts = std::vector<std::string>;

TEST(NextToken, StepsOverBlanksMinusSlashAndComments)
{
    struct Case {
        std::string text;
        Texts tokens;
    };
    const Case cases[] = {
        {"X-Y", {"X", "Y"}},
        {"X - Y", {"X", "Y"}},
        {"X/Y", {"X", "Y"}},
        {"X /* note */ Y", {"X", "Y"}},
        {"X -- note\nY", {"X", "Y"}},
        {"X /* one\ntwo */ Y", {"X", "Y"}},
        {"X /*/ Y", {"X", "Y"}},  // '/*/' opens and closes
        {"X /* a *\n/ still */ Y", {"X", "Y"}},  // '*' and '/' on two lines close nothing
        {"-5", {"", "5"}},  // GetToken at '-' stops at once; the next token is 5
        {"T(A INTEGER)", {"T", "INTEGER)"}},  // '(' ends no token for NextToken
        {"A,B C;D", {"A", "C"}},
        {"'it''s' X", {"it", "s", "X"}},  // the second quote of the pair starts the next token
        {"\"My Table\" X", {"My Table", "X"}},
    };
    for (const auto& c : cases) {
        TokenReader reader(c.text);
        EXPECT_EQ(reader.Tokens(), c.tokens) << testing::PrintToString(c.text);
    }
}

TEST(NextToken, NeverPassesTheLimit)
{
    TokenReader reader("A B\nC D; E");
    // The limit is the last character before ';' on line 1: "E" is not reached.
    EXPECT_EQ(reader.Tokens(MakeScriptPosition(3, 1)), (Texts{"A", "B", "C", "D"}));
    EXPECT_EQ(reader.Tokens(MakeScriptPosition(2, 1)), (Texts{"A", "B", "C"}));
    EXPECT_EQ(reader.Tokens(MakeScriptPosition(3, 0)), (Texts{"A", "B"}));
    // A search that starts on an earlier line stops at the limit too.
    EXPECT_TRUE(reader.parser.NextToken(MakeScriptPosition(3, 0), MakeScriptPosition(0, 1)).IsNone());
    EXPECT_TRUE(reader.parser.NextToken(MakeScriptPosition(0, 0), reader.EndOfLines()).IsNone());
}

TEST(NextToken, QuotedTokenClosingOneBeforeTheEndSkipsTheLastCharacter)
{
    TokenReader reader("'ab'X\nY");
    EXPECT_EQ(reader.Tokens(), (Texts{"ab", "Y"}));
    TokenReader unclosed("'ab X\nY");
    EXPECT_EQ(unclosed.parser.NextToken(MakeScriptPosition(1, 0), unclosed.EndOfLines()), MakeScriptPosition(1, 1));
}

TEST(NextToken, ALimitInsideAMinusPairSeesNoComment)
{
    // The second '-' lies past the limit, so the first is skipped like a blank.
    TokenReader reader("A -- B");
    EXPECT_TRUE(reader.parser.NextToken(MakeScriptPosition(1, 0), MakeScriptPosition(3, 0)).IsNone());
}

TEST(GetToken, CutsAtBlanksBracketsCommasMinusSlashAndSemicolon)
{
    struct Case {
        std::string text;
        std::string token;
    };
    const Case cases[] = {
        {"T)", "T)"}, {"T,U", "T"}, {"T(A", "T"}, {"T;", "T"}, {"T-1", "T"}, {"T/2", "T"},
        {"T^", "T^"}, {"T!", "T!"}, {"T.C IS", "T.C"}, {"'a;b' x", "a;b"}, {"\"Q\"", "Q"},
        {"'it''s'", "it"}, {"''", ""}, {"(", ""},
    };
    for (const auto& c : cases) {
        TokenReader reader(c.text);
        EXPECT_EQ(reader.parser.GetToken(MakeScriptPosition(1, 0)), c.token) << c.text;
    }
}

TEST(GetToken, WithALimitEndsNoLaterThanTheStatement)
{
    struct Case {
        std::string text;
        TScriptPosition at, limit;
        std::string token;
    };
    const Case cases[] = {
        {"OFF!", {1, 0}, {3, 0}, "OFF"}, // the terminator after the word
        {"SET NAMES utf8#", {11, 0}, {14, 0}, "utf8"},
        {"'a!b'!", {1, 0}, {5, 0}, "a!b"}, // a quoted word keeps its text
        {"T^ x", {1, 0}, {0, 0}, "T^"},    // no limit: as without one
        {"A B\nC!", {1, 0}, {1, 1}, "A"},  // the limit's line only
        {"A B\nC!", {1, 1}, {1, 1}, "C"},
    };
    for (const auto& c : cases) {
        TokenReader reader(c.text);
        EXPECT_EQ(reader.parser.GetToken(c.at, c.limit), c.token) << c.text;
    }
}

TEST(GetToken, AQuoteWithoutPartnerOnItsLineRaises)
{
    TokenReader reader("'abc\n'");
    try {
        reader.parser.GetToken(MakeScriptPosition(1, 0));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Can't find end token");
    }
}

TEST(NextToken, StaysInsideLinesLongerThanAPositionCanHold)
{
    // A line wider than 65,535 columns: the scan ends at the widest column
    // instead of wrapping or reading past the line.
    std::string wide(70000, ' ');
    wide[0] = 'A';
    wide[69990] = 'B';
    TStringList lines;
    lines.Add(wide);
    lines.Add("C");
    TSqlScriptParser parser;
    parser.Lines = &lines;
    auto limit = MakeScriptPosition(UINT16_MAX, 1);
    EXPECT_EQ(parser.NextToken(MakeScriptPosition(1, 0), limit), MakeScriptPosition(1, 1));
    EXPECT_TRUE(parser.NextToken(MakeScriptPosition(1, 1), limit).IsNone());
}

} // namespace
