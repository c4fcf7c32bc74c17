// The script component's own rules: construction, bindings, ownership and
// removal, the statement map's life, statement texts, and the client
// commands that need no server.
#include "Database.h"
#include "DatabaseErrors.h"
#include "Exceptions.h"
#include "Query.h"
#include "SqlScripter.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum TStatementKind;
using Lines = std::vector<std::string>;

// Returns an owned heap list. Callers that dereference the result in an argument get a temporary
// that lives until the end of that call.
std::unique_ptr<TStringList> MakeLines(const Lines& lines)
{
    auto list = std::make_unique<TStringList>();
    list->Assign(lines);
    return list;
}

// gtest builds a new fixture for each test, so no script, handler or binding carries over from one
// test to the next. The form is the scripter's owner, which is why the scripter is a raw pointer
// with no delete in the fixture.
class ScripterTest : public testing::Test {
protected:
    ScripterTest()
    {
        form.Name = "Form1";
        scripter = new TSqlScripter(&form);
        scripter->Name = "SqlScripter1";
    }

    void SetScript(const Lines& lines)
    {
        // The temporary list dies at the end of this statement. That works because the component
        // keeps a copy of the lines, not the list itself.
        scripter->SetScript(*MakeLines(lines));
    }

    // Runs the script, recording the statement events as "No:Line:first line".
    std::vector<std::string> Run(int from = 1)
    {
        // The handler captures this local by reference, so it is valid only while Run is active.
        // Each Run installs a new handler before it starts the script.
        std::vector<std::string> events;
        scripter->BeforeStatementExecute = [&](TComponent* sender, int line, int no, const TStatementDesc&,
                                               TStrings* statement) {
            EXPECT_EQ(sender, scripter);
            events.push_back(std::to_string(no) + ":" + std::to_string(line) + ":" +
                             (statement && statement->Count() ? (*statement)[0] : std::string("-")));
        };
        scripter->RunScript(from);
        return events;
    }

    TComponent form{nullptr};
    TSqlScripter* scripter;
};

TEST_F(ScripterTest, ANewComponentIsUnparsedWithDefaultsAndItsQueryOnTheInternalTransaction)
{
    EXPECT_EQ(scripter->StatementCount(), 0);
    EXPECT_FALSE(scripter->Parsed());
    EXPECT_EQ(scripter->Dialect(), 3);
    EXPECT_TRUE(scripter->AutoDDL);
    // An empty handler converts to false, so this one check covers the three events.
    EXPECT_FALSE(scripter->OnExecuteError || scripter->BeforeStatementExecute || scripter->AfterStatementExecute);
    EXPECT_EQ(scripter->EffectiveTransaction(), scripter->InternalTransaction());
    EXPECT_EQ(scripter->Query()->Transaction(), scripter->InternalTransaction());
    EXPECT_EQ(scripter->Query()->Database(), nullptr);
    EXPECT_EQ(scripter->InternalTransaction()->Owner(), scripter);
    EXPECT_EQ(scripter->Query()->Owner(), scripter);
    EXPECT_EQ(scripter->Owner(), &form);
}

TEST_F(ScripterTest, EveryChangeOfTheScriptEmptiesTheMapBeforeItTakesEffect)
{
    SetScript({"COMMIT;", "ROLLBACK;"});
    scripter->Parse(';');
    EXPECT_EQ(scripter->StatementCount(), 2);
    // This edit goes through the list that Script() returns, not through SetScript, so the map has
    // to be emptied by the list's own change.
    scripter->Script().Add("COMMIT;");
    EXPECT_FALSE(scripter->Parsed());
    EXPECT_EQ(scripter->StatementCount(), 0);

    scripter->Parse(';');
    EXPECT_EQ(scripter->StatementCount(), 3);
    SetScript({"COMMIT;"});
    EXPECT_EQ(scripter->StatementCount(), 0);

    // The component keeps a copy: the given list's later changes stay out.
    auto source = MakeLines({"COMMIT;"});
    scripter->SetScript(*source);
    source->Add("ROLLBACK;");
    EXPECT_EQ(scripter->Script().Count(), 1);
}

TEST_F(ScripterTest, AMissingListIsRefusedAndChangesNothing)
{
    SetScript({"COMMIT;"});
    scripter->Parse(';');
    EXPECT_THROW(scripter->SetScript(nullptr), EConvertError);
    // The count and the parsed flag together show that the refusal comes before the old script or
    // its map is touched.
    EXPECT_EQ(scripter->Script().Count(), 1);
    EXPECT_TRUE(scripter->Parsed());
}

TEST_F(ScripterTest, EachParseStartsFromTheGivenTerminator)
{
    // SET TERM is not counted as a statement, so two remain. Parsing also leaves the terminator at
    // "^", which is what the second Parse must not inherit.
    SetScript({"SET TERM ^ ;", "COMMIT^", "ROLLBACK^"});
    scripter->Parse(';');
    EXPECT_EQ(scripter->StatementCount(), 2);
    // Emptying the map first makes the second count the result of a new parse. If "^" were still
    // in force at its start, the SET TERM line would no longer end at ";".
    scripter->ClearStatements();
    scripter->Parse(';');
    EXPECT_EQ(scripter->StatementCount(), 2);
}

TEST_F(ScripterTest, AParseErrorLeavesTheMapUnparsed)
{
    // The quote has no partner on its line, so reading the token raises. RunScript does the
    // parsing itself here, as no Parse call comes before it.
    SetScript({"CONNECT 'unclosed;"});
    EXPECT_THROW(scripter->RunScript(1), Exception);
    EXPECT_FALSE(scripter->Parsed());
}

TEST_F(ScripterTest, StatementTextsAreCutFromTheScriptLines)
{
    // Six lines give five statements: the second line holds two, the third statement from the end
    // spans three lines with its indentation kept, and the final "X" counts although no terminator
    // follows it.
    SetScript({"  COMMIT WORK;", "INSERT INTO T VALUES (1); COMMIT;", "SELECT A,", "  B", "  FROM T;", "X"});
    scripter->Parse(';');
    ASSERT_EQ(scripter->StatementCount(), 5);
    TStringList text;
    struct Case {
        int n;
        Lines lines;
    };
    const Case cases[] = {
        {1, {"COMMIT WORK"}},
        {2, {"INSERT INTO T VALUES (1)"}},
        {3, {"COMMIT"}},
        {4, {"SELECT A,", "  B", "  FROM T"}},
        {5, {"X"}},
    };
    for (const auto& c : cases) {
        // The same list is passed for each case, so GetStatement has to replace its contents and
        // not append to them.
        scripter->GetStatement(c.n, &text);
        EXPECT_EQ(text.Lines(), c.lines) << c.n;
    }
    try {
        scripter->GetStatement(12, &text);
        FAIL();
    } catch (const Exception& e) {
        // The literal is split because a hex escape takes in as many hex digits as follow it.
        // Joined up, the "1" and "2" would become part of the escape.
        EXPECT_EQ(e.Message, "Statement \xB9" "12 don't exist");
    }
}

TEST_F(ScripterTest, GetStatementTextHandlesMissingPositionsAndOpenEnds)
{
    SetScript({"SELECT 1", "FROM R", ""});
    TStringList text;
    // The old entry shows that the list is cleared even when there is no text to return.
    text.Add("old");
    scripter->GetStatementText(MakeScriptPosition(0, 0), MakeScriptPosition(3, 1), &text);
    EXPECT_TRUE(text.Empty()) << "a start of column 0 gives nothing";
    scripter->GetStatementText(MakeScriptPosition(1, 1), MakeScriptPosition(3, 0), &text);
    EXPECT_TRUE(text.Empty()) << "an end above the start gives nothing";
    // Positions are a column counted from 1 and a line counted from 0. Column 8 of "SELECT 1" is
    // the digit, so the first line of the result is "1".
    scripter->GetStatementText(MakeScriptPosition(8, 0), MakeScriptPosition(0, 0), &text);
    EXPECT_EQ(text.Lines(), (Lines{"1", "FROM R", ""})) << "an open end runs to the end of the lines";
    // Without a target list the call simply has to return; an exception here would fail the test.
    scripter->GetStatementText(MakeScriptPosition(1, 0), MakeScriptPosition(3, 0), nullptr);
}

TEST_F(ScripterTest, RunsClientCommandsAndReportsEveryStatementBeforeItRuns)
{
    // No database is bound, so these commands must be handled in the component. The list mixes
    // letter case and includes incomplete forms ("SET", "SET SQL 3", "SET SQL DIALECT") that must
    // pass without raising.
    SetScript({"SET AUTODDL off;", "set sql dialect 1;", "SET NAMES win1252;", "SET BLOBFILE 'C:\\rel_inicial.lob';",
               "SET STATISTICS INDEX X;", "SET;", "ROLLBACK;", "COMMIT WORK;", "SET SQL 3;", "SET SQL DIALECT;",
               "SET AUTODDL YES;"});
    auto events = Run();
    EXPECT_EQ(events, (Lines{"1:1:SET AUTODDL off", "2:2:set sql dialect 1", "3:3:SET NAMES win1252",
                             "4:4:SET BLOBFILE 'C:\\rel_inicial.lob'", "5:5:SET STATISTICS INDEX X", "6:6:SET",
                             "7:7:ROLLBACK", "8:8:COMMIT WORK", "9:9:SET SQL 3", "10:10:SET SQL DIALECT",
                             "11:11:SET AUTODDL YES"}));
    // The first command switched this off and the last one, "YES", does not switch it back on.
    // Likewise the dialect stays at 1, because the two incomplete dialect commands leave it alone.
    EXPECT_FALSE(scripter->RunAutoDDL());
    EXPECT_EQ(scripter->Dialect(), 1);
    EXPECT_EQ(scripter->NamesCharSet(), "win1252");
    EXPECT_EQ(scripter->BlobFileName(), "C:\\rel_inicial.lob");

    // The next run starts afresh, except for the blob file's name.
    SetScript({"SET BLOBFILE;"});
    Run();
    EXPECT_TRUE(scripter->RunAutoDDL());
    EXPECT_EQ(scripter->Dialect(), 3);
    EXPECT_EQ(scripter->NamesCharSet(), "");
    EXPECT_EQ(scripter->BlobFileName(), "C:\\rel_inicial.lob");
}

TEST_F(ScripterTest, ADialectThatIsNoIntegerLeavesTheRunUnrouted)
{
    SetScript({"SET SQL DIALECT three;", "SET NAMES X;"});
    bool routed = false;
    scripter->OnExecuteError = [&](TComponent*, int, int, TStrings*, int, const std::string&, bool&, bool&) {
        routed = true;
    };
    try {
        scripter->RunScript(1);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'three' is not a valid integer value");
    }
    // The conversion error leaves RunScript directly: the error handler is not called, the run is
    // not marked as stopped, and the SET NAMES that follows is not reached.
    EXPECT_FALSE(routed);
    EXPECT_FALSE(scripter->Stopped());
    EXPECT_EQ(scripter->NamesCharSet(), "");
}

TEST_F(ScripterTest, RunsFromTheGivenStatementAndNothingAboveTheCount)
{
    SetScript({"SET NAMES A;", "SET NAMES B;", "SET SQL DIALECT 1;"});
    EXPECT_EQ(Run(3), (Lines{"3:3:SET SQL DIALECT 1"}));
    // Starting at 3 skips the first two statements entirely, so neither SET NAMES has left a
    // value.
    EXPECT_EQ(scripter->NamesCharSet(), "");
    EXPECT_EQ(Run(4), Lines{});
    // The run before this one set the dialect to 1. A start above the count of 3 executes nothing,
    // yet it still resets the run's settings to their defaults.
    EXPECT_EQ(scripter->Dialect(), 3);
    // A start of 0 behaves like a start of 1.
    EXPECT_EQ(Run(0), (Lines{"1:1:SET NAMES A", "2:2:SET NAMES B", "3:3:SET SQL DIALECT 1"}));
}

TEST_F(ScripterTest, BatchStatementsAreCollectedAsTextAndFireNoEvent)
{
    SetScript({"BATCH START;", "INSERT INTO T", "  VALUES (1);", "COMMIT;", "SET NAMES X;"});
    EXPECT_EQ(Run(), Lines{});
    EXPECT_TRUE(scripter->InBatch());
    // Each statement becomes one string, with CR LF after every line including the last. COMMIT is
    // collected like the others and does not end the batch.
    EXPECT_EQ(scripter->BatchBuffer(), (Lines{"INSERT INTO T\r\n  VALUES (1)\r\n", "COMMIT\r\n", "SET NAMES X\r\n"}));
    EXPECT_EQ(scripter->NamesCharSet(), "") << "collected commands do not run";

    // The next run goes on collecting into the same buffer.
    SetScript({"SET NAMES Y;"});
    Run();
    // Three entries from the first run plus one from the second: batch mode outlives a run and the
    // replacement of the script.
    EXPECT_EQ(scripter->BatchBuffer().size(), 4u);

    SetScript({"BATCH START;", "SET NAMES Z;"});
    Run();
    EXPECT_EQ(scripter->BatchBuffer(), (Lines{"SET NAMES Z\r\n"})) << "a second BATCH START drops what was collected";
}

TEST_F(ScripterTest, AHandlerThatChangesTheScriptMakesTheNextStatementMissing)
{
    SetScript({"SET NAMES A;", "SET NAMES B;", "SET NAMES C;"});
    std::vector<std::string> seen;
    scripter->BeforeStatementExecute = [&](TComponent*, int, int no, const TStatementDesc& desc, TStrings*) {
        seen.push_back(std::to_string(no) + ":" + std::string(StatementKindName(desc.Kind)));
        // Adding a line empties the statement map while statement 1 is being run. The loop then
        // asks for statement 2 and finds none, which raises the error checked below.
        if (no == 1) scripter->Script().Add("SET NAMES D;");
    };
    try {
        scripter->RunScript(1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Statement \xB9" "2 don't exist");
    }
    EXPECT_EQ(seen, (Lines{"1:stSet"}));
    EXPECT_EQ(scripter->NamesCharSet(), "A") << "the statement under way completes";
}

TEST_F(ScripterTest, DestroyingTheBoundDatabaseOrTransactionForgetsThem)
{
    auto* database = new TDatabase(&form);
    auto* transaction = new TTransaction(nullptr);
    scripter->SetDatabase(database);
    scripter->SetTransaction(transaction);
    EXPECT_EQ(scripter->EffectiveTransaction(), transaction);
    EXPECT_EQ(scripter->Query()->Transaction(), transaction);
    // The database was bound before the transaction, and the transaction still receives it as its
    // default. The next test binds them in the opposite order with the same result.
    EXPECT_EQ(transaction->DefaultDatabase(), database);
    EXPECT_EQ(scripter->InternalTransaction()->DefaultDatabase(), database);

    // The transaction goes first, so the fallback to the internal one is checked while the
    // database is still bound.
    delete transaction;
    EXPECT_EQ(scripter->Transaction(), nullptr);
    EXPECT_EQ(scripter->EffectiveTransaction(), scripter->InternalTransaction());
    delete database;
    EXPECT_EQ(scripter->Database(), nullptr);

    // The next setting puts the query on the effective transaction again.
    scripter->SetDatabase(nullptr);
    EXPECT_EQ(scripter->Query()->Transaction(), scripter->InternalTransaction());
}

TEST_F(ScripterTest, SettingTheTransactionToNoneGoesBackToTheInternalOne)
{
    auto database = std::make_unique<TDatabase>(nullptr);
    auto transaction = std::make_unique<TTransaction>(nullptr);
    scripter->SetTransaction(transaction.get());
    scripter->SetDatabase(database.get());
    scripter->SetTransaction(nullptr);
    EXPECT_EQ(scripter->EffectiveTransaction(), scripter->InternalTransaction());
    EXPECT_EQ(scripter->Query()->Transaction(), scripter->InternalTransaction());
    // Unbinding affects the scripter and its query, but the transaction keeps the default database
    // that it was given while bound.
    EXPECT_EQ(transaction->DefaultDatabase(), database.get()) << "no default database changes";
    scripter->SetDatabase(nullptr);
    EXPECT_EQ(database->Owner(), nullptr) << "an assigned database is left alone";
}

TEST_F(ScripterTest, AnAssignedDatabaseAndTransactionOutliveTheComponent)
{
    auto database = std::make_unique<TDatabase>(nullptr);
    auto transaction = std::make_unique<TTransaction>(nullptr);
    scripter->SetDatabase(database.get());
    scripter->SetTransaction(transaction.get());
    // Deleting the component by hand must also take it off the form's list, or the form would
    // still refer to it when the fixture ends. The two smart pointers then destroy their objects
    // with the scripter already gone.
    delete scripter;
    EXPECT_TRUE(form.Components().empty());
    EXPECT_EQ(transaction->DefaultDatabase(), database.get());
}

} // namespace
