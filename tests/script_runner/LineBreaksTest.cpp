// Line breaks against the throwaway server: what a script file holds between
// its lines reaches the server unchanged, from the script and from INPUT
// files alike, while lines from no file keep CR LF.
#include "ScriptCommandFixture.h"

namespace {

using namespace scripttest;
using enum TStatementKind;

// Gives each test a one-column table S and records the text that the after-execute event hands
// out, so a test can compare what was stored with what the handlers saw.
class LineBreaks : public ScriptCommandTest {
protected:
    void SetUp() override
    {
        ScriptCommandTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the set-up
        // would go on without its server.
        if (IsSkipped()) return;
        AssignDatabase();
        Execute(*checker_, {"CREATE TABLE S (S VARCHAR(20))"});
        // The handler captures this and appends in execution order, so a test that runs several
        // scripts has to clear texts_ between them.
        scripter_->AfterStatementExecute = [this](TComponent*, int, int, const TStatementDesc&,
                                                  TStrings* statement) {
            texts_.push_back(statement->Text());
        };
    }

    // Runs a script file as the tools do: its lines loaded, then run.
    void RunFile(const std::string& content)
    {
        // Loading from a file matters here: the list takes each line's own break from it, whereas
        // lines handed over directly have none and get CR LF.
        TStringList lines;
        lines.LoadFromFile(WriteFile("script.sql", content));
        scripter_->SetScript(lines);
        scripter_->RunScript(1);
    }

    // The stored value of S, each CR and LF spelled out.
    std::string StoredS()
    {
        // Spelling the breaks out makes a wrong one visible in a failure message, and "(none)"
        // keeps a missing value apart from an empty string.
        std::string shown;
        for (char c : QueryValue(*checker_, "SELECT S FROM S").value_or("(none)"))
            shown += c == '\r' ? std::string("<CR>") : c == '\n' ? std::string("<LF>") : std::string(1, c);
        return shown;
    }

    std::vector<std::string> texts_; // Statement->Text() after each SQL statement
};

TEST_F(LineBreaks, ALiteralOverSeveralLinesHoldsTheFilesBreaks)
{
    struct Case {
        const char* name;
        std::string insert; // the INSERT's lines, as the file holds them
        std::string stored;
        std::string length;
    };
    // The octet count confirms that no byte was added or lost: 'a', LF, 'b', CR, LF, 'c' makes 6.
    // The last case also lacks the terminator, so the end of the script has to end the statement.
    const Case cases[] = {
        {"LF file", "INSERT INTO S VALUES ('x\ny');\n", "x<LF>y", "3"},
        {"CR LF file", "INSERT INTO S VALUES ('x\r\ny');\r\n", "x<CR><LF>y", "4"},
        {"both kinds, each line its own", "INSERT INTO S VALUES ('a\nb\r\nc');\n", "a<LF>b<CR><LF>c", "6"},
        {"last line without a break", "INSERT INTO S VALUES ('x\r\ny')", "x<CR><LF>y", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        texts_.clear();
        RunFile("DELETE FROM S;\n" + c.insert);
        // The script holds no COMMIT, so its work is committed here before checker_ reads the
        // table.
        scripter_->EffectiveTransaction()->Commit();
        EXPECT_EQ(StoredS(), c.stored);
        EXPECT_EQ(QueryValue(*checker_, "SELECT OCTET_LENGTH(S) FROM S"), c.length);
        // The DELETE is entry 0 and the INSERT entry 1; the assertion stops the test before a
        // short list would be indexed.
        ASSERT_EQ(texts_.size(), 2u);
        // Both sides are booleans: the event text may hold CR LF exactly when the stored value
        // holds a CR.
        EXPECT_EQ(texts_[1].find("\r\n") == std::string::npos, c.stored.find("<CR>") == std::string::npos)
            << "the events' text has the same breaks: " << testing::PrintToString(texts_[1]);
    }
}

TEST_F(LineBreaks, LinesFromNoFileKeepCrLf)
{
    Run({"INSERT INTO S VALUES ('x", "y');", "COMMIT;"});
    EXPECT_EQ(StoredS(), "x<CR><LF>y");
}

TEST_F(LineBreaks, AProcedureFromAnLfFileIsStoredWithoutCr)
{
    const std::string body = "AS\nDECLARE N INTEGER;\nBEGIN\n  N = 1;\n  SUSPEND;\nEND";
    // With "^" as terminator the semicolons inside the body do not split the procedure into
    // several statements.
    RunFile("SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (R INTEGER)\n" + body + "^\nSET TERM ; ^\n");
    const auto source = QueryValue(
        *checker_, "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P'");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->find('\r'), std::string::npos) << testing::PrintToString(*source);
    EXPECT_NE(source->find("BEGIN\n  N = 1;\n  SUSPEND;\nEND"), std::string::npos)
        << testing::PrintToString(*source);
}

TEST_F(LineBreaks, InputFilesKeepTheirBreaks)
{
    struct Case {
        const char* name;
        std::string content;
        std::string stored;
    };
    // Every file begins with a DELETE and ends with a COMMIT, so StoredS finds just the row of its
    // own case. In the last case the COMMIT shares a line with the end of the literal, and the LF
    // inside the literal must still survive.
    const Case cases[] = {
        {"LF file", "DELETE FROM S;\nINSERT INTO S\nVALUES ('x\ny');\nCOMMIT;\n", "x<LF>y"},
        {"CR LF file", "DELETE FROM S;\r\nINSERT INTO S\r\nVALUES ('x\r\ny');\r\nCOMMIT;\r\n", "x<CR><LF>y"},
        {"both kinds", "DELETE FROM S;\nINSERT INTO S VALUES ('a\r\nb\nc');\r\nCOMMIT;\n", "a<CR><LF>b<LF>c"},
        {"two statements on the line that ends the literal",
         "DELETE FROM S;\nINSERT INTO S VALUES ('x\ny'); COMMIT;\n", "x<LF>y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteFile("in.sql", c.content);
        Run({"INPUT '" + file + "';"});
        EXPECT_EQ(StoredS(), c.stored);
    }

    // A procedure's source from an LF INPUT file.
    const std::string file =
        WriteFile("proc.sql", "SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND^\nSET TERM ; ^\n");
    Run({"INPUT '" + file + "';"});
    // The whole source is compared, so a stray CR or an extra break at either end would fail too.
    EXPECT_EQ(QueryValue(*checker_,
                         "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P'"),
              "BEGIN\n  EXIT;\nEND");
}

TEST_F(LineBreaks, BatchesCollectTheFilesBreaks)
{
    const std::string file = WriteFile("in.sql", "BATCH START;\nINSERT INTO T\nVALUES (3);\r\n");
    Run({"INPUT '" + file + "';"});
    EXPECT_EQ(scripter_->BatchBuffer(), TDynStringArray{"INSERT INTO T\nVALUES (3);\r\n"})
        << "the lines as read, the terminator included";

    // Run from the script itself, each statement becomes its own entry, without its terminator but
    // with the break that followed it. The CR LF inside the first INSERT stays beside the LF that
    // ends it, and nothing of the earlier batch remains.
    RunFile("BATCH START;\nINSERT INTO T\r\nVALUES (1);\nINSERT INTO T\nVALUES (2);\n");
    EXPECT_EQ(scripter_->BatchBuffer(),
              (TDynStringArray{"INSERT INTO T\r\nVALUES (1)\n", "INSERT INTO T\nVALUES (2)\n"}));
}

} // namespace
