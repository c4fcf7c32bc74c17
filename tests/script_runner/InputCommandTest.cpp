// INPUT against the throwaway server: the file's statements run as they are
// read, numbered within the file, with their own terminator; stops, nesting,
// missing files, and what the command resets and leaves behind.
#include "ScriptCommandFixture.h"

#include "Streams.h"

#include <filesystem>

namespace {

using namespace scripttest;
using enum TStatementKind;

// Writes small SQL files, runs them with INPUT and compares what the fixture recorded with what
// was committed. An Event holds the line of the terminator, the statement's number, its kind and
// its text; events_ mixes those of the script and of its files in the order they ran, and errors_
// holds the failures that were routed to the error handler. FileEvents() drops the first event, so
// it fits only scripts that begin with INPUT. Failures of INPUT itself leave Run() as exceptions.
class InputCommand : public ScriptCommandTest {
protected:
    void SetUp() override
    {
        ScriptCommandTest::SetUp();
        // The base class may have skipped the test, and its return does not end this function.
        if (IsSkipped()) return;
        AssignDatabase();
    }

    // The events of the file's statements: the INPUT statement's own comes
    // first.
    std::vector<Event> FileEvents() const { return {events_.begin() + 1, events_.end()}; }
};

TEST_F(InputCommand, StatementsAreNumberedWithinTheFileByTheLineOfTheirTerminator)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<Event> events;
        std::string committed;
    };
    const Case cases[] = {
        {"two lines",
         "INSERT INTO T VALUES (1);\nCOMMIT;\n",
         {{1, 1, stDML, {"INSERT INTO T VALUES (1)"}}, {2, 2, stCommit, {"COMMIT"}}},
         "1"},
        {"comment first, CR LF breaks",
         "-- first\r\nINSERT INTO T\r\nVALUES (1);\r\n",
         {{3, 1, stDML, {"INSERT INTO T", "VALUES (1)"}}},
         ""},
        {"SET TERM counts",
         "SET TERM ^ ;\nINSERT INTO T VALUES (1)^\n",
         {{2, 2, stDML, {"INSERT INTO T VALUES (1)"}}},
         ""},
        {"unterminated last statement",
         "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2)",
         {{1, 1, stDML, {"INSERT INTO T VALUES (1)"}}},
         ""},
        {"string never closed",
         "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES ('x);\nCOMMIT;\n",
         {{1, 1, stDML, {"INSERT INTO T VALUES (1)"}}},
         ""},
        {"empty file", "", {}, ""},
        // Lines that hold more than one statement.
        {"two on the first line",
         "INSERT INTO T VALUES (10); INSERT INTO T VALUES (11);\nINSERT INTO T VALUES (12);\nCOMMIT;\n",
         {{1, 1, stDML, {"INSERT INTO T VALUES (10)"}},
          {1, 2, stDML, {"INSERT INTO T VALUES (11)"}},
          {2, 3, stDML, {"INSERT INTO T VALUES (12)"}},
          {3, 4, stCommit, {"COMMIT"}}},
         "10,11,12"},
        {"CR LF breaks",
         "INSERT INTO T VALUES (10); INSERT INTO T VALUES (11);\r\nINSERT INTO T VALUES (12); COMMIT;\r\n",
         {{1, 1, stDML, {"INSERT INTO T VALUES (10)"}},
          {1, 2, stDML, {"INSERT INTO T VALUES (11)"}},
          {2, 3, stDML, {"INSERT INTO T VALUES (12)"}},
          {2, 4, stCommit, {"COMMIT"}}},
         "10,11,12"},
        {"a statement that starts after a terminator ends on a later line",
         "INSERT INTO T VALUES (1); INSERT INTO T\nVALUES (2); INSERT\nINTO T\nVALUES (3);\nCOMMIT;\n",
         {{1, 1, stDML, {"INSERT INTO T VALUES (1)"}},
          {2, 2, stDML, {"INSERT INTO T", "VALUES (2)"}},
          {4, 3, stDML, {"INSERT", "INTO T", "VALUES (3)"}},
          {5, 4, stCommit, {"COMMIT"}}},
         "1,2,3"},
        {"SET TERM and a block on one line",
         "SET TERM ^ ; EXECUTE BLOCK AS BEGIN INSERT INTO T VALUES (1); END^\n"
         "SET TERM ; ^ INSERT INTO T VALUES (2); COMMIT;\n",
         {{1, 2, stDML, {"EXECUTE BLOCK AS BEGIN INSERT INTO T VALUES (1); END"}},
          {2, 4, stDML, {"INSERT INTO T VALUES (2)"}},
          {2, 5, stCommit, {"COMMIT"}}},
         "1,2"},
        {"SET TERM with the start of a procedure after it",
         "SET TERM ^ ; RECREATE PROCEDURE P AS\nBEGIN INSERT INTO T VALUES (1); END^ SET TERM ; ^\n"
         "EXECUTE PROCEDURE P; COMMIT;\n",
         {{2, 2, stRecreate, {"RECREATE PROCEDURE P AS", "BEGIN INSERT INTO T VALUES (1); END"}},
          {3, 4, stDML, {"EXECUTE PROCEDURE P"}},
          {3, 5, stCommit, {"COMMIT"}}},
         "1"},
        {"a comment that SET TERM opens on its line and a later line closes",
         "SET TERM ^ ; /* not run:\nINSERT INTO T VALUES (9)^ */\nINSERT INTO T VALUES (1)^\nCOMMIT^\n",
         {{3, 2, stDML, {"INSERT INTO T VALUES (1)"}}, {4, 3, stCommit, {"COMMIT"}}},
         "1"},
        {"comments after a terminator",
         "INSERT INTO T VALUES (1); -- one; INSERT INTO T VALUES (9);\n"
         "INSERT INTO T VALUES (2); /* two;\nINSERT INTO T VALUES (8); */ COMMIT; /* done */\n",
         {{1, 1, stDML, {"INSERT INTO T VALUES (1)"}},
          {2, 2, stDML, {"INSERT INTO T VALUES (2)"}},
          {3, 3, stCommit, {"COMMIT"}}},
         "1,2"},
        {"a terminator that opens a later line",
         "INSERT INTO T VALUES (1)\n\n; INSERT INTO T VALUES (2); COMMIT;\n",
         {{3, 1, stDML, {"INSERT INTO T VALUES (1)"}},
          {3, 2, stDML, {"INSERT INTO T VALUES (2)"}},
          {3, 3, stCommit, {"COMMIT"}}},
         "1,2"},
        {"the unterminated rest of the last line",
         "INSERT INTO T VALUES (1); COMMIT; INSERT INTO T VALUES (2)",
         {{1, 1, stDML, {"INSERT INTO T VALUES (1)"}}, {1, 2, stCommit, {"COMMIT"}}},
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        // T is emptied so that the committed list holds this case's rows alone, several cases
        // using the same IDs.
        Execute(*checker_, {"DELETE FROM T"});
        const std::string file = WriteFile("in.sql", c.content);
        // The ROLLBACK discards what the file left pending and also proves that the script
        // continues after the INPUT.
        Run({"INPUT '" + file + "';", "ROLLBACK;"});
        // Both the removal of the last event and FileEvents() need an element to take away.
        ASSERT_FALSE(events_.empty());
        EXPECT_EQ(events_.front(), (Event{1, 1, stInput, {"INPUT '" + file + "'"}}));
        EXPECT_EQ(events_.back().kind, stRollback) << "the run goes on after the file";
        events_.pop_back();
        EXPECT_EQ(FileEvents(), c.events);
        EXPECT_EQ(CommittedIds(), c.committed);
        EXPECT_EQ(scripter_->Script().Count(), 2) << "the script lines are the script's again";
        // While a file runs, the parser reads the file's lines; afterwards it must point at the
        // script again, or the next statement would come from the wrong text.
        EXPECT_EQ(scripter_->Parser().Lines, &scripter_->Script());
    }
}

// The second INSERT of 1 is the file's statement 3 and fails on the duplicate. The INSERT of 2
// behind it on the same line is never started, nor is the script's INSERT of 3; the 1 stays
// because the COMMIT ran before the error.
TEST_F(InputCommand, AStopInTheMiddleOfALineRunsNothingMoreOfIt)
{
    const std::string file = WriteFile(
        "in.sql", "INSERT INTO T VALUES (1); COMMIT;\nINSERT INTO T VALUES (1); INSERT INTO T VALUES (2);\n");
    AnswerErrors(true, true);
    Run({"INPUT '" + file + "';", "INSERT INTO T VALUES (3);"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].statementNo, 3);
    EXPECT_EQ(errors_[0].statement, Lines{"INSERT INTO T VALUES (1)"});
    EXPECT_EQ(events_.size(), 4u) << "the INPUT and the file's first three statements";
    EXPECT_EQ(CommittedIds(), "1");
}

TEST_F(InputCommand, BatchesTakeEveryStatementOfALine)
{
    const std::string file = WriteFile(
        "in.sql",
        "BATCH START; INSERT INTO T VALUES (1); COMMIT;\nBATCH EXECUTE; INSERT INTO T VALUES (2);\n");
    TDynStringArray collected;
    // The buffer is copied in the event before BATCH EXECUTE runs, while it still holds the
    // collected statements.
    onBefore_ = [&](const TStatementDesc& desc) {
        if (desc.Kind == stBatchExecute) collected = scripter_->BatchBuffer();
    };
    Run({"INPUT '" + file + "';", "COMMIT;"});
    // Each statement becomes an entry of its own, with the space that followed the previous
    // terminator and a line break added.
    EXPECT_EQ(collected, (TDynStringArray{" INSERT INTO T VALUES (1);\n", " COMMIT;\n"}));
    // The collected INSERT and COMMIT raise no event but use up numbers 2 and 3, so BATCH EXECUTE
    // is 4. The last event is the script's own COMMIT, counted in the script.
    EXPECT_EQ(FileEvents(), (std::vector<Event>{{2, 4, stBatchExecute, {}},
                                                {2, 5, stDML, {"INSERT INTO T VALUES (2)"}},
                                                {2, 2, stCommit, {"COMMIT"}}}));
    EXPECT_FALSE(scripter_->InBatch());
    EXPECT_EQ(CommittedIds(), "2") << "a batch runs nothing on this server";
}

TEST_F(InputCommand, AFileThatCannotBeReadFailsUnroutedWithTheSystemsText)
{
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    // On Linux both paths can be opened and fail only when read: a folder gives no bytes, and the
    // start of /proc/self/mem is not mapped memory. This reaches the read failure, not the missing
    // file case.
    const Case cases[] = {
        {"a folder", std::filesystem::path(path_).parent_path().string(), "Is a directory."},
        {"a read error", "/proc/self/mem", "Input/output error."},
    };
    AnswerErrors(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Run({"INPUT '" + c.file + "';", "INSERT INTO T VALUES (1);"});
            FAIL();
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Message, c.message);
        }
        // An empty list shows that the error handler was not asked, although it was ready to
        // answer.
        EXPECT_TRUE(errors_.empty());
        EXPECT_EQ(scripter_->Parser().Lines, &scripter_->Script());
    }
    EXPECT_EQ(CommittedIds(), "");
}

TEST_F(InputCommand, AnErrorInTheFileIsReportedAtItsLineInTheBufferAndAStopEndsTheRun)
{
    // The row is committed beforehand so that the file's second INSERT meets a duplicate key.
    Execute(*checker_, {"INSERT INTO T VALUES (1)"});
    const std::string file =
        WriteFile("in.sql", "INSERT INTO T VALUES (2);\n-- first\nINSERT INTO T\nVALUES (1);\n"
                            "INSERT INTO T VALUES (3);\n");
    AnswerErrors(true, true);
    Run({"INSERT INTO T VALUES (10);", "INPUT '" + file + "';", "INSERT INTO T VALUES (11);"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].statementNo, 2);
    EXPECT_EQ(errors_[0].line, 2) << "the statement's first line within the buffer, after the comment";
    EXPECT_EQ(errors_[0].statement, (Lines{"INSERT INTO T", "VALUES (1)"}));
    ASSERT_EQ(events_.size(), 4u) << "neither the file's next line nor the script's next statement ran";
    EXPECT_EQ(events_[3], (Event{4, 2, stDML, {"INSERT INTO T", "VALUES (1)"}}));
    EXPECT_TRUE(scripter_->Stopped());
    // Only the row from checker_ is there: the 10 and the 2 were inserted but never committed.
    EXPECT_EQ(CommittedIds(), "1");
}

TEST_F(InputCommand, InputFilesNestAndEachCountsItsOwnStatements)
{
    const std::string inner =
        WriteFile("inner.sql", "INSERT INTO T VALUES (2);\nINSERT INTO T VALUES (3);\n");
    const std::string outer = WriteFile("outer.sql", "INSERT INTO T VALUES (1);\n\nINPUT '" + inner +
                                                         "';\nINSERT INTO T VALUES (4);\nCOMMIT;\n");
    Run({"INPUT '" + outer + "';"});
    const std::vector<Event> expected = {
        {1, 1, stInput, {"INPUT '" + outer + "'"}},
        {1, 1, stDML, {"INSERT INTO T VALUES (1)"}},
        {3, 2, stInput, {"INPUT '" + inner + "'"}},
        {1, 1, stDML, {"INSERT INTO T VALUES (2)"}},
        {2, 2, stDML, {"INSERT INTO T VALUES (3)"}},
        {4, 3, stDML, {"INSERT INTO T VALUES (4)"}},
        {5, 4, stCommit, {"COMMIT"}},
    };
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(CommittedIds(), "1,2,3,4");
}

TEST_F(InputCommand, AFileThatNamesItselfStopsAtTheDepthLimit)
{
    // The name is built the way WriteFile() builds it, because the content has to name the file
    // before it is written.
    const std::string file = path_ + ".self.sql";
    WriteFile("self.sql", "-- again\nINPUT '" + file + "';\n");
    try {
        Run({"INPUT '" + file + "';"});
        FAIL();
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message, "INPUT " + file + ": INPUT commands nest more than 64 files deep");
    }
    EXPECT_EQ(scripter_->Parser().Lines, &scripter_->Script()) << "every level pointed back on the way out";
    // One event for the script's INPUT and one for the INPUT in each of the 64 files that were
    // opened; the next level is refused before it reads a statement.
    EXPECT_EQ(events_.size(), 65u);
}

TEST_F(InputCommand, AMissingFileFailsUnroutedWithFileNotFound)
{
    AnswerErrors(true, true);
    scripter_->AutoDDL = true;
    try {
        Run({"SET AUTODDL OFF;", "INPUT '" + path_ + ".missing.sql';", "COMMIT;"});
        FAIL();
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message, "File not found");
    }
    EXPECT_TRUE(errors_.empty());
    // SET AUTODDL and INPUT were announced; the COMMIT after them was not reached.
    EXPECT_EQ(events_.size(), 2u);
    // The script had switched it off, so finding it on shows that INPUT resets it before trying
    // the file.
    EXPECT_TRUE(scripter_->RunAutoDDL()) << "the one step taken before the open";

    // Without a name INPUT does nothing.
    events_.clear();
    Run({"INPUT;"});
    EXPECT_EQ(events_, (std::vector<Event>{{1, 1, stInput, {"INPUT"}}}));
}

TEST_F(InputCommand, InputResetsAutoDdlAndKeepsTheFilesDialect)
{
    const std::string file = WriteFile("in.sql", "INSERT INTO T VALUES (1);\nCREATE TABLE N1 (A INTEGER);\n"
                                                 "SET SQL DIALECT 1;\n");
    Run({"SET AUTODDL OFF;", "INPUT '" + file + "';", "INSERT INTO T VALUES (2);",
         "CREATE TABLE N2 (A INTEGER);", "INSERT INTO T VALUES (3);", "ROLLBACK;"});
    // Each CREATE TABLE commits the INSERT pending before it: N1 takes the 1 and N2 the 2. Had OFF
    // survived the INPUT, the ROLLBACK would have removed them along with the 3.
    EXPECT_EQ(CommittedIds(), "1,2") << "both CREATE TABLEs were committed at once";
    EXPECT_TRUE(scripter_->RunAutoDDL());
    EXPECT_EQ(scripter_->Dialect(), 1);
}

// The file begins with ";" as its terminator although the script has already changed to "#", and
// the file's "^" does not reach the script, whose last two statements still end at "#".
TEST_F(InputCommand, TheFilesTerminatorStaysInTheFile)
{
    const std::string file = WriteFile("in.sql", "SET TERM ^ ;\nINSERT INTO T VALUES (1)^\n");
    Run({"SET TERM # ;", "INPUT '" + file + "'#", "INSERT INTO T VALUES (2)#", "COMMIT#"});
    EXPECT_EQ(CommittedIds(), "1,2");
}

TEST_F(InputCommand, TheEndOfTheFileReleasesTheComponentsOwnConnection)
{
    // Without an assigned database, CONNECT makes the component create a connection of its own,
    // the kind that is released when the file ends.
    scripter_->SetDatabase(nullptr);
    const std::string file = WriteFile("in.sql", "INSERT INTO T VALUES (1);\n");
    try {
        Run({"CONNECT '" + DBName() + "' " + Credentials() + ";", "INPUT '" + file + "';",
             "INSERT INTO T VALUES (2);"});
        FAIL() << "the connection is gone after the INPUT";
    } catch (const EClientError&) {
    }
    EXPECT_EQ(scripter_->Database(), nullptr);
    // The 1 is committed although no COMMIT was written, so releasing the connection keeps the
    // pending work.
    EXPECT_EQ(CommittedIds(), "1");
}

TEST_F(InputCommand, BatchesInTheFileCollectTheLinesAsRead)
{
    const std::string file = WriteFile(
        "in.sql",
        "BATCH START;\nINSERT INTO T\nVALUES (1); -- one\nBATCH EXECUTE;\nINSERT INTO T VALUES (2);\n"
        "BATCH START;\nCOMMIT;\n");
    Run({"INPUT '" + file + "';"});
    EXPECT_EQ(FileEvents(),
              (std::vector<Event>{{4, 3, stBatchExecute, {}}, {5, 4, stDML, {"INSERT INTO T VALUES (2)"}}}));
    // The file ends inside its second batch, so its COMMIT was collected and not run.
    EXPECT_TRUE(scripter_->InBatch());
    EXPECT_EQ(scripter_->BatchBuffer(), TDynStringArray{"COMMIT;\n"}) << "with the file's break";
    // The INSERT of 2 is therefore still pending, and its transaction is ended here.
    scripter_->EffectiveTransaction()->Rollback();
}

TEST_F(InputCommand, DriveLetterNamesGoThroughTheFileNameResolver)
{
    const std::string file = WriteFile("in.sql", "INSERT INTO T VALUES (1);\nCOMMIT;\n");
    SetFileNameResolver([&](const std::string& name) { return name == "C:\\scripts\\in.sql" ? file : name; });
    Run({"INPUT 'C:\\scripts\\in.sql';"});
    // The resolver refers to the local variable file, so it is removed before the test returns.
    SetFileNameResolver(nullptr);
    EXPECT_EQ(CommittedIds(), "1");
}

} // namespace
