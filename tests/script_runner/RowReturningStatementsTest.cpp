// Statements that return rows, run by the script component against the
// throwaway server: what the server does or fails while it produces the rows
// belongs to the statement, as it does when isql-fb fetches them.
#include "ScriptCommandFixture.h"

namespace {

using scripttest::Lines;

class RowReturningStatements : public scripttest::ScriptCommandTest {
protected:
    void SetUp() override
    {
        ScriptCommandTest::SetUp();
        if (IsSkipped()) return;
        Execute(*checker_, {"CREATE TABLE L (N INTEGER)", "CREATE GENERATOR G"});
        AssignDatabase();
    }

    std::string Committed(const std::string& sql) { return QueryValue(*checker_, sql).value_or(""); }
    std::string CommittedL() { return Committed("SELECT LIST(N, ',') FROM (SELECT N FROM L ORDER BY N)"); }
};

TEST_F(RowReturningStatements, ASelectableProcedureWritesAndAFailingRowFailsTheStatement)
{
    AnswerErrors(false, false);
    Run({"SET TERM ^ ;",
         "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN INSERT INTO L VALUES (1); N = 1; SUSPEND; END^",
         "SET TERM ; ^", "COMMIT;", "SELECT * FROM P;", "SELECT CAST('abc' AS INTEGER) FROM RDB$DATABASE;",
         "COMMIT;"});
    EXPECT_EQ(CommittedL(), "1");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].statementNo, 4);
    EXPECT_EQ(errors_[0].sqlCode, -413);
    EXPECT_NE(errors_[0].msg.find("Conversion error"), std::string::npos) << errors_[0].msg;
}

// Errors that only the fetch raises are routed like any failed statement,
// and the handler's answers hold.
TEST_F(RowReturningStatements, AnErrorWhileFetchingIsRoutedWithItsAnswers)
{
    const struct {
        const char* select;
        int sqlCode;
    } failures[] = {
        {"SELECT (SELECT N FROM L) FROM RDB$DATABASE;", -811},
        {"SELECT 1 / (N - 2) FROM L ORDER BY N;", -802},
        {"SELECT CAST(N * 100000 AS SMALLINT) FROM L;", -802},
    };
    const struct {
        bool stop, doRollBack;
        const char* committed; // L afterwards
    } answers[] = {{true, true, ""}, {false, false, "1,2,3"}, {false, true, "3"}, {true, false, ""}};
    for (const auto& failure : failures) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(failure.select) + (answer.stop ? " stop" : " go on") +
                         (answer.doRollBack ? " roll back" : " keep"));
            errors_.clear();
            events_.clear();
            Execute(*checker_, {"DELETE FROM L"});
            AnswerErrors(answer.stop, answer.doRollBack);
            Run({"INSERT INTO L VALUES (1);", "INSERT INTO L VALUES (2);", failure.select,
                 "INSERT INTO L VALUES (3);", "COMMIT;"});
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_EQ(errors_[0].statementNo, 3);
            EXPECT_EQ(errors_[0].sqlCode, failure.sqlCode);
            EXPECT_TRUE(errors_[0].doRollBackOnEntry);
            // A run stopped with the work kept leaves it uncommitted.
            if (answer.stop && !answer.doRollBack) {
                EXPECT_TRUE(scripter_->EffectiveTransaction()->Active());
            }
            if (scripter_->EffectiveTransaction()->Active()) scripter_->EffectiveTransaction()->Rollback();
            EXPECT_EQ(CommittedL(), answer.committed);
            EXPECT_EQ(events_.size(), answer.stop ? 3u : 5u);
        }
    }
}

TEST_F(RowReturningStatements, EveryRowIsProducedBeforeTheAfterEvent)
{
    std::vector<std::string> seenAfter;
    scripter_->AfterStatementExecute = [&](TComponent*, int, int no, const TStatementDesc&, TStrings*) {
        seenAfter.push_back(std::to_string(no) + ":" +
                            QueryValue(*database_, *scripter_->EffectiveTransaction(),
                                       "SELECT COUNT(*) || '/' || GEN_ID(G, 0) FROM L")
                                .value_or(""));
    };
    AnswerErrors(true, true);
    // Each row the block suspends counts the rows before it.
    Run({"SET TERM ^ ;", "EXECUTE BLOCK RETURNS (I INTEGER) AS BEGIN I = 0; WHILE (I < 3) DO BEGIN",
         "  INSERT INTO L SELECT COUNT(*) FROM L; I = I + 1; SUSPEND; END END^",
         "CREATE PROCEDURE Q RETURNS (N INTEGER) AS BEGIN INSERT INTO L VALUES (10); N = 10; END^",
         "SET TERM ; ^", "EXECUTE PROCEDURE Q;", "SELECT GEN_ID(G, 1) FROM RDB$DATABASE;",
         "SELECT GEN_ID(G, 1) FROM L;", "COMMIT;"});
    EXPECT_TRUE(errors_.empty()) << errors_.front().msg;
    // The block, the procedure's creation, the procedure and both selects.
    EXPECT_EQ(seenAfter, (std::vector<std::string>{"1:3/0", "2:3/0", "3:4/0", "4:4/1", "5:4/5"}));
    EXPECT_EQ(CommittedL(), "0,1,2,10");
    EXPECT_EQ(Committed("SELECT GEN_ID(G, 0) FROM RDB$DATABASE"), "5");
}

TEST_F(RowReturningStatements, AHundredThousandRowsAreReadToTheLast)
{
    Execute(*checker_, {"CREATE PROCEDURE FILL AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100000) DO BEGIN "
                        "INSERT INTO L VALUES (:I); I = I + 1; END END",
                        "EXECUTE PROCEDURE FILL"});
    AnswerErrors(false, false);
    // Only the last row fails, so only a fetch to the end reports it.
    Run({"SELECT N, 'padding padding padding' FROM L ORDER BY N;",
         "SELECT N, 1 / (100000 - N) FROM L ORDER BY N;", "SELECT N FROM L ORDER BY N;"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].statementNo, 2);
    EXPECT_EQ(errors_[0].sqlCode, -802);
}

} // namespace
