// The script-map tool, run as a user runs it.
#include "RunCommand.h"
#include "UnreadableFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The arguments are joined in as they are, so one string can carry options and a file together; a
// path with blanks would need quotes of its own.
CommandRun RunTool(const std::string& arguments)
{
    return RunCommand(std::string(SCRIPT_MAP_TOOL) + " " + arguments);
}

class ScriptMapTool : public testing::Test {
protected:
    // The unnamed stream is destroyed at the end of its statement, so the file is flushed and
    // closed before its path reaches the tool. Binary mode keeps "\r\n" and the byte \xe9 as
    // given.
    std::string Write(const std::string& bytes)
    {
        std::ofstream(path_, std::ios::binary) << bytes;
        return path_.string();
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // The process id keeps test processes that run side by side from sharing a file.
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("script-map-" + std::to_string(::getpid()) + ".sql");
};

TEST_F(ScriptMapTool, PrintsOneLinePerStatementAndTheFinalTerminator)
{
    // An end is the column of the last character before the terminator: the ')' of the first line
    // is column 25 and its ';' column 26. SET TERM prints no entry, which is why COMMIT, on line
    // index 2, is statement 2.
    auto file = Write("CREATE TABLE \"T\xe9\" (A INT);\r\nSET TERM ^ ;\r\nCOMMIT^\r\nSELECT 1\r\n");
    CommandRun run = RunTool(file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "1\t1,0\t25,0\tstCreate\tokTable\tT\xe9\n"
                          "2\t1,2\t6,2\tstCommit\tokDatabase\t\n"
                          "3\t1,3\t8,3\tstOther\tokNone\t\n"
                          "terminator\t^\n");

    // With '^' in force from the start, the first statement runs from CREATE to the '^' of SET
    // TERM and the second from the ';' behind it to COMMIT, so SELECT is again the third.
    // Searching from size() - 2 steps over the final newline and finds the start of the last line.
    run = RunTool("--partial --term ^ " + file);
    EXPECT_EQ(run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1), "terminator\t^\n");
    EXPECT_NE(run.output.find("3\t1,3\t0,0\tstOther"), std::string::npos) << run.output;
}

TEST_F(ScriptMapTool, ReportsAParseErrorAfterTheEntriesKept)
{
    // The quote never closes, so the CONNECT entry is kept and ends at column 11, its ';'
    // included. A parse error is part of the output and leaves the status at 0.
    CommandRun run = RunTool(Write("COMMIT;\nCONNECT 'x;\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "1\t1,0\t6,0\tstCommit\tokDatabase\t\n2\t1,1\t11,"
                          "1\tstConnect\tokDatabase\t\nerror\tCan't find end token\n");
}

TEST_F(ScriptMapTool, UnreadableFileOrBadArgumentsExitWithTwo)
{
    CommandRun missing = RunTool("/nonexistent/script.sql");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("Cannot open file \"/nonexistent/script.sql\""), std::string::npos)
        << missing.output;
    EXPECT_EQ(RunTool("").status, 2);
    EXPECT_EQ(RunTool("--term ab x").status, 2);
}

TEST(ScriptMapToolFiles, AFileThatCannotBeReadIsNamedWithTheSystemsTextAndGivesTwo)
{
    UnreadableFiles files;
    for (const auto& file : files.Files()) {
        CommandRun run = RunCommand(
            UnreadableFiles::BoundByPermissions(std::string(SCRIPT_MAP_TOOL) + " '" + file.path + "'"));
        EXPECT_EQ(run.status, 2) << file.kind << ": " << run.output;
        // Searching backwards from position 0 can match only there, so this tests that the output
        // begins with the tool's name.
        EXPECT_EQ(run.output.rfind("script-map: ", 0), 0u) << file.kind << ": " << run.output;
        EXPECT_NE(run.output.find("\"" + file.path + "\""), std::string::npos)
            << file.kind << ": " << run.output;
        EXPECT_NE(run.output.find(file.systemText), std::string::npos) << file.kind << ": " << run.output;
    }
}

} // namespace
