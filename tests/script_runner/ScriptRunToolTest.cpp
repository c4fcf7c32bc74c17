// The script-run tool, run as a user runs it, against the test server.
#include "FirebirdFixture.h"
#include "RunCommand.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

class ScriptRunTool : public fbtest::FirebirdTest {
protected:
    void SetUp() override
    {
        FirebirdTest::SetUp();
        if (IsSkipped()) return;
        auto database = Connect();
        Execute(*database, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"});
        script_ = path_ + ".sql";
    }
    void TearDown() override
    {
        if (!script_.empty()) std::filesystem::remove(script_);
        FirebirdTest::TearDown();
    }

    CommandRun Run(const std::string& text, const std::string& options = "", const std::string& database = "")
    {
        std::ofstream(script_, std::ios::binary) << text;
        return RunCommand(std::string(SCRIPT_RUN_TOOL) + " --user " + server_.user + " --password " +
                          server_.password + " " + options + " '" + (database.empty() ? DBName() : database) + "' '" +
                          script_ + "'");
    }

    std::string script_;
};

TEST_F(ScriptRunTool, PrintsEveryEventOfTheRun)
{
    CommandRun run = Run("INSERT INTO T\r\n  VALUES (1);\r\nSET NAMES\tX;\r\nINSERT INTO T VALUES (1);\r\nCOMMIT;\r\n");
    EXPECT_EQ(run.status, 0);
    const std::string expected = "before\t1\t1\tstDML\tokNone\t\tINSERT INTO T\\n  VALUES (1)\n"
                                 "after\t1\t1\n"
                                 "before\t2\t3\tstSet\tokNone\t\tSET NAMES\\tX\n"
                                 "before\t3\t4\tstDML\tokNone\t\tINSERT INTO T VALUES (1)\n"
                                 "error\t3\t4\t-803\t1\tForm1.SqlScripter1:\\nInvalid insert";
    EXPECT_EQ(run.output.substr(0, expected.size()), expected) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - 5), "done\n") << "the error stops the run before COMMIT";
}

TEST_F(ScriptRunTool, ContinuesAndKeepsTheTransactionWhenAsked)
{
    CommandRun run = Run("INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\nCOMMIT;\n",
                      "--continue --keep-transaction");
    EXPECT_NE(run.output.find("before\t4\t4\tstCommit"), std::string::npos) << run.output;
    auto database = Connect();
    EXPECT_EQ(QueryValue(*database, "SELECT LIST(ID) FROM (SELECT ID FROM T ORDER BY ID)"), "1,2");

    run = Run("INSERT INTO T VALUES (3);\nINSERT INTO T VALUES (4);\nCOMMIT;\n", "--from 2");
    EXPECT_EQ(run.output.find("before\t1"), std::string::npos) << run.output;
    EXPECT_EQ(QueryValue(*database, "SELECT LIST(ID) FROM (SELECT ID FROM T ORDER BY ID)"), "1,2,4");
}

TEST_F(ScriptRunTool, ReportsAnExceptionThatLeavesTheRun)
{
    CommandRun run = Run("SET SQL DIALECT x;\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("exception\t'x' is not a valid integer value\n"), std::string::npos) << run.output;
}

TEST_F(ScriptRunTool, ExitsWithTwoWhenItCannotConnectOrReadTheFile)
{
    EXPECT_EQ(Run("COMMIT;\n", "", server_.Address(server_.dir + "/missing.fdb")).status, 2);
    std::string command = std::string(SCRIPT_RUN_TOOL) + " '" + DBName() + "' /nonexistent/file.sql >/dev/null 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

} // namespace
