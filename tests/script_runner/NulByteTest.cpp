// A NUL byte in a statement's text, run by the script component against the
// throwaway server: the server would read the text only up to it, so the
// statement is refused before it reaches the server, routed like a failed
// statement.
#include "ScriptCommandFixture.h"

namespace {

using namespace std::string_literals;
using scripttest::Lines;

// Starts each test with two known rows in T, so a statement cut short at its NUL would show as
// missing or changed values.
class NulByte : public scripttest::ScriptCommandTest {
protected:
    void SetUp() override
    {
        ScriptCommandTest::SetUp();
        if (IsSkipped()) return;
        Execute(*checker_, {"ALTER TABLE T ADD V VARCHAR(20)", "INSERT INTO T VALUES (1, 'one')",
                            "INSERT INTO T VALUES (2, 'two')"});
        AssignDatabase();
    }

    // Joins the column into one string, so a single comparison covers both which rows exist and
    // what they hold.
    std::string Values() { return QueryValue(*checker_, "SELECT LIST(V, ',') FROM T").value_or(""); }
};

TEST_F(NulByte, AStatementHoldingOneIsRefusedAndEveryRowStays)
{
    const struct {
        std::string statement;
        int line, column;
    } cases[] = {
        {"DELETE FROM T\0 WHERE ID = 99999;"s, 1, 14},
        {"UPDATE T SET V = 'x'\0 WHERE ID = 99999;"s, 1, 21},
        {"UPDATE T SET V = 'a\0b' WHERE ID = 1;"s, 1, 20},
        {"UPDATE T SET V = 'x'\n\0WHERE ID = 99999;"s, 2, 1},
        {"/* ok */ UPDATE T\r\nSET V = 'x'\r\nWHERE ID = 99999 -- \0\r\n;"s, 3, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        errors_.clear();
        AnswerErrors(true, true);
        TStringList script;
        script.SetText("INSERT INTO T VALUES (3, 'three');\n" + c.statement + "\nCOMMIT;");
        scripter_->SetScript(script);
        scripter_->RunScript(1);
        ASSERT_EQ(errors_.size(), 1u);
        // The INSERT in front is statement 1, so the refused one still takes its number, 2.
        EXPECT_EQ(errors_[0].statementNo, 2);
        EXPECT_EQ(errors_[0].sqlCode, ceNulInStatement);
        EXPECT_TRUE(errors_[0].doRollBackOnEntry);
        EXPECT_NE(errors_[0].msg.find("NUL byte at line " + std::to_string(c.line) + ", column " +
                                      std::to_string(c.column) + "."),
                  std::string::npos)
            << errors_[0].msg;
        // Stopped and rolled back: the insert before it is undone too.
        EXPECT_TRUE(scripter_->Stopped());
        EXPECT_FALSE(scripter_->EffectiveTransaction()->Active());
        EXPECT_EQ(Values(), "one,two");
    }
}

TEST_F(NulByte, TheHandlersAnswersHold)
{
    AnswerErrors(false, false);
    TStringList script;
    // The suffix applies to the joined literal, so the NUL in its first piece is kept. Had "DELETE
    // FROM T" run alone, only 'four' would be left.
    script.SetText("INSERT INTO T VALUES (3, 'three');\nDELETE FROM T\0 WHERE ID = 99999;\n"
                   "INSERT INTO T VALUES (4, 'four');\nCOMMIT;"s);
    scripter_->SetScript(script);
    scripter_->RunScript(1);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(Values(), "one,two,three,four");
}

TEST_F(NulByte, ACreateDatabaseTextHoldingOneIsRefusedRouted)
{
    TDatabase& database = AssignDatabase();
    AnswerErrors(true, true);
    const std::string file = path_ + ".new.fdb";
    files_.push_back(file);
    TStringList script;
    // The text before the NUL is a complete CREATE DATABASE, so a server reading only that far
    // could create the file. Without the s suffix the last piece would append nothing and the test
    // would lose its NUL.
    script.SetText("CREATE DATABASE '" + server_.Address(file) + "' " + Credentials() +
                   "\0 PAGE_SIZE 8192;"s);
    scripter_->SetScript(script);
    scripter_->RunScript(1);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].sqlCode, ceNulInStatement);
    // Unlike the refused statements above, this one reaches the handler with no rollback proposed.
    EXPECT_FALSE(errors_[0].doRollBackOnEntry);
    EXPECT_FALSE(database.Connected());
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
