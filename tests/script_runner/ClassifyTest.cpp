/*
 * Checks how the script parser cuts a script into statements and what it records for each one:
 * kind, object kind, object name and where it ends. Most tests are tables whose rows go through
 * Parse; the test first asserts that there was no error and that there are enough statements, then
 * compares the recorded entry with the row. SET TERM changes the terminator and gets no entry of
 * its own, so indexes and counts leave it out. The parser also carries the database name from one
 * statement to later ones, which is why some rows look at the second or third statement.
 */
#include "ParserFixture.h"

#include <algorithm>

namespace {

using enum TStatementKind;
using enum TObjectKind;

struct Classified {
    const char* script;
    // Counted from zero, so a row can look at a statement whose result depends on the ones before
    // it.
    size_t entry;
    TStatementKind kind;
    TObjectKind objectKind;
    const char* name;
};

// gtest finds this overload through the argument's namespace and prints the script for a failed
// row, not the bytes of the struct.
void PrintTo(const Classified& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.script)); }

class Classification : public testing::TestWithParam<Classified> {};

TEST_P(Classification, GivesKindObjectKindAndName)
{
    const Classified& c = GetParam();
    auto parsed = Parse(c.script);
    ASSERT_EQ(parsed->error, "");
    // Ends the test on a short parse, before the index after it could run past the last entry.
    ASSERT_LT(c.entry, parsed->Count());
    const TStatementDesc& desc = (*parsed)[c.entry];
    EXPECT_EQ(desc.Kind, c.kind);
    EXPECT_EQ(desc.ObjectKind, c.objectKind);
    EXPECT_EQ(desc.ObjectName, c.name);
}

// Rows worth knowing before a change: COMMIT, ROLLBACK, DISCONNECT, RECONNECT and DROP DATABASE
// carry the name from the last CONNECT or CREATE DATABASE that gave one. So after CONNECT 'a.fdb'
// and a bare CONNECT, ROLLBACK still has "a.fdb", and DROP DATABASE 'other.fdb' reports
// "base.fdb". The name is simply the word in the name's place, hence "IS" for COMMENT ON DATABASE
// IS and "ADD" for ALTER DATABASE ADD. DESCRIBE turns "F OF T" round into "T.F", and REVOKE shares
// the kind of GRANT.
INSTANTIATE_TEST_SUITE_P(Statements, Classification, testing::Values(
    Classified{"UPDATE OR INSERT INTO T (A) VALUES (1) MATCHING (A);", 0, stDML, okNone, ""},
    Classified{"select 1 from rdb$database;", 0, stOther, okNone, ""},
    Classified{"CREATE UNIQUE INDEX IX ON T (A);", 0, stCreate, okIndex, "IX"},
    Classified{"CREATE OR ALTER PROCEDURE P (X INTEGER) AS BEGIN END;", 0, stCreate, okProcedure, "P"},
    Classified{"ALTER EXTERNAL FUNCTION F ENTRY_POINT 'e';", 0, stAlter, okFunction, "F"},
    Classified{"ALTER SEQUENCE S RESTART WITH 1;", 0, stAlter, okNone, "S"},
    Classified{"CREATE TABLE T(A INTEGER);", 0, stCreate, okTable, "T"},
    Classified{"ALTER TABLE \"My Table\" ADD X INTEGER;", 0, stAlter, okTable, "My Table"},
    Classified{"RECREATE VIEW V AS SELECT 1 FROM R;", 0, stRecreate, okView, "V"},
    Classified{"DROP PROCEDURE P;", 0, stDrop, okProcedure, "P"},
    Classified{"COMMENT ON COLUMN T.C IS 'x';", 0, stComment, okField, "T.C"},
    Classified{"COMMENT ON DATABASE IS 'x';", 0, stComment, okDatabase, "IS"},
    Classified{"COMMENT;", 0, stComment, okNone, ""},
    Classified{"CREATE DATABASE 'base.fdb' PAGE_SIZE 4096;\nCOMMIT WORK;\nDROP DATABASE;", 0, stCreateDatabase,
               okDatabase, "base.fdb"},
    Classified{"CREATE DATABASE 'base.fdb';\nCOMMIT WORK;\nDROP DATABASE;", 1, stCommit, okDatabase, "base.fdb"},
    Classified{"CREATE DATABASE 'base.fdb';\nDROP DATABASE 'other.fdb';", 1, stDropDatabase, okDatabase, "base.fdb"},
    Classified{"ALTER DATABASE ADD FILE 'x';", 0, stAlter, okDatabase, "ADD"},
    Classified{"COMMIT;", 0, stCommit, okDatabase, ""},
    Classified{"CONNECT 'a.fdb' USER 'SYSDBA';\nCONNECT;\nROLLBACK;", 0, stConnect, okDatabase, "a.fdb"},
    Classified{"CONNECT 'a.fdb' USER 'SYSDBA';\nCONNECT;\nROLLBACK;", 1, stConnect, okDatabase, ""},
    Classified{"CONNECT 'a.fdb' USER 'SYSDBA';\nCONNECT;\nROLLBACK;", 2, stRollback, okDatabase, "a.fdb"},
    Classified{"CONNECT x;\nDISCONNECT;\nRECONNECT;", 1, stDisconnect, okDatabase, "x"},
    Classified{"CONNECT x;\nDISCONNECT;\nRECONNECT;", 2, stReconnect, okDatabase, "x"},
    Classified{"SET GENERATOR G TO 5;", 0, stSetGenerator, okGenerator, "G"},
    Classified{"SET GENERATOR;", 0, stSetGenerator, okGenerator, ""},
    Classified{"SET NAMES WIN1252;", 0, stSet, okNone, ""},
    Classified{"DECLARE EXTERNAL FUNCTION F ENTRY_POINT 'x' MODULE_NAME 'y';", 0, stDeclare, okFunction, "F"},
    Classified{"DECLARE EXTERNAL;", 0, stDeclare, okFunction, ""},
    Classified{"DECLARE FILTER X INPUT_TYPE 1;", 0, stDeclare, okFilter, ""},
    Classified{"DECLARE X;", 0, stDeclare, okNone, ""},
    Classified{"BATCH;", 0, stUnchecked, okNone, ""},
    Classified{"BATCH START;", 0, stBatchStart, okNone, ""},
    Classified{"batch execute;", 0, stBatchExecute, okNone, ""},
    Classified{"BATCH STOP;", 0, stUnchecked, okNone, ""},
    Classified{"GRANT SELECT ON T TO U;", 0, stGrant, okNone, "T"},
    Classified{"GRANT EXECUTE ON PROCEDURE P TO U;", 0, stGrant, okProcedure, "P"},
    Classified{"GRANT SELECT ON\nTABLE T TO U;", 0, stGrant, okTable, "T"},
    Classified{"REVOKE ALL ON T FROM U;", 0, stGrant, okNone, "T"},
    Classified{"GRANT R TO U;", 0, stGrant, okNone, ""},
    Classified{"GRANT;", 0, stGrant, okNone, ""},
    Classified{"GRANT SELECT ON;", 0, stGrant, okNone, ""},
    Classified{"DESCRIBE\nTABLE T 'text';", 0, stDescribe, okTable, "T"},
    Classified{"DESCRIBE FIELD F OF T 'text';", 0, stDescribe, okField, "T.F"},
    Classified{"DESCRIBE PARAMETER X OF P 'text';", 0, stDescribe, okParameter, "P.X"},
    Classified{"DESCRIBE FIELD F;", 0, stDescribe, okField, ""},
    Classified{"DESCRIBE INDEX;", 0, stDescribe, okIndex, ""},
    Classified{"DESCRIBE WIDGET W 'x';", 0, stDescribe, okNone, ""},
    Classified{"DESCRIBE;", 0, stDescribe, okNone, ""},
    Classified{"INPUT 'other.sql';", 0, stInput, okNone, ""},
    Classified{"CREATE PROCEDURE;", 0, stCreate, okProcedure, ""},
    Classified{"- 1;", 0, stUnchecked, okNone, ""},
    Classified{"SET TERM ^ ;\nDROP TABLE T^", 0, stDrop, okTable, "T^"}
));

// Under a terminator set by SET TERM, the terminator written right after a
// word ends the word, as ";" does: the terminator is no part of the statement.
struct UnderTerminator {
    const char* statement; // "!" stands for the terminator in force
    TStatementKind kind;
    TObjectKind objectKind;
};

// The parameter is the terminator that SET TERM puts in force, so the whole table runs once for
// each character.
class WordsBeforeTheTerminator : public testing::TestWithParam<char> {};

TEST_P(WordsBeforeTheTerminator, EndAtIt)
{
    // The first word has to match whole: "COMMIT!" is a commit, while "COMMITTED!" falls through
    // to stOther. Rows such as "CREATE TABLE!" end right after the object word and must still give
    // its object kind.
    const UnderTerminator cases[] = {
        {"COMMIT!", stCommit, okDatabase},
        {"commit!", stCommit, okDatabase},
        {"ROLLBACK!", stRollback, okDatabase},
        {"RECONNECT!", stReconnect, okDatabase},
        {"DISCONNECT!", stDisconnect, okDatabase},
        {"COMMITTED!", stOther, okNone},
        {"COMMIT WORK!", stCommit, okDatabase},
        {"COMMENT ON TABLE T IS 'x'!", stComment, okTable},
        {"COMMENT ON TABLE!", stComment, okTable},
        {"SET AUTODDL OFF!", stSet, okNone},
        {"SET GENERATOR!", stSetGenerator, okGenerator},
        {"SET GENERATOR G TO 5!", stSetGenerator, okGenerator},
        {"DROP DATABASE!", stDropDatabase, okDatabase},
        {"CREATE TABLE!", stCreate, okTable},
        {"CREATE OR ALTER VIEW!", stCreate, okView},
        {"DESCRIBE TABLE!", stDescribe, okTable},
        {"GRANT SELECT ON TABLE!", stGrant, okTable},
        {"DECLARE EXTERNAL!", stDeclare, okFunction},
        {"BATCH START!", stBatchStart, okNone},
        {"BATCH EXECUTE!", stBatchExecute, okNone},
        {"INPUT!", stInput, okNone},
        {"INSERT INTO T VALUES (1)!", stDML, okNone},
    };
    const char term = GetParam();
    for (const auto& c : cases) {
        std::string statement = c.statement;
        // Replaces each "!" in the row, so a row may not use that character for anything but the
        // terminator.
        std::replace(statement.begin(), statement.end(), '!', term);
        SCOPED_TRACE(statement);
        // For '^' and the first row this gives "SET TERM ^ ;", "COMMIT^" and "SELECT 1 FROM R^" on
        // three lines.
        auto parsed =
            Parse(std::string("SET TERM ") + term + " ;\n" + statement + "\nSELECT 1 FROM R" + term);
        ASSERT_EQ(parsed->error, "");
        // Two, because SET TERM is not counted. Had the terminator been taken into the word, the
        // SELECT would have run on as part of the first statement.
        ASSERT_EQ(parsed->Count(), 2u);
        EXPECT_EQ(parsed->map[0].Kind, c.kind);
        EXPECT_EQ(parsed->map[0].ObjectKind, c.objectKind);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminators, WordsBeforeTheTerminator, testing::Values('!', '#', '@', '^'));

TEST(ClassifyStatement, AnUnclosedQuoteInAReadNameFailsTheParse)
{
    // The quote opened before base.fdb has no partner on its line or after it, so the name that
    // CONNECT reads never ends.
    auto parsed = Parse("COMMIT;\nCONNECT 'base.fdb;\nCOMMIT;");
    EXPECT_EQ(parsed->error, "Can't find end token");
    ASSERT_EQ(parsed->Count(), 2u) << "the map keeps the statements opened so far";
    EXPECT_EQ(parsed->map[0].Kind, stCommit);
    // Column 1 of the second line: the failing CONNECT was entered in the map before its name was
    // read.
    EXPECT_EQ(parsed->map[1].StartPos, MakeScriptPosition(1, 1));
}

TEST(ClassifyStatement, KeepsNamesOnlyWhereTheTableWritesThem)
{
    TStringList lines;
    lines.Add("SET NAMES X");
    TSqlScriptParser parser;
    parser.Lines = &lines;
    TStatementDesc desc{MakeScriptPosition(1, 0), MakeScriptPosition(11, 0), TStatementKind::stOther,
                        TObjectKind::okTable, "left alone"};
    EXPECT_TRUE(parser.ClassifyStatement(desc, true));
    EXPECT_EQ(desc.Kind, stSet);
    EXPECT_EQ(desc.ObjectKind, okNone);
    // Both kinds were overwritten but the name was not: a caller that reuses a description has to
    // clear the name itself.
    EXPECT_EQ(desc.ObjectName, "left alone");
}

// Body check: where a procedure or trigger under ";" ends.
struct Body {
    const char* script;
    size_t statements;      // in a final parse
    // Columns count from 1 and lines from 0. A statement closed by a terminator ends on the
    // character before it: "ALTER TRIGGER T INACTIVE;" has 24 characters before the ";", which
    // gives (24, 0).
    TScriptPosition end;    // of the first statement
};

void PrintTo(const Body& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.script)); }

class BodyCheck : public testing::TestWithParam<Body> {};

TEST_P(BodyCheck, EndsTheStatementWhereItsBodyCloses)
{
    auto parsed = Parse(GetParam().script);
    ASSERT_EQ(parsed->error, "");
    ASSERT_EQ(parsed->Count(), GetParam().statements);
    // Looks at the first statement alone; the count checked before it shows whether the text after
    // the body was split off.
    EXPECT_EQ(parsed->map[0].EndPos, GetParam().end);
}

// In the first row the ";" after "X = 1" comes with one BEGIN still open, so the statement goes on
// to the ";" after END, at column 39, and ends at 38. A statement that never closes takes in the
// rest of the script with its last ";", as in (2, 1) for the line "X;".
INSTANTIATE_TEST_SUITE_P(Bodies, BodyCheck, testing::Values(
    // false at the first ';' (depth 1), true at the ';' after END
    Body{"CREATE PROCEDURE P AS BEGIN X = 1; END;\nCOMMIT;", 2, MakeScriptPosition(38, 0)},
    // AS without BEGIN stays open: in a final parse it runs to the end
    Body{"CREATE PROCEDURE P AS DECLARE VARIABLE V INTEGER;\nX;", 1, MakeScriptPosition(2, 1)},
    // neither AS nor BEGIN
    Body{"CREATE PROCEDURE P EXTERNAL NAME 'm!f' ENGINE UDR;\nCOMMIT;", 2, MakeScriptPosition(49, 0)},
    Body{"ALTER TRIGGER T INACTIVE;\nCOMMIT;", 2, MakeScriptPosition(24, 0)},
    // nested BEGIN ... END and CASE ... END keep the depth balanced
    Body{"CREATE TRIGGER T FOR X AS BEGIN\n IF (A = 1) THEN BEGIN Y = 1; END\n Z = CASE WHEN A THEN 1 END;\n"
         "END;\nCOMMIT;",
         2, MakeScriptPosition(3, 3)},
    Body{"create trigger t for x as\nbegin\n  y = 1;\nend;", 1, MakeScriptPosition(3, 3)},
    // a CASE whose END is written END) leaves the depth one too high
    Body{"CREATE PROCEDURE P AS BEGIN X = COALESCE(1, CASE WHEN A THEN 1 END); END;\nSELECT 1 FROM R;\nCOMMIT;", 1,
         MakeScriptPosition(7, 2)},
    // a keyword glued behind another character does not count: (CASE
    Body{"CREATE PROCEDURE P AS BEGIN X = (CASE WHEN A THEN 1 END); END;\nCOMMIT;", 2, MakeScriptPosition(61, 0)},
    // a keyword inside a string or comment is not a token start
    Body{"CREATE PROCEDURE P AS BEGIN X = 'END;'; /* END; */ END;\nCOMMIT;", 2, MakeScriptPosition(54, 0)},
    // no body check for DROP, FUNCTION or EXECUTE BLOCK: each ends at its first ';'
    Body{"DROP PROCEDURE P AS BEGIN;", 1, MakeScriptPosition(25, 0)},
    Body{"CREATE FUNCTION F RETURNS INT AS BEGIN RETURN 1; END;", 2, MakeScriptPosition(47, 0)},
    Body{"EXECUTE BLOCK AS BEGIN X = 1; END;", 2, MakeScriptPosition(28, 0)},
    // under another terminator no body check runs
    Body{"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; END^\nSET TERM ; ^", 1, MakeScriptPosition(38, 1)}
));

TEST(BodyCheck, ReclassifiesTheLongerStatementAtEachTerminator)
{
    // A partial parse leaves the incomplete body open, with the kind its
    // last classification gave.
    auto parsed = Parse("CREATE PROCEDURE P AS BEGIN\n  X = 1;\n  Y = 2;", ';', false);
    ASSERT_EQ(parsed->Count(), 1u);
    // Neither ";" closes the BEGIN, so no end is recorded. The flag false in the call makes the
    // parse partial; a final one would have run the statement to the end of the text.
    EXPECT_TRUE(parsed->map[0].EndPos.IsNone());
    EXPECT_EQ(parsed->map[0].Kind, stCreate);
    EXPECT_EQ(parsed->map[0].ObjectKind, okProcedure);
}

} // namespace
