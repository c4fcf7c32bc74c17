// EXECUTE BLOCK run by the script component against the throwaway server:
// the block's body reaches the server as written, and only its input list
// takes parameters, blob references included.
#include "ScriptCommandFixture.h"

namespace {

using scripttest::Lines;

// Sends EXECUTE BLOCK statements through the script component and reads the outcome over checker_,
// a second connection that sees only committed rows, so the scripts end in COMMIT. RunBlock()
// wraps a block in SET TERM lines and reports what reached errors_; tests that need other
// statements around the block build the script themselves and check errors_ on their own. The
// expected values depend on colons in the body staying PSQL variables.
class ExecuteBlock : public scripttest::ScriptCommandTest {
protected:
    void SetUp() override
    {
        ScriptCommandTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so it has to be asked for
        // again before checker_ is used.
        if (IsSkipped()) return;
        Execute(*checker_, {"CREATE TABLE S (ID INTEGER, V VARCHAR(40), DATA BLOB SUB_TYPE 0)"});
        AssignDatabase();
        AnswerErrors(true, true);
    }

    // Runs the block between SET TERM lines and commits.
    void RunBlock(const Lines& block)
    {
        Lines script{"SET TERM ^ ;"};
        script.insert(script.end(), block.begin(), block.end());
        // The terminator joins the block's last line, so "END" becomes "END^". The block must not
        // be empty, or the mark would land on the SET TERM line.
        script.back() += "^";
        script.insert(script.end(), {"SET TERM ; ^", "COMMIT;"});
        Run(script);
        for (const auto& error : errors_)
            ADD_FAILURE() << error.msg;
    }

    std::string Committed(const std::string& sql) { return QueryValue(*checker_, sql).value_or(""); }
};

TEST_F(ExecuteBlock, ADeclaredVariableInsertsItsRow)
{
    Run({"CREATE TABLE T2 (A INTEGER);", "SET TERM ^ ;",
         "EXECUTE BLOCK AS DECLARE X INTEGER = 5; BEGIN INSERT INTO T2 (A) VALUES (:X); END^", "SET TERM ; ^",
         "COMMIT;"});
    EXPECT_TRUE(errors_.empty()) << errors_.front().msg;
    EXPECT_EQ(Committed("SELECT LIST(A) FROM T2"), "5");
}

// X starts at 5 and becomes 6, giving 5 and 6. The loop reads those two back and adds 15 and 16,
// which its ID < 7 leaves out. X is then still 6, so the two dynamic statements add 106 and 206.
TEST_F(ExecuteBlock, BodyVariablesReachTheServerAsWritten)
{
    RunBlock(
        {"EXECUTE BLOCK AS DECLARE X INTEGER = 5; DECLARE S VARCHAR(100); BEGIN",
         "  INSERT INTO T (ID) VALUES (:X);", "  X = :X + 1;",
         "  IF (:X = 6) THEN INSERT INTO T (ID) VALUES (:X);",
         "  FOR SELECT ID FROM T WHERE ID < 7 ORDER BY ID INTO :X DO INSERT INTO T (ID) VALUES (:X + 10);",
         "  S = 'INSERT INTO T (ID) VALUES (' || (:X + 100) || ')';", "  EXECUTE STATEMENT :S;",
         "  EXECUTE STATEMENT ('INSERT INTO T (ID) VALUES (?)') (:X + 200);", "END"});
    EXPECT_EQ(CommittedIds(), "5,6,15,16,106,206");
}

TEST_F(ExecuteBlock, ColonsInTheBodysLiteralsAndCommentsStay)
{
    // The line break after ":Y here" must survive too: it ends the "--" comment, which would
    // otherwise swallow the INSERT.
    RunBlock({"EXECUTE BLOCK AS DECLARE X INTEGER = 1; BEGIN", "  /* :X in a comment */ -- and :Y here",
              "  INSERT INTO S (ID, V) VALUES (:X, ':X and '':Y'' -- :Z');", "END"});
    EXPECT_EQ(Committed("SELECT V FROM S WHERE ID = 1"), ":X and ':Y' -- :Z");
}

TEST_F(ExecuteBlock, KeywordsInAnyCaseWithCommentsAndBreaksBetween)
{
    const Lines heads[] = {
        {"execute block"},
        {"Execute Block"},
        {"/* lead */ EXECUTE -- first", "  /* between */ BLOCK"},
        {"EXECUTE", "", "BLOCK"},
        {"execute/**/block"},
    };
    int id = 0;
    for (const Lines& head : heads) {
        SCOPED_TRACE(head.front());
        errors_.clear();
        Lines block = head;
        // Each head inserts its own number, so a gap in the final list shows which spelling
        // failed.
        block.push_back("AS DECLARE X INTEGER = " + std::to_string(++id) +
                        "; BEGIN INSERT INTO T (ID) VALUES (:X); END");
        RunBlock(block);
    }
    EXPECT_EQ(CommittedIds(), "1,2,3,4,5");
}

// The first reference takes 3 bytes from offset 2 of "0123456789", which is "234", so L and the ID
// are 3. The second has length zero and arrives as NULL. In the body, :D and :E are the block's
// own variables again.
TEST_F(ExecuteBlock, InputListTakesBlobReferencesForTheBody)
{
    const std::string file = WriteFile("lob", "0123456789");
    Run({"SET BLOBFILE '" + file + "';", "SET TERM ^ ;",
         "EXECUTE BLOCK (D BLOB SUB_TYPE 0 = :h00000002_00000003, E BLOB SUB_TYPE 0 = :h00000000_00000000)",
         "AS DECLARE L INTEGER; BEGIN", "  L = OCTET_LENGTH(:D);",
         "  INSERT INTO S (ID, V, DATA) VALUES (:L, IIF(:E IS NULL, 'null', 'set'), :D);", "END^",
         "SET TERM ; ^", "COMMIT;"});
    for (const auto& error : errors_)
        ADD_FAILURE() << error.msg;
    EXPECT_EQ(Committed("SELECT ID || ' ' || V FROM S"), "3 null");
    EXPECT_EQ(Committed("SELECT DATA FROM S"), "234");
}

// SUSPEND holds the body until the next row is fetched, so the rows 2 and 3 exist only if the
// component fetches to the end.
TEST_F(ExecuteBlock, ARowReturningBlockRunsEveryRow)
{
    RunBlock({"EXECUTE BLOCK RETURNS (I INTEGER) AS BEGIN I = 0;", "  WHILE (:I < 3) DO BEGIN",
              "    I = :I + 1; INSERT INTO T (ID) VALUES (:I); SUSPEND;", "  END", "END"});
    EXPECT_EQ(CommittedIds(), "1,2,3");
}

// As a project writes it: an INPUT file with CR LF line ends and
// Windows-1252 text, a block among other statements.
TEST_F(ExecuteBlock, InAnInputFileWithCrLfAndWindows1252Text)
{
    const std::string file =
        WriteFile("input.sql", "INSERT INTO T (ID) VALUES (1);\r\n"
                               "SET TERM ^ ;\r\n"
                               "EXECUTE BLOCK AS\r\n"
                               "  DECLARE N VARCHAR(40) = 'Jo\xE3o da Concei\xE7\xE3o';\r\n"
                               "BEGIN\r\n"
                               "  INSERT INTO S (ID, V) VALUES (2, :N);\r\n"
                               "END^\r\n"
                               "SET TERM ; ^\r\n"
                               "COMMENT ON TABLE S IS 'a :note';\r\n"
                               "COMMIT;\r\n");
    Run({"INPUT '" + file + "';"});
    for (const auto& error : errors_)
        ADD_FAILURE() << error.msg;
    EXPECT_EQ(CommittedIds(), "1");
    // The cast to OCTETS keeps the character set conversion out, so the comparison is byte for
    // byte.
    EXPECT_EQ(Committed("SELECT CAST(V AS VARCHAR(40) CHARACTER SET OCTETS) FROM S WHERE ID = 2"),
              "Jo\xE3o da Concei\xE7\xE3o");
}

} // namespace
