/*
 * Checks how the script parser cuts a text into statements: where each starts and ends, which kind
 * it gets and which terminator is in force afterwards. Tables of cases feed parameterized tests
 * that call Parse and compare its map, terminator and error, while two tests drive a
 * TSqlScriptParser directly to see what a second parse keeps. Positions are a column from 1 and a
 * line index from 0, and an end is the last character before the terminator. A final parse closes
 * an unterminated last statement at the end of the text; a partial one leaves its end at (0,0).
 */
#include "ParserFixture.h"

namespace {

using enum TStatementKind;
using enum TObjectKind;

struct Span {
    TScriptPosition start;
    TScriptPosition end;
    friend bool operator==(const Span&, const Span&) = default;
};

// The test library finds this by argument-dependent lookup, so it must stay in the namespace of
// Span. Without it a mismatch would be printed as raw bytes.
void PrintTo(const Span& span, std::ostream* os)
{
    *os << "(" << span.start.Col << "," << span.start.LineIndex << ")-(" << span.end.Col << "," << span.end.LineIndex
        << ")";
}

// The column has 16 bits, which is why the parser has to refuse a line of more than 65535
// characters.
constexpr TScriptPosition P(uint16_t col, int32_t line) { return MakeScriptPosition(col, line); }

std::vector<Span> Spans(const ParsedScript& parsed)
{
    std::vector<Span> spans;
    for (const auto& desc : parsed.map) spans.push_back({desc.StartPos, desc.EndPos});
    return spans;
}

struct Split {
    const char* name;
    std::string script;
    // False parses the text as a beginning that may go on, so an open last statement gets no end.
    bool final;
    std::vector<Span> spans;
};

void PrintTo(const Split& c, std::ostream* os) { *os << testing::PrintToString(c.script); }

class Splitting : public testing::TestWithParam<Split> {};

TEST_P(Splitting, FindsEachStatementsStartAndEnd)
{
    const Split& c = GetParam();
    auto parsed = Parse(c.script, ';', c.final);
    // Checked first, because a parse that stopped early would otherwise show up as a puzzling list
    // of spans.
    ASSERT_EQ(parsed->error, "");
    EXPECT_EQ(Spans(*parsed), c.spans);
    EXPECT_EQ(parsed->term, ';');
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Splitting,
    testing::Values(
        Split{"EmptyScript", "", true, {}},
        Split{"BlankLinesOnly", "\n   \n\t", true, {}},
        Split{"EmptyStatements", ";;  ;", true, {}},
        Split{"TerminatorInLastColumn", "COMMIT;", true, {{P(1, 0), P(6, 0)}}},
        Split{"TerminatorInColumnOne", "INSERT INTO T VALUES (1)\n;", true, {{P(1, 0), P(24, 0)}}},
        Split{"TerminatorAfterEmptyLine", "INSERT INTO T VALUES (1)\n\n;", true, {{P(1, 0), P(24, 0)}}},
        Split{"TerminatorInColumnOneOfLine7", "A\n\n\n\n\n\n123456789012\n;", true, {{P(1, 0), P(12, 6)}}},
        Split{"TerminatorInsideString", "SELECT 'a;b' FROM X;", true, {{P(1, 0), P(19, 0)}}},
        Split{"TerminatorInsideLineComment", "SELECT 1 FROM X -- c;\n;", true, {{P(1, 0), P(21, 0)}}},
        Split{"DoubledSingleQuotes", "SELECT 'it''s' FROM X;", true, {{P(1, 0), P(21, 0)}}},
        Split{"DoubledDoubleQuotes", "SELECT \"a\"\";\" FROM X;", true, {{P(1, 0), P(20, 0)}}},
        Split{"StringOverThreeLines", "SELECT 'a\n--b;\nc' FROM X;\nCOMMIT;", true,
              {{P(1, 0), P(9, 2)}, {P(1, 3), P(6, 3)}}},
        Split{"UnterminatedStringFinal", "SELECT 'unterminated;\nCOMMIT;\nX;", true, {{P(1, 0), P(2, 2)}}},
        Split{"UnterminatedStringPartial", "SELECT 'unterminated;\nCOMMIT;\nX;", false, {{P(1, 0), P(0, 0)}}},
        Split{"OpenCommentHidesTheRest", "/* open comment\nCOMMIT;", true, {}},
        Split{"SlashStarSlashIsAComment", "/*/ COMMIT;", true, {{P(5, 0), P(10, 0)}}},
        Split{"StarAndSlashOnTwoLinesCloseNothing", "/* a *\n/ COMMIT;\n*/ COMMIT;", true, {{P(4, 2), P(9, 2)}}},
        Split{"CommentBeforeStatement", "/* note */ SELECT 1 FROM X;", true, {{P(12, 0), P(26, 0)}}},
        Split{"CommentsInsideAreText", "SELECT /* ; */ 1 -- ;\nFROM X;", true, {{P(1, 0), P(6, 1)}}},
        Split{"QuoteInsideAComment", "SELECT 1 /* ' */ FROM X; COMMIT;", true,
              {{P(1, 0), P(23, 0)}, {P(26, 0), P(31, 0)}}},
        Split{"QuoteOpensNoStringAtStart", "'abc;def'", true, {{P(1, 0), P(4, 0)}, {P(6, 0), P(9, 0)}}},
        Split{"QuoteOpensNoStringAtStartPartial", "'abc;def'", false, {{P(1, 0), P(4, 0)}, {P(6, 0), P(0, 0)}}},
        Split{"TwoStatementsOnOneLine", "INSERT INTO T VALUES (1); COMMIT;", true,
              {{P(1, 0), P(24, 0)}, {P(27, 0), P(32, 0)}}},
        Split{"LeadingBlanks", "  COMMIT WORK;", true, {{P(3, 0), P(13, 0)}}},
        Split{"UnterminatedFinal", "COMMIT", true, {{P(1, 0), P(6, 0)}}},
        Split{"UnterminatedPartial", "COMMIT", false, {{P(1, 0), P(0, 0)}}},
        Split{"UnterminatedBeforeEmptyLastLine", "COMMIT\n", true, {{P(1, 0), P(0, 1)}}},
        Split{"LoneMinusAndSlash", "- 1;\n/ x;", true, {{P(1, 0), P(3, 0)}, {P(1, 1), P(3, 1)}}},
        Split{"EmptyLinesInterruptNothing", "SELECT 'a\n\nb'\n\n/* x\n\n*/ FROM X\n\n;", true,
              {{P(1, 0), P(9, 6)}}}),
    [](const auto& info) { return info.param.name; });

TEST(Splitter, ANulByteIsAnOrdinaryCharacter)
{
    // The length is given because a string built from the literal alone would end at the first
    // NUL. The ';' behind the second NUL is inside quotes and ends nothing, so the last statement
    // runs to column 18.
    auto parsed = Parse(std::string("SELECT 1\0 FROM R; COMMIT;\nSELECT '\0;' FROM R;", 45));
    ASSERT_EQ(parsed->error, "");
    ASSERT_EQ(Spans(*parsed).size(), 3u);
    EXPECT_EQ(parsed->map[0].EndPos, P(16, 0));
    EXPECT_EQ(parsed->map[1].Kind, stCommit);
    EXPECT_EQ(parsed->map[2].EndPos, P(18, 1));
}

TEST(Splitter, ProvisionalKindsAndClassification)
{
    auto partial = Parse("COMMIT", ';', false);
    ASSERT_EQ(partial->Count(), 1u);
    EXPECT_EQ(partial->map[0].Kind, stOther) << "an open statement keeps its provisional kind";

    auto final = Parse("COMMIT");
    EXPECT_EQ(final->map[0].Kind, stCommit);

    // Unlike COMMIT, an open SET already has its own kind before its terminator is seen.
    auto set = Parse("SET X", ';', false);
    EXPECT_EQ(set->map[0].Kind, stSet);

    // A lone '-' or '/' is closed at its terminator without classification,
    // but an unterminated one is classified at the end of a final parse.
    auto unchecked = Parse("/ x;\n- CREATE TABLE T");
    ASSERT_EQ(unchecked->Count(), 2u);
    EXPECT_EQ(unchecked->map[0].Kind, stUnchecked);
    // Being classified does not make it a CREATE: the statement begins with '-', and the words
    // behind that do not count.
    EXPECT_EQ(unchecked->map[1].Kind, stOther);
    EXPECT_EQ(unchecked->map[1].ObjectKind, okNone);
}

TEST(Splitter, ReparsingStartsEveryEntryAfresh)
{
    TStringList lines;
    SetLines(lines, "CREATE TABLE T (A INT);\nCOMMIT;");
    TSqlScriptParser parser;
    // The map comes in with five stale entries, more than either script needs, so the parser has
    // to overwrite what it uses and cut off the rest.
    TScriptMap map(5, TStatementDesc{P(9, 9), P(9, 9), stDrop, okRole, "stale"});
    char term = ';';
    parser.Parse(lines, term, map, false);
    SetLines(lines, "X");
    // The entry used before for CREATE TABLE now holds an open X. Kind, object and name must all
    // be back at their starting values, or T's would show through.
    parser.Parse(lines, term, map, false);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].EndPos, P(0, 0));
    EXPECT_EQ(map[0].Kind, stOther);
    EXPECT_EQ(map[0].ObjectKind, okNone);
    EXPECT_EQ(map[0].ObjectName, "");
    // The parser keeps a pointer to the caller's lines and no copy, so they have to live as long
    // as it is used with them.
    EXPECT_EQ(parser.Lines, &lines);
}

TEST(Splitter, LastDatabaseIsEmptiedByEveryParse)
{
    TStringList lines;
    SetLines(lines, "CONNECT 'a.fdb';");
    TSqlScriptParser parser;
    TScriptMap map;
    char term = ';';
    parser.Parse(lines, term, map, true);
    EXPECT_EQ(parser.LastDatabase, "a.fdb");
    SetLines(lines, "COMMIT;");
    parser.Parse(lines, term, map, true);
    // COMMIT is an entry of object kind okDatabase, so a name left over from the CONNECT of the
    // first parse could turn up here.
    EXPECT_EQ(map[0].ObjectName, "");
    EXPECT_EQ(parser.LastDatabase, "");
}

// Terminator changes.
struct TermChange {
    std::string script;
    char startTerm;
    // The same as startTerm where the text is no terminator change, as in "SET TERM!;".
    char newTerm;
    // A completed change takes no entry, so a 1 stands for some other statement in the text.
    size_t entries;
};

void PrintTo(const TermChange& c, std::ostream* os) { *os << testing::PrintToString(c.script); }

class TerminatorChange : public testing::TestWithParam<TermChange> {};

TEST_P(TerminatorChange, InstallsTheLastCandidateBeforeTheTerminator)
{
    const TermChange& c = GetParam();
    auto parsed = Parse(c.script, c.startTerm);
    ASSERT_EQ(parsed->error, "");
    EXPECT_EQ(parsed->term, c.newTerm) << c.script;
    EXPECT_EQ(parsed->Count(), c.entries) << c.script;
}

INSTANTIATE_TEST_SUITE_P(Examples, TerminatorChange, testing::Values(
    TermChange{"SET TERM ^ ;", ';', '^', 0},
    TermChange{"SET TERM ^;", ';', '^', 0},
    TermChange{"set term ! ;", ';', '!', 0},
    TermChange{"SET TERM !! ;", ';', '!', 0},
    TermChange{"SET TERM;", ';', 'M', 0},
    TermChange{"set term;", ';', 'm', 0},
    TermChange{"SET TERM '^' ;", ';', 'M', 0},
    TermChange{"SET TERM / ;", ';', 'M', 0},
    TermChange{"SET TERM\n^ ;", ';', '^', 0},
    TermChange{"SET TERM ^ -- note\n;", ';', '^', 0},
    TermChange{"SET TERM ; ^", '^', ';', 0},
    TermChange{"SET TERM ^ ;", '^', 'M', 1},  // the ';' after the '^' opens a statement
    TermChange{"SET TERM!;", ';', ';', 1},   // TERM followed by '!' is no keyword
    TermChange{"SET GENERATOR GEN_TERM TO 5;", ';', '5', 0},
    TermChange{"SET TERM /* ! */ # ;", ';', '#', 0},
    TermChange{"SET TERM \"!\" ;", ';', 'M', 0}
));

TEST(TerminatorChange, ADoubledNewTerminatorEndsAtItsFirstCharacter)
{
    // "!!" installs a single '!'. The SELECT therefore ends at column 15, before the first '!',
    // and the second closes an empty statement that gets no entry. "SET TERM ; !" then brings back
    // ';' for the COMMIT.
    auto parsed = Parse("SET TERM !! ;\nSELECT 1 FROM R!!\nSET TERM ; !\nCOMMIT;");
    ASSERT_EQ(parsed->error, "");
    ASSERT_EQ(parsed->Count(), 2u);
    EXPECT_EQ(parsed->map[0].StartPos, P(1, 1));
    EXPECT_EQ(parsed->map[0].EndPos, P(15, 1));
    EXPECT_EQ(parsed->map[1].Kind, stCommit);
    EXPECT_EQ(parsed->term, ';');
}

TEST(TerminatorChange, AnOrdinarySetStatementStaysInTheMap)
{
    auto parsed = Parse("SET TERM!;");
    ASSERT_EQ(parsed->Count(), 1u);
    EXPECT_EQ(parsed->map[0].Kind, stSet);
    EXPECT_EQ(parsed->map[0].EndPos, P(9, 0));
}

TEST(TerminatorChange, WithoutItsTerminatorChangesNothing)
{
    // The new character takes effect only once the old terminator closes the statement. Until then
    // it is an ordinary SET with an entry, open at (0,0) in a partial parse and ending at its '^',
    // column 10, in a final one.
    for (bool final : {false, true}) {
        auto parsed = Parse("COMMIT;\nSET TERM ^", ';', final);
        ASSERT_EQ(parsed->Count(), 2u);
        EXPECT_EQ(parsed->term, ';');
        EXPECT_EQ(parsed->map[1].Kind, stSet);
        EXPECT_EQ(parsed->map[1].EndPos, final ? P(10, 1) : P(0, 0));
    }
}

TEST(TerminatorChange, TheNextStatementTakesTheChangesPlaceInTheMap)
{
    // Five statements give three entries. The entry begun for each SET TERM is given up when the
    // change is made, so index 1 goes to the COMMIT on line index 2.
    auto parsed = Parse("COMMIT;\nSET TERM ^ ;\nCOMMIT^\nSET TERM ; ^\nROLLBACK;");
    ASSERT_EQ(parsed->Count(), 3u);
    EXPECT_EQ(parsed->map[1].StartPos, P(1, 2));
    EXPECT_EQ(parsed->map[1].Kind, stCommit);
    EXPECT_EQ(parsed->map[2].Kind, stRollback);
}

TEST(Splitter, AnErrorKeepsTheTerminatorChangesMadeBeforeIt)
{
    // The quote in CONNECT never closes. Its entry stays beside the COMMIT's, and the caller is
    // left with '^', the terminator in force where the parse stopped.
    auto parsed = Parse("SET TERM ^ ;\nCOMMIT^\nCONNECT 'unclosed^\n");
    EXPECT_EQ(parsed->error, "Can't find end token");
    EXPECT_EQ(parsed->term, '^');
    EXPECT_EQ(parsed->Count(), 2u);
}

TEST(Splitter, RefusesALineLongerThanAPositionCanDescribe)
{
    std::string script = "COMMIT;\nSELECT '" + std::string(70000, 'x') + "' FROM R;\nCOMMIT;";
    auto parsed = Parse(script);
    // The message counts lines from 1. Here the statement on the refused line gets no entry,
    // unlike a CONNECT with an unclosed quote.
    EXPECT_EQ(parsed->error, "Line 2 is longer than 65535 characters");
    ASSERT_EQ(parsed->Count(), 1u) << "the statements before the line stay";
    EXPECT_EQ(parsed->map[0].Kind, stCommit);

    // The text around the x's is 17 characters, so the line is exactly 65535 long, the most
    // allowed. Its ';' takes the last column and the statement ends one before, at 65534.
    auto widest = Parse("SELECT '" + std::string(65535 - 17, 'x') + "' FROM R;");
    ASSERT_EQ(widest->error, "");
    ASSERT_EQ(widest->Count(), 1u);
    EXPECT_EQ(widest->map[0].EndPos, P(65534, 0));
}

TEST(Splitter, MapStartsAtASixteenthOfTheLinesAndIsCutToTheCount)
{
    // 10 lines with 4 statements: the map starts at 3 entries and grows to 7
    // at the fourth; the parse cuts it to 4.
    auto parsed = Parse("A;\nB;\n\n\nC;\n\n\n\nD;\n");
    // Wrong in either direction would show: a map left uncut would report more than 4, and one
    // that did not grow could not hold D.
    EXPECT_EQ(parsed->Count(), 4u);
}

} // namespace
