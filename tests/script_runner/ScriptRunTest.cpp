// Script runs against the throwaway server: commit points, routed errors and
// the handler's answers, the automatic commit after DDL, batches and blob
// parameters read from a blob file.
#include "ScriptCommandFixture.h"
#include "Streams.h"

#include <filesystem>
#include <fstream>

namespace {

using scripttest::Lines;
using scripttest::RoutedError;

class ScriptRun : public scripttest::ScriptCommandTest {
protected:
    void SetUp() override
    {
        ScriptCommandTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this test the lines
        // below would use checker_ and scripter_ while they are still null.
        if (IsSkipped()) return;
        // NAME makes the two-value inserts of these tests valid. The tables are made over checker_
        // before the component's own connection is opened.
        Execute(*checker_, {"ALTER TABLE T ADD NAME VARCHAR(40)",
                            "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, DATA BLOB SUB_TYPE 0, "
                            "DATA2 BLOB SUB_TYPE 0)"});
        AssignDatabase();
    }

    // The numbers of the statements that the before event reported.
    std::vector<int> Ran() const
    {
        // A statement that fires no before event leaves a gap in the numbers, which is how the
        // batch test sees what was held back.
        std::vector<int> numbers;
        for (const auto& event : events_) numbers.push_back(event.statementNo);
        return numbers;
    }

    bool Active() const { return scripter_->EffectiveTransaction()->Active(); }

    std::string WriteBlobFile(const std::string& bytes) { return WriteFile("lob", bytes); }
};

// One statement stands on each line, so statement and line numbers agree. Statement 3 commits rows
// 1 and 2, row 3 is pending when statement 5 repeats key 1, and statements 6 and 7 are reached
// only if the run goes on.
const Lines failingBlock = {
    "INSERT INTO T VALUES (1, 'a');", "INSERT INTO T VALUES (2, 'b');", "COMMIT WORK;",
    "INSERT INTO T VALUES (3, 'c');", "INSERT INTO T VALUES (1, 'again');", "INSERT INTO T VALUES (4, 'd');",
    "COMMIT WORK;",
};

TEST_F(ScriptRun, ARoutedErrorRollsBackToTheLastCommitAndStops)
{
    AnswerErrors(true, true);
    Run(failingBlock);
    ASSERT_EQ(errors_.size(), 1u);
    const RoutedError& error = errors_[0];
    EXPECT_EQ(error.statementNo, 5);
    EXPECT_EQ(error.line, 5);
    EXPECT_EQ(error.sqlCode, -803);
    // After a failed statement both answers arrive preset to true, so a handler that changes
    // nothing gets a rollback and a stop. A failed COMMIT arrives with doRollBack false instead.
    EXPECT_TRUE(error.doRollBackOnEntry);
    EXPECT_TRUE(error.stopOnEntry);
    // The handler gets the statement without its terminator.
    EXPECT_EQ(error.statement, Lines{"INSERT INTO T VALUES (1, 'again')"});
    // The first line names the statement object's owners; the server's
    // messages follow, each a sentence; the SQL code is not in the text.
    EXPECT_EQ(error.msg.substr(0, error.msg.find('\n')), "Form1.SqlScripter1:");
    EXPECT_NE(error.msg.find("\nViolation of PRIMARY or UNIQUE KEY constraint"), std::string::npos) << error.msg;
    EXPECT_EQ(error.msg.find("-803"), std::string::npos);
    // Walks the lines behind the first. On the last line find gives npos, which std::min cuts to
    // the size, so start passes the end and the loop stops. The cast is needed because isupper is
    // undefined for negative char values.
    for (size_t start = error.msg.find('\n') + 1, end; start < error.msg.size(); start = end + 1) {
        end = std::min(error.msg.find('\n', start), error.msg.size());
        std::string line = error.msg.substr(start, end - start);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(line.front())) && line.back() == '.') << line;
    }

    // Statement 5 is in the list although it failed, because its before event fires ahead of the
    // execution.
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(scripter_->Stopped());
    EXPECT_FALSE(Active());
    EXPECT_EQ(CommittedIds(), "1,2");
}

TEST_F(ScriptRun, TheHandlersAnswersDecideRollbackAndStop)
{
    struct Case {
        bool stop;
        bool doRollBack;
        std::vector<int> ran;
        bool activeAfter;
        std::string committed;  // after the run (and a rollback of what it left open)
    };
    // Row 3 tells whether the failure rolled back and row 4 whether the run went on. With {false,
    // true} row 3 is lost and row 4 is committed by statement 7, giving "1,2,4"; with {false,
    // false} the same COMMIT saves both.
    const Case cases[] = {
        {true, true, {1, 2, 3, 4, 5}, false, "1,2"},
        {false, true, {1, 2, 3, 4, 5, 6, 7}, false, "1,2,4"},           // the next statement opens a new transaction
        {true, false, {1, 2, 3, 4, 5}, true, "1,2"},                    // row 3 is left uncommitted
        {false, false, {1, 2, 3, 4, 5, 6, 7}, false, "1,2,3,4"},        // on in the same transaction
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stop << ", doRollBack " << c.doRollBack);
        // Each case inserts the same keys, so rows left by the case before would make statement 1
        // fail instead of statement 5. The recorded events and errors are cleared for the same
        // reason.
        Execute(*checker_, {"DELETE FROM T"});
        events_.clear();
        errors_.clear();
        AnswerErrors(c.stop, c.doRollBack);
        Run(failingBlock);
        EXPECT_EQ(errors_.size(), 1u);
        EXPECT_EQ(Ran(), c.ran);
        EXPECT_EQ(scripter_->Stopped(), c.stop);
        EXPECT_EQ(Active(), c.activeAfter);
        // Only the case that stops without a rollback gets here with work open. Left alone, its
        // row 3 would still be pending in the next run and clash with that run's own row 3.
        if (Active()) scripter_->EffectiveTransaction()->Rollback();
        EXPECT_EQ(CommittedIds(), c.committed);
    }
}

TEST_F(ScriptRun, WithoutAHandlerTheServersErrorLeavesTheRunAndNothingIsRolledBack)
{
    try {
        Run(failingBlock);
        // FAIL() returns from the test and throws nothing, so the catch below cannot hide a run
        // that ended normally.
        FAIL();
    } catch (const EServerError& e) {
        EXPECT_EQ(e.SQLCode, -803);
    }
    // Stopped() tells of a handler's answer to stop; a run that an exception cut short does not
    // set it.
    EXPECT_FALSE(scripter_->Stopped());
    EXPECT_TRUE(Active()) << "row 3 stays in the open transaction";
    // Committing by hand shows that the failure undid nothing: row 3 joins the two rows that
    // statement 3 had committed.
    scripter_->EffectiveTransaction()->Commit();
    EXPECT_EQ(CommittedIds(), "1,2,3");
}

TEST_F(ScriptRun, AFailedCommitIsRoutedAndRolledBackWhateverTheHandlerAnswers)
{
    // The commit fails because another connection ends this one's attachment.
    onBefore_ = [this](const TStatementDesc& desc) {
        // The fixture's before handler calls this ahead of statement 2. Deleting rows of
        // MON$ATTACHMENTS ends those connections in Firebird, and CURRENT_CONNECTION spares the
        // checker's own, which is still needed to look at the result.
        if (desc.Kind == TStatementKind::stCommit)
            Execute(*checker_, {"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"});
    };
    // The handler asks for no rollback, so the inactive transaction found below can only be the
    // component's doing.
    AnswerErrors(true, false);
    // Both ways out are accepted, with or without an exception; hence no FAIL() follows the run.
    // The checks behind the block hold for either.
    try {
        Run({"INSERT INTO T VALUES (1, 'a');", "COMMIT WORK;", "INSERT INTO T VALUES (2, 'b');"});
    } catch (const EDatabaseError&) {
        // The rollback on a lost connection may itself report the loss.
    }
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].statementNo, 2);
    EXPECT_FALSE(errors_[0].doRollBackOnEntry);
    EXPECT_FALSE(Active()) << "rolled back although the handler cleared doRollBack";
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2}));
    // Row 1 was never committed and goes with the lost connection. LIST over no rows is NULL,
    // which CommittedIds turns into an empty string.
    EXPECT_EQ(CommittedIds(), "");
}

TEST_F(ScriptRun, DdlIsCommittedAtOnceWithTheWorkBeforeIt)
{
    // Set from inside the after event, the one moment when the CREATE has run but its commit has
    // not. By the time Run returns the transaction would look the same with or without the right
    // order.
    bool activeInAfterEvent = false;
    scripter_->AfterStatementExecute = [&](TComponent*, int, int, const TStatementDesc& desc, TStrings*) {
        if (desc.Kind == TStatementKind::stCreate) activeInAfterEvent = Active();
    };
    // The closing ROLLBACK is the test: row 10 and table N survive it only because the CREATE had
    // already committed both.
    Run({"INSERT INTO T VALUES (10, 'x');", "CREATE TABLE N (A INTEGER);", "ROLLBACK;"});
    EXPECT_TRUE(activeInAfterEvent) << "the after event fires before the commit";
    EXPECT_EQ(CommittedIds(), "10");
    EXPECT_EQ(QueryValue(*checker_, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'N'"), "1");
}

TEST_F(ScriptRun, NoAutomaticCommitAfterGrantOrWithAutoDdlOff)
{
    // In both scripts the ROLLBACK must take row 10 back, so a commit made after the GRANT or the
    // CREATE would show as "10". Since nothing stays, the second script can insert the same key
    // again.
    const std::vector<Lines> scripts = {
        {"INSERT INTO T VALUES (10, 'x');", "GRANT SELECT ON T TO PUBLIC;", "ROLLBACK;"},
        {"SET AUTODDL OFF;", "INSERT INTO T VALUES (10, 'x');", "CREATE TABLE N (A INTEGER);", "ROLLBACK;"},
    };
    for (const auto& script : scripts) {
        Run(script);
        EXPECT_EQ(CommittedIds(), "") << script[1];
    }
    EXPECT_EQ(QueryValue(*checker_, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'N'"), "0");

    // The property must act as SET AUTODDL OFF does in a script. N can be created once more
    // because the earlier CREATE was rolled back.
    scripter_->AutoDDL = false;
    Run({"INSERT INTO T VALUES (11, 'y');", "CREATE TABLE N (A INTEGER);", "ROLLBACK;"});
    EXPECT_EQ(CommittedIds(), "");
}

TEST_F(ScriptRun, CommitAndRollbackEndTheTransactionOnlyWhenOneIsActive)
{
    // The first COMMIT and ROLLBACK and the second ROLLBACK in a row find no transaction and pass
    // without an error, yet each still fires its event, which makes eight. Row 1 is rolled back,
    // row 2 committed and row 3 left open.
    Run({"COMMIT;", "ROLLBACK;", "INSERT INTO T VALUES (1, 'a');", "ROLLBACK;", "ROLLBACK;",
         "INSERT INTO T VALUES (2, 'b');", "COMMIT RETAIN;", "INSERT INTO T VALUES (3, 'c');"});
    EXPECT_EQ(events_.size(), 8u);
    EXPECT_TRUE(Active()) << "work after the last commit stays open on an assigned connection";
    EXPECT_EQ(CommittedIds(), "2");
}

TEST_F(ScriptRun, BatchesRunNothingOnAFirebirdServer)
{
    std::vector<bool> statementGiven;
    // The fixture's handler is copied before it is replaced and then called from the new one;
    // otherwise events_ would stay empty and Ran() would have nothing to report.
    auto record = scripter_->BeforeStatementExecute;
    scripter_->BeforeStatementExecute = [&](TComponent* sender, int line, int no, const TStatementDesc& desc,
                                            TStrings* statement) {
        record(sender, line, no, desc, statement);
        statementGiven.push_back(statement != nullptr);
    };
    Run({"BATCH START;", "INSERT INTO T VALUES (1, 'a');", "COMMIT;", "BATCH EXECUTE;", "COMMIT;"});
    // BATCH START and the two statements behind it fire no event, so the first number is that of
    // BATCH EXECUTE. That event carries no statement object, while the COMMIT after it does.
    EXPECT_EQ(Ran(), (std::vector<int>{4, 5}));
    EXPECT_EQ(statementGiven, (std::vector<bool>{false, true}));
    EXPECT_FALSE(scripter_->InBatch());
    EXPECT_TRUE(scripter_->BatchBuffer().empty());
    EXPECT_FALSE(Active()) << "BATCH EXECUTE started the transaction that the COMMIT ended";
    EXPECT_EQ(CommittedIds(), "");
}

// The first term repeats every 256 bytes and the second adds one every 251, so ranges a multiple
// of 256 apart still differ: byte 0 is 0 and byte 256 is 1. A blob read from a wrong offset
// therefore does not match by chance.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

TEST_F(ScriptRun, BlobReferencesFillParametersWithTheirRangeOfTheBlobFile)
{
    const std::string bytes = Pattern(70000);
    const std::string file = WriteBlobFile(bytes);
    // A reference is h, eight hex digits of offset, an underscore and eight of length: 00002726 is
    // 10022 bytes from the start. Row 5 asks for 65536 bytes, one more than a single Firebird blob
    // segment can hold. Row 7 starts at 0x11170, which is 70000 and the very end of the file, but
    // with length 0 it is NULL and not an error.
    Run({"SET BLOBFILE '" + file + "';",
         "INSERT INTO B (ID, DATA) VALUES (1, :h00000000_00002726);",
         "INSERT INTO B (ID, DATA, DATA2) VALUES (2, :h0000abcd_0000000f, :H0000ABCD_0000000F);",
         "INSERT INTO B (ID, DATA) VALUES (3, :\"h00000010_00000020\");",
         "INSERT INTO B (ID, DATA) VALUES (4, :\"h0000abcd_0000000f\");",
         "INSERT INTO B (ID, DATA, DATA2) VALUES (5, :h00000100_00010000, :h00000100_00010000);",
         "INSERT INTO B (ID, DATA) VALUES (6, :h00000000_00000000);",
         "INSERT INTO B (ID, DATA) VALUES (7, :h00011170_00000000x);",
         "COMMIT;"});
    EXPECT_FALSE(scripter_->BlobFileOpen()) << "the run's end closes the blob file";
    // A NULL column comes back as nullopt, which keeps it apart from an empty blob.
    auto blob = [&](const char* column, int id) {
        return QueryValue(*checker_, std::string("SELECT ") + column + " FROM B WHERE ID = " + std::to_string(id));
    };
    EXPECT_EQ(blob("DATA", 1), bytes.substr(0, 10022));
    EXPECT_EQ(blob("DATA", 2), bytes.substr(0xABCD, 0xF)) << "unquoted names arrive in upper case";
    EXPECT_EQ(blob("DATA2", 2), bytes.substr(0xABCD, 0xF));
    EXPECT_EQ(blob("DATA", 3), bytes.substr(0x10, 0x20));
    EXPECT_EQ(blob("DATA", 4), std::nullopt) << "quoted lower-case digits count 0: length 0 is NULL";
    EXPECT_EQ(blob("DATA", 5), bytes.substr(0x100, 0x10000)) << "the same reference twice reads its range twice";
    EXPECT_EQ(blob("DATA2", 5), bytes.substr(0x100, 0x10000));
    EXPECT_EQ(blob("DATA", 6), std::nullopt);
    EXPECT_EQ(blob("DATA", 7), std::nullopt);

    // The file is free again: another opener gets it.
    EXPECT_NO_THROW(TFileStream(file, TFileStream::fmOpenRead | TFileStream::fmShareExclusive));
}

TEST_F(ScriptRun, NullReferencesAndStatementsWithoutThemNeverOpenTheBlobFile)
{
    // The file named does not exist, so an attempt to open it would fail the run. That the run
    // succeeds shows that a reference of length 0 and a statement without references leave the
    // file alone.
    Run({"SET BLOBFILE '" + path_ + ".missing.lob';", "INSERT INTO B (ID, DATA) VALUES (1, :h00000000_00000000);",
         "INSERT INTO T VALUES (1, 'no parameters');", "COMMIT;"});
    EXPECT_EQ(QueryValue(*checker_, "SELECT COUNT(*) FROM B WHERE DATA IS NULL"), "1");
    EXPECT_EQ(CommittedIds(), "1");
}

TEST_F(ScriptRun, ABlobFileHeldByAnotherOpenerFailsTheRunUnrouted)
{
    const std::string file = WriteBlobFile(Pattern(100));
    // The exclusive opener lives to the end of the test and so holds the file during the whole
    // run. The reference has a length of 16, since one of length 0 would never try to open it.
    TFileStream holder(file, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
    AnswerErrors(true, true);
    try {
        Run({"SET BLOBFILE '" + file + "';", "INSERT INTO B (ID, DATA) VALUES (1, :h00000000_00000010);"});
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message, "Cannot open file \"" + file +
                                 "\". The process cannot access the file because it is being used by another process.");
    }
    // The handler was set and still heard nothing: a blob file that cannot be opened leaves the
    // run as an exception and is no routed statement error.
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(scripter_->BlobFileOpen());
}

TEST_F(ScriptRun, AReferenceOutsideTheBlobFileFailsNamingIt)
{
    const std::string file = WriteBlobFile(Pattern(100));
    // The file has 100 bytes. 0x50 + 0x15 is 80 + 21 = 101, one too many; 0x64 is 100, the first
    // offset behind the data; the last two set the top bit of a 32-bit offset and of a 32-bit
    // length.
    const Lines references = {":h00000050_00000015", ":h00000064_00000001", ":h80000000_00000001",
                              ":h00000000_80000000"};
    for (const auto& reference : references) {
        try {
            Run({"SET BLOBFILE '" + file + "';", "INSERT INTO B (ID, DATA) VALUES (1, " + reference + ");"});
            // ADD_FAILURE lets the loop go on, so the other references are still tried.
            ADD_FAILURE() << reference;
        } catch (const EReadError& e) {
            // The message names the parameter without its colon and in upper case, as unquoted
            // names arrive.
            std::string name = reference.substr(1);
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            EXPECT_NE(e.Message.find("Blob reference " + name), std::string::npos) << e.Message;
        }
        // A failed read can leave the transaction open; ending it gives the next run a fresh
        // start.
        if (Active()) scripter_->EffectiveTransaction()->Rollback();
    }
    // In range the last byte is still readable.
    Run({"SET BLOBFILE '" + file + "';", "INSERT INTO B (ID, DATA) VALUES (1, :h00000063_00000001);", "COMMIT;"});
    EXPECT_EQ(QueryValue(*checker_, "SELECT DATA FROM B WHERE ID = 1"), Pattern(100).substr(99));
}

} // namespace

namespace {

// The component's bindings with work under way.
using ScriptBindings = ScriptRun;

TEST_F(ScriptBindings, TheSameDatabaseAgainOnlyCommitsTheActiveTransaction)
{
    Run({"INSERT INTO T VALUES (1, 'a');"});
    ASSERT_TRUE(Active());
    // Setting the database it already has still has an effect: the pending row is committed, while
    // the database, the query and its internal transaction stay bound as they were.
    scripter_->SetDatabase(database_);
    EXPECT_FALSE(Active());
    EXPECT_EQ(CommittedIds(), "1");
    EXPECT_EQ(scripter_->Database(), database_);
    EXPECT_EQ(scripter_->Query()->Database(), database_);
    EXPECT_EQ(scripter_->Query()->Transaction(), scripter_->InternalTransaction());
}

TEST_F(ScriptBindings, AssigningATransactionLeavesThePreviousOneRunning)
{
    Run({"INSERT INTO T VALUES (1, 'a');"});
    // This local ends with the test, but the component lives until TearDown. It must be taken off
    // the component again before the test returns.
    TTransaction assigned(nullptr);
    scripter_->SetTransaction(&assigned);
    EXPECT_TRUE(scripter_->InternalTransaction()->Active()) << "nothing is committed";
    EXPECT_EQ(CommittedIds(), "");

    // Still active from before, the internal transaction refuses the next
    // setting of the database, after the assigned one was committed.
    try {
        scripter_->SetDatabase(database_);
        FAIL();
    } catch (const EClientError& e) {
        EXPECT_NE(e.Message.find(":Transaction is active."), std::string::npos) << e.Message;
    }
    // Detaches the local transaction first, then drops the insert that the internal one has kept
    // open since the run.
    scripter_->SetTransaction(nullptr);
    scripter_->InternalTransaction()->Rollback();
}

TEST_F(ScriptBindings, DestroyingTheComponentRollsBackItsWorkAndLeavesTheConnection)
{
    Run({"INSERT INTO T VALUES (1, 'a');"});
    // The connection belongs to the form, so it outlives the component. The pointer is cleared
    // because it would dangle from here on.
    delete scripter_;
    scripter_ = nullptr;
    EXPECT_EQ(CommittedIds(), "");
    EXPECT_TRUE(database_->Connected());
    EXPECT_EQ(database_->Owner(), form_.get());
}

} // namespace
