/*
 * Checks whether a keyword stands at a given column, which statement or object kind a word names,
 * and how the length of the statement map grows. The tests call IsKeywordAt and the static
 * functions of TSqlScriptParser directly on short strings, so no script is parsed and no server is
 * needed. Columns count from 1, and a column outside the text gives a negative answer (false or
 * stOther), not an exception. The word tests loop over tables and stream the input into the
 * failure message, which tells the failing row apart.
 */
#include "ParserFixture.h"

namespace {

using enum TStatementKind;
using enum TObjectKind;

TEST(IsKeywordAt, MatchesWholeWordsInEitherCaseFollowedByOneOfEightCharacters)
{
    struct Case {
        const char* keyword;
        std::string text;
        int col;
        bool expected;
    };
    // The keyword must fit whole: "SET" at column 3 of the five-character "  SET" takes columns 3
    // to 5, while column 4 would need a sixth. After it comes the end of the text or a space, tab,
    // CR, LF, ";", "^", "-" or "/"; with the last two a comment can touch the word.
    const Case cases[] = {
        {"SET", "  SET", 3, true},
        {"SET", "  SET", 4, false},  // no longer fits
        {"SET", "  SET", 0, false},
        {"SET", "  SET", -1, false},
        {"SET", "set x", 1, true},
        {"SET", "SeT x", 1, true},
        {"COMMIT", "COMMIT;", 1, true},
        {"COMMIT", "COMMIT^", 1, true},
        {"COMMIT", "COMMIT!", 1, false},  // another terminator is no word end
        {"COMMIT", "COMMIT--x", 1, true},
        {"COMMIT", "COMMIT/*x*/", 1, true},
        {"COMMIT", "COMMIT\t", 1, true},
        {"COMMIT", "COMMIT\r", 1, true},
        {"COMMIT", "COMMIT\n", 1, true},
        {"COMMIT", "COMMITTED", 1, false},
        {"COMMIT", "COMMIT(", 1, false},
        {"COMMIT", "COMMIT,", 1, false},
        {"COMMIT", "COMMIT*", 1, false},
        {"COMMIT", "COMMIT=", 1, false},
        {"COMMIT", "COMMIT1", 1, false},
        {"COMMIT", "COMMI", 1, false},
        {"EXECUTE", "\xc9XECUTE", 1, false},  // only ASCII letters fold
        {"TERM", "GEN_TERM TO", 5, true},     // the character before is not looked at
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsKeywordAt(c.keyword, c.text, c.col), c.expected) << c.keyword << " in '" << c.text << "' at " << c.col;
}

TEST(StatementKindAt, FindsTheTwentyTwoKeywordsInEitherCase)
{
    struct Case {
        const char* word;
        TStatementKind kind;
    };
    // Kinds are coarser than words: DELETE, EXECUTE, INSERT, MERGE and UPDATE all give stDML, and
    // REVOKE gives stGrant.
    const Case cases[] = {
        {"ALTER", stAlter},     {"BATCH", stBatch},         {"CREATE", stCreate},       {"COMMIT", stCommit},
        {"COMMENT", stComment}, {"CONNECT", stConnect},     {"DROP", stDrop},           {"DECLARE", stDeclare},
        {"DESCRIBE", stDescribe}, {"DELETE", stDML},        {"DISCONNECT", stDisconnect}, {"EXECUTE", stDML},
        {"GRANT", stGrant},     {"INSERT", stDML},          {"INPUT", stInput},         {"MERGE", stDML},
        {"RECREATE", stRecreate}, {"ROLLBACK", stRollback}, {"RECONNECT", stReconnect}, {"REVOKE", stGrant},
        {"SET", stSet},         {"UPDATE", stDML},
    };
    for (const auto& c : cases) {
        std::string upper = std::string("  ") + c.word + " X";
        std::string lower = upper;
        // std::tolower is undefined for negative values, hence the cast through unsigned char.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(TSqlScriptParser::StatementKindAt(upper, 3), c.kind) << upper;
        EXPECT_EQ(TSqlScriptParser::StatementKindAt(lower, 3), c.kind) << lower;
        // "(" does not end a word, so even a listed keyword falls back to stOther here.
        EXPECT_EQ(TSqlScriptParser::StatementKindAt(std::string(c.word) + "(", 1), stOther) << c.word;
    }
}

TEST(StatementKindAt, AnythingElseIsOther)
{
    // Words that only begin with a keyword, such as "SETTINGS" with SET, must not match, and
    // SELECT and WITH have no kind of their own.
    for (const char* line : {"COMMITTED", "CONNECTION", "SETTINGS", "DROPPED", "SELECT 1", "WITH X AS", "1", "'x'",
                             "ALTER!", "\xc9XECUTE", "UPDATE,", "Zebra"})
        EXPECT_EQ(TSqlScriptParser::StatementKindAt(line, 1), stOther) << line;
    EXPECT_EQ(TSqlScriptParser::StatementKindAt("ALTER^", 1), stAlter);
    EXPECT_EQ(TSqlScriptParser::StatementKindAt("INSERT/* x */", 1), stDML);
    EXPECT_EQ(TSqlScriptParser::StatementKindAt("DELETE--x", 1), stDML);
    EXPECT_EQ(TSqlScriptParser::StatementKindAt("uPdAtE or insert", 1), stDML);
    EXPECT_EQ(TSqlScriptParser::StatementKindAt("X", 0), stOther);
    EXPECT_EQ(TSqlScriptParser::StatementKindAt("X", 2), stOther);
}

TEST(ObjectKindAt, FindsTheSixteenObjectWordsInEitherCase)
{
    struct Case {
        const char* word;
        TObjectKind kind;
    };
    // COLUMN and FIELD share okField. SEQUENCE gives okNone although GENERATOR is known, so the
    // two are not interchangeable here.
    const Case cases[] = {
        {"CONSTRAINT", okConstraint}, {"COLUMN", okField},   {"DATABASE", okDatabase}, {"DOMAIN", okDomain},
        {"EXCEPTION", okException},   {"FIELD", okField},    {"FUNCTION", okFunction}, {"FILTER", okFilter},
        {"GENERATOR", okGenerator},   {"INDEX", okIndex},    {"PROCEDURE", okProcedure}, {"PARAMETER", okParameter},
        {"ROLE", okRole},             {"TABLE", okTable},    {"TRIGGER", okTrigger},   {"VIEW", okView},
        {"field", okField},           {"TABLES", okNone},    {"SEQUENCE", okNone},     {"TABLE(", okNone},
        {"UNIQUE", okNone},
    };
    for (const auto& c : cases) EXPECT_EQ(TSqlScriptParser::ObjectKindAt(c.word, 1), c.kind) << c.word;
}

TEST(StatementMap, GrowsByFourThenSixteenThenAQuarter)
{
    // The steps are +4 from 3 and 7, +16 from 11 to 59, then a quarter rounded down: 75 + 18 = 93,
    // 93 + 23 = 116.
    std::vector<int> lengths{3};
    while (lengths.back() < 181) lengths.push_back(TSqlScriptParser::GrownMapLength(lengths.back()));
    EXPECT_EQ(lengths, (std::vector<int>{3, 7, 11, 27, 43, 59, 75, 93, 116, 145, 181}));

    // The seed script's shape: 13,947 lines start at 871 entries and grow
    // eight times before they hold 4,582 statements.
    int length = 13947 / 16, growths = 0;
    // The lengths run 871, 1088, 1360, 1700, 2125, 2656, 3320, 4150, 5187; the eighth growth is
    // the first to reach 4,582.
    while (length < 4582) {
        length = TSqlScriptParser::GrownMapLength(length);
        ++growths;
    }
    EXPECT_EQ(13947 / 16, 871);
    EXPECT_EQ(growths, 8);
}

} // namespace
