// The script-run tool, run as a user runs it, against the test server.
#include "FirebirdFixture.h"
#include "RunCommand.h"
#include "UnreadableFiles.h"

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
        // Leaves script_ empty when the base skipped, and TearDown takes an empty name as nothing
        // to remove.
        if (IsSkipped()) return;
        // This connection is local and is closed when SetUp returns; the tool makes its own in
        // another process.
        auto database = Connect();
        Execute(*database, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"});
        script_ = path_ + ".sql";
    }
    void TearDown() override
    {
        if (!script_.empty()) std::filesystem::remove(script_);
        FirebirdTest::TearDown();
    }

    // The script is written anew for each call and closed before the tool starts. Options go in
    // unquoted so that several fit in one string; paths are put in quotes. An empty database means
    // the test's own.
    CommandRun Run(const std::string& text, const std::string& options = "", const std::string& database = "")
    {
        std::ofstream(script_, std::ios::binary) << text;
        return RunCommand(std::string(SCRIPT_RUN_TOOL) + " --user " + server_.user + " --password " +
                          server_.password + " " + options + " '" + (database.empty() ? DBName() : database) +
                          "' '" + script_ + "'");
    }

    std::string script_;
};

TEST_F(ScriptRunTool, PrintsEveryEventOfTheRun)
{
    CommandRun run =
        Run("INSERT INTO T\r\n  VALUES (1);\r\nSET NAMES\tX;\r\nINSERT INTO T VALUES (1);\r\nCOMMIT;\r\n");
    EXPECT_EQ(run.status, 1) << "an error event fired";
    const std::string expected = "before\t1\t1\tstDML\tokNone\t\tINSERT INTO T\\n  VALUES (1)\n"
                                 "after\t1\t1\n"
                                 "before\t2\t3\tstSet\tokNone\t\tSET NAMES\\tX\n"
                                 "before\t3\t4\tstDML\tokNone\t\tINSERT INTO T VALUES (1)\n"
                                 "error\t3\t4\t-803\t1\tForm1.SqlScripter1:\\nInvalid insert";
    // Only the beginning is compared, because the rest of the error text is the server's.
    EXPECT_EQ(run.output.substr(0, expected.size()), expected) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - 5), "done\n") << "the error stops the run before COMMIT";
}

TEST_F(ScriptRunTool, ContinuesAndKeepsTheTransactionWhenAsked)
{
    // The second insert repeats key 1. Keeping the transaction saves the first row, so the COMMIT
    // writes 1 and 2; a rollback at the error would have left only 2.
    CommandRun run =
        Run("INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\nCOMMIT;\n",
            "--continue --keep-transaction");
    EXPECT_NE(run.output.find("before\t4\t4\tstCommit"), std::string::npos) << run.output;
    auto database = Connect();
    EXPECT_EQ(QueryValue(*database, "SELECT LIST(ID) FROM (SELECT ID FROM T ORDER BY ID)"), "1,2");

    // Starting at statement 2 skips the insert of row 3 but keeps the numbering of the whole
    // script, so no event carries number 1.
    run = Run("INSERT INTO T VALUES (3);\nINSERT INTO T VALUES (4);\nCOMMIT;\n", "--from 2");
    EXPECT_EQ(run.output.find("before\t1"), std::string::npos) << run.output;
    EXPECT_EQ(QueryValue(*database, "SELECT LIST(ID) FROM (SELECT ID FROM T ORDER BY ID)"), "1,2,4");
}

TEST_F(ScriptRunTool, ReportsAnExceptionThatLeavesTheRun)
{
    // The value fails as a number in the tool and is not an error from the server, so it is
    // printed as an exception and not as an error event.
    CommandRun run = Run("SET SQL DIALECT x;\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("exception\t'x' is not a valid integer value\n"), std::string::npos)
        << run.output;
}

TEST_F(ScriptRunTool, TheExitStatusTellsAGoodRunFromAFailedOne)
{
    // ISC_USER and ISC_PASSWORD stand in for --user and --password.
    auto runWithEnvironment = [&](const std::string& text, const std::string& options) {
        std::ofstream(script_, std::ios::binary) << text;
        return RunCommand("ISC_USER='" + server_.user + "' ISC_PASSWORD='" + server_.password + "' " +
                          SCRIPT_RUN_TOOL + " " + options + " '" + DBName() + "' '" + script_ + "'");
    };
    // The order counts: the first case commits row 1, and the later inserts of 1 fail because of
    // it. Status 0 is a run without errors, 1 a run in which something failed, 2 a call the tool
    // could not accept.
    struct Case {
        const char* what;
        const char* script;
        const char* options;
        int status;
    } cases[] = {
        {"a clean run", "INSERT INTO T VALUES (1);\nCOMMIT;\n", "", 0},
        {"a clean run of nothing", "-- nothing to run\n", "", 0},
        {"an error event that stops the run", "INSERT INTO T VALUES (1);\nCOMMIT;\n", "", 1},
        {"an error event that the run goes past", "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\n",
         "--continue", 1},
        {"an error event in a run from the second statement",
         "INSERT INTO T VALUES (7);\nINSERT INTO T VALUES (1);\nCOMMIT;\n", "--from 2", 1},
        {"an exception that leaves the run", "COMMIT;\nSET SQL DIALECT 9x;\n", "", 1},
        {"bad usage", "COMMIT;\n", "--from", 2},
        {"bad usage", "COMMIT;\n", "--from 1x", 2},
    };
    for (const auto& c : cases) {
        CommandRun run = runWithEnvironment(c.script, c.options);
        EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.output;
    }
    // Rows 2 and 7 must both be missing: 2 was inserted after the error but never committed, and 7
    // stands before the statement that --from 2 starts with.
    auto database = Connect();
    EXPECT_EQ(QueryValue(*database, "SELECT LIST(ID) FROM T"), "1") << "only the clean run committed";
}

TEST_F(ScriptRunTool, AScriptFileThatCannotBeReadIsNamedWithTheSystemsTextAndGivesTwo)
{
    UnreadableFiles files;
    for (const auto& file : files.Files()) {
        CommandRun run = RunCommand(UnreadableFiles::BoundByPermissions(std::string(SCRIPT_RUN_TOOL) + " '" +
                                                                        DBName() + "' '" + file.path + "'"));
        // A failed connection gives 2 as well, so the checks on the text below are what tie the
        // status to the file.
        EXPECT_EQ(run.status, 2) << file.kind << ": " << run.output;
        EXPECT_EQ(run.output.rfind("script-run: ", 0), 0u) << file.kind << ": " << run.output;
        EXPECT_NE(run.output.find("\"" + file.path + "\""), std::string::npos)
            << file.kind << ": " << run.output;
        EXPECT_NE(run.output.find(file.systemText), std::string::npos) << file.kind << ": " << run.output;
    }
}

TEST_F(ScriptRunTool, ExitsWithTwoWhenItCannotConnectOrReadTheFile)
{
    EXPECT_EQ(Run("COMMIT;\n", "", server_.Address(server_.dir + "/missing.fdb")).status, 2);
    std::string command =
        std::string(SCRIPT_RUN_TOOL) + " '" + DBName() + "' /nonexistent/file.sql >/dev/null 2>&1";
    // system returns a wait status, not the exit code, so the code has to be taken out of it. A
    // command ended by a signal has none and counts as -1, which fails the comparison.
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

} // namespace
