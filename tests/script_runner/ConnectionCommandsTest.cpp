// CONNECT, DISCONNECT, RECONNECT, CREATE DATABASE and DROP DATABASE run by
// the script component against the throwaway server: the clauses and the
// parameter lines they build, the routing of their errors, the component's
// own connection, and forced writes around a new database.
#include "ScriptCommandFixture.h"

namespace {

using namespace scripttest;
using fbtest::ScratchDatabaseFile;

// Tests either hand the component a connection through AssignDatabase or SetDatabase, or leave it
// to make its own. The difference matters at the end of a run: an assigned connection stays with
// the test, the component's own is released.
class ConnectionCommands : public ScriptCommandTest {
protected:
    // A database path on the server where no file is.
    std::string Nowhere() const { return server_.Address(server_.dir + "/no_such_database.fdb"); }

    // The file is named after the running test, so tests do not collide. It has to be called from
    // inside a test, as gtest has no current test otherwise, and a second call in one test gives
    // the same name again.
    std::unique_ptr<ScratchDatabaseFile> Scratch()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::make_unique<ScratchDatabaseFile>(server_, std::string("created_") + info->name());
    }

    // A connection of the test's own to a database made by a script.
    std::unique_ptr<TDatabase> Attach(const std::string& address)
    {
        // Made without an owner, so the unique_ptr alone deletes it. As a separate attachment it
        // sees committed work and nothing of a transaction still open elsewhere.
        auto database = std::make_unique<TDatabase>(nullptr);
        database->SetDBName(address);
        database->ConnectParams().SetUserName(server_.user);
        database->ConnectParams().SetPassword(server_.password);
        // Comes last, because the name, user and password have to be in place when the connection
        // opens.
        database->SetConnected(true);
        return database;
    }
};

TEST_F(ConnectionCommands, ClausesBecomeParameterLinesInTheirOrder)
{
    struct Case {
        Lines before; // statements before the CONNECT
        std::string clauses;
        Lines params;
    };
    // A repeated clause replaces the value but keeps the first one's place, so USER a, ROLE r,
    // USER 'b' gives user_name=b before sql_role_name=r. The word after a keyword is its value
    // even if it is a keyword too. CACHE leaves no line. A character set from SET NAMES wins over
    // the one in the clause: it takes that clause's place, or goes last when there is none.
    const Case cases[] = {
        {{}, "USER 'u' PASSWORD 'p'", {"user_name=u", "password=p"}},
        {{}, "password p user u", {"password=p", "user_name=u"}},
        {{}, "USER a ROLE r USER 'b'", {"user_name=b", "sql_role_name=r"}},
        {{}, "CACHE 100 ROLE admin", {"sql_role_name=admin"}},
        {{}, "USER PASSWORD PASSWORD USER", {"user_name=PASSWORD", "password=USER"}},
        {{}, "SET USER x", {}},
        {{}, "SET CHARACTER win1252 USER u", {"lc_ctype=WIN1252", "user_name=u"}},
        {{"SET NAMES utf8;"}, "SET CHARACTER win1252 USER u", {"lc_ctype=UTF8", "user_name=u"}},
        {{"SET NAMES utf8;"}, "USER u", {"user_name=u", "lc_ctype=UTF8"}},
    };
    TDatabase& database = AssignDatabase(false);
    // A leftover line that no expected list contains: CONNECT must replace the old parameters, not
    // add to them. Later cases start from the lines the case before them left.
    database.DBParams().Add("num_buffers=100");
    AnswerErrors(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clauses);
        // The list grows over all runs, so it is emptied for the count of one error per case.
        errors_.clear();
        Lines script = c.before;
        script.push_back("CONNECT '" + Nowhere() + "' " + c.clauses + ";");
        Run(script);
        EXPECT_EQ(database.DBName(), Nowhere());
        // The name and the lines are checked although the attach failed: they are set before the
        // server is asked and stay after its refusal.
        EXPECT_EQ(database.DBParams().Lines(), c.params);
        EXPECT_FALSE(database.Connected());
        ASSERT_EQ(errors_.size(), 1u) << "the server refuses a missing database";
        EXPECT_FALSE(errors_[0].doRollBackOnEntry);
        EXPECT_TRUE(errors_[0].stopOnEntry);
        // CONNECT is the last line of the script and statements count from 1, so its number is the
        // script's size: 2 where a SET NAMES comes first.
        EXPECT_EQ(errors_[0].statementNo, static_cast<int>(script.size()));
    }
}

TEST_F(ConnectionCommands, ConnectAttachesWithTheDialectAndTheSetNamesCharacterSet)
{
    TDatabase& database = AssignDatabase(false);
    database.DBParams().Add("num_buffers=100");
    Run({"SET NAMES win1252;", "SET SQL DIALECT 1;", "CONNECT '" + DBName() + "' " + Credentials() + ";",
         "INSERT INTO T VALUES (1);", "COMMIT;"});
    ASSERT_TRUE(database.Connected()) << "a connection assigned from outside stays attached";
    EXPECT_EQ(database.DBName(), DBName());
    EXPECT_EQ(database.DBParams().Lines(),
              (Lines{"user_name=" + server_.user, "password=" + server_.password, "lc_ctype=WIN1252"}));
    EXPECT_EQ(database.SQLDialect(), 1);
    // Asks the server about this very attachment, which shows that the character set took effect
    // there and does not merely stand in the parameter lines.
    EXPECT_EQ(QueryValue(database, "SELECT MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS "
                                   "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              "53");
    EXPECT_EQ(CommittedIds(), "1");
    // An assigned connection is not owned by the component, which is why the end of the run left
    // it attached.
    EXPECT_FALSE(scripter_->OwnsDatabase());
}

TEST_F(ConnectionCommands, ConnectWhileAttachedRollsBackAndAttachesUnderTheNewName)
{
    TDatabase& database = AssignDatabase();
    // The first INSERT is still uncommitted when CONNECT comes. Were it committed at that point,
    // the id 1 would show up beside the 2.
    Run({"INSERT INTO T VALUES (1);", "CONNECT '" + DBName() + "' " + Credentials() + ";",
         "INSERT INTO T VALUES (2);", "COMMIT;"});
    EXPECT_TRUE(database.Connected());
    EXPECT_EQ(CommittedIds(), "2");
}

TEST_F(ConnectionCommands, ARefusedConnectIsRoutedOnceWithoutRollbackOrRaisedWithoutAHandler)
{
    TDatabase& database = AssignDatabase(false);
    AnswerErrors(true, true);
    // The INSERT is there to prove the stop: had it been reached, a second event would have been
    // recorded.
    Run({"CONNECT '" + Nowhere() + "' " + Credentials() + ";", "INSERT INTO T VALUES (1);"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].statementNo, 1);
    EXPECT_EQ(errors_[0].line, 1);
    EXPECT_FALSE(errors_[0].doRollBackOnEntry);
    // The access layer names the owners of the component whose call failed.
    EXPECT_EQ(errors_[0].msg.substr(0, errors_[0].msg.find('\n')), "Form1:");
    EXPECT_EQ(events_.size(), 1u) << "the stop ends the run";
    EXPECT_TRUE(scripter_->Stopped());
    EXPECT_FALSE(database.Connected());

    // With no handler to ask, the same refusal leaves Run as an exception.
    scripter_->OnExecuteError = nullptr;
    EXPECT_THROW(Run({"CONNECT '" + Nowhere() + "' " + Credentials() + ";"}), EServerError);
    // The stop of the run before does not stick: a new run clears it, and a raised error does not
    // set it.
    EXPECT_FALSE(scripter_->Stopped());
}

TEST_F(ConnectionCommands, TheDialectIsRefusedRoutedAtConnectAndUnroutedAtCreate)
{
    AssignDatabase(false);
    AnswerErrors(true, true);
    Run({"SET SQL DIALECT 0;", "CONNECT '" + DBName() + "' " + Credentials() + ";"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].msg, "SQL Dialect invalid");
    // The refusal comes from the client side and carries a client error code, though it is routed
    // like an error of the server.
    EXPECT_EQ(errors_[0].sqlCode, ceInvalidDialect);
    EXPECT_FALSE(errors_[0].doRollBackOnEntry);

    // Emptied so that the check after the second run speaks of that run alone.
    errors_.clear();
    auto file = Scratch();
    // The handler is still in place here, yet the same error from CREATE DATABASE passes it by and
    // leaves Run.
    try {
        Run({"SET SQL DIALECT 0;", "CREATE DATABASE '" + file->Address() + "' " + Credentials() + ";"});
        FAIL();
    } catch (const EClientError& error) {
        EXPECT_EQ(error.Message, "SQL Dialect invalid");
    }
    EXPECT_TRUE(errors_.empty());
    // The dialect is refused before the server is asked to create anything.
    EXPECT_FALSE(file->Exists());
}

TEST_F(ConnectionCommands, WithNoDatabaseConnectMakesAConnectionThatTheRunsEndCommitsAndReleases)
{
    bool ownedDuringRun = false;
    onBefore_ = [&](const TStatementDesc& desc) {
        // Has to be read while a statement runs, since the connection is gone again when Run
        // returns.
        if (desc.Kind == TStatementKind::stDML) ownedDuringRun = scripter_->OwnsDatabase();
    };
    // The script has no COMMIT, so the committed id found afterwards is the work of the run's end.
    Run({"CONNECT '" + DBName() + "' " + Credentials() + ";", "INSERT INTO T VALUES (1);"});
    EXPECT_TRUE(ownedDuringRun);
    EXPECT_FALSE(scripter_->OwnsDatabase());
    EXPECT_EQ(scripter_->Database(), nullptr);
    EXPECT_EQ(CommittedIds(), "1");
    EXPECT_TRUE(form_->Components().size() == 1) << "only the component is left on the window";

    // A connection of its own has no name to fall back on.
    AnswerErrors(true, true);
    Run({"CONNECT;"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].msg, "Database name is missing.");
    // The connection made for the failed CONNECT is not left behind either.
    EXPECT_EQ(scripter_->Database(), nullptr);
}

TEST_F(ConnectionCommands, DisconnectRollsBackAndReconnectCommitsFirst)
{
    TDatabase& database = AssignDatabase();
    // The second DISCONNECT finds the connection already closed and must pass without an error.
    Run({"INSERT INTO T VALUES (1);", "DISCONNECT;", "DISCONNECT;"});
    EXPECT_FALSE(database.Connected());
    EXPECT_EQ(CommittedIds(), "");

    // RECONNECT is the last statement and nothing commits before it, so the id 2 can have been
    // kept by RECONNECT itself.
    Run({"CONNECT '" + DBName() + "' " + Credentials() + ";", "INSERT INTO T VALUES (2);", "RECONNECT;"});
    EXPECT_TRUE(database.Connected());
    EXPECT_FALSE(scripter_->EffectiveTransaction()->Active());
    EXPECT_EQ(CommittedIds(), "2");

    // Without a connection both do nothing.
    scripter_->SetDatabase(nullptr);
    Run({"DISCONNECT;", "RECONNECT;"});
    // The events add up over the three runs of the test: 3 + 3 + 2 = 8, so the statements that did
    // nothing were reported as well.
    EXPECT_EQ(events_.size(), 8u);
}

TEST_F(ConnectionCommands, CreateDatabaseReconnectsWithForcedWritesOffUntilTheRunsEnd)
{
    auto file = Scratch();
    std::vector<std::string> paramsAfterCreate;
    std::optional<std::string> forcedWritesDuringRun;
    // Waits for CREATE TABLE, the first statement after CREATE DATABASE, whose own kind is a
    // different one. By then the reconnection has taken place.
    onBefore_ = [&](const TStatementDesc& desc) {
        if (desc.Kind != TStatementKind::stCreate) return;
        paramsAfterCreate = scripter_->Database()->DBParams().Lines();
        forcedWritesDuringRun =
            QueryValue(*scripter_->Database(), "SELECT MON$FORCED_WRITES FROM MON$DATABASE");
    };
    // No Database: the component makes its own, and the run's end releases it.
    Run({"CREATE DATABASE '" + file->Address() + "' USER '" + server_.user + "'",
         "  PASSWORD '" + server_.password + "' PAGE_SIZE 8192;", "CREATE TABLE X (A INTEGER);",
         "INSERT INTO X VALUES (7);", "COMMIT;", "INSERT INTO X VALUES (8);"});
    EXPECT_TRUE(file->Exists());
    // After the reconnection the lines are name=value pairs; PAGE_SIZE served the creation and is
    // not among them.
    EXPECT_EQ(paramsAfterCreate,
              (Lines{"user_name=" + server_.user, "password=" + server_.password, "force_write=0"}));
    EXPECT_EQ(forcedWritesDuringRun, "0");
    // Still true after the run, although forced writes are on in the file again by then: it tells
    // that the run had turned them off, not how the file stands now.
    EXPECT_TRUE(scripter_->ForcedWritesOff());
    EXPECT_FALSE(scripter_->OwnsDatabase());
    EXPECT_EQ(scripter_->Database(), nullptr);

    auto created = Attach(file->Address());
    EXPECT_EQ(QueryValue(*created, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), "1")
        << "the run's end attached again with force_write=1";
    EXPECT_EQ(QueryValue(*created, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "8192")
        << "the second parameter line reached the server";
    EXPECT_EQ(QueryValue(*created, "SELECT LIST(A) FROM (SELECT A FROM X ORDER BY A)"), "7,8")
        << "the reconnection at the run's end keeps the work after the script's last COMMIT";
    // Removes the database file through the test's own attachment, as the component has released
    // its connection.
    created->DropDatabase();
}

// The end of an INPUT command reconnects too, and must not lose what the
// file ran: the INPUT releases a connection of the component's own, so the
// script's COMMIT after it finds nothing left to commit.
TEST_F(ConnectionCommands, TheReconnectionsAfterCreateDatabaseKeepTheWorkOfAnInputFile)
{
    // The file has no COMMIT of its own, so its two rows survive only if the end of the INPUT
    // commits them.
    const std::string input = WriteFile(
        "g.sql", "CREATE TABLE T2 (A INTEGER);\nINSERT INTO T2 VALUES (1);\nINSERT INTO T2 VALUES (2);\n");
    // The two passes differ in who owns the connection, and so in what is left of it after the
    // INPUT.
    for (const bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "assigned Database" : "own connection");
        auto file = Scratch();
        TDatabase* database = nullptr;
        if (assigned) {
            // The form is the owner, but the pass deletes the object by hand when it is done.
            database = new TDatabase(form_.get());
            scripter_->SetDatabase(database);
        }
        int afterEvents = 0;
        scripter_->AfterStatementExecute = [&](TComponent*, int, int, const TStatementDesc&, TStrings*) {
            ++afterEvents;
        };
        std::optional<std::string> forcedWritesAfterInput;
        std::vector<std::string> paramsAfterInput;
        onBefore_ = [&](const TStatementDesc& desc) {
            // The first COMMIT seen is the script's own, right after the INPUT. In the pass
            // without an assigned Database there is no connection to ask by then, and both results
            // stay empty.
            if (desc.Kind != TStatementKind::stCommit || !scripter_->Database()) return;
            forcedWritesAfterInput =
                QueryValue(*scripter_->Database(), "SELECT MON$FORCED_WRITES FROM MON$DATABASE");
            paramsAfterInput = scripter_->Database()->DBParams().Lines();
        };
        Run({"CREATE DATABASE '" + file->Address() + "' " + Credentials() + ";", "INPUT '" + input + "';",
             "COMMIT;"});
        EXPECT_EQ(afterEvents, 3);
        EXPECT_TRUE(scripter_->ForcedWritesOff());
        if (assigned) {
            EXPECT_EQ(forcedWritesAfterInput, "1") << "the end of the INPUT turned forced writes back on";
            EXPECT_EQ(paramsAfterInput, (Lines{"user_name=" + server_.user, "password=" + server_.password,
                                               "force_write=1", "no_reserve=0"}));
            EXPECT_TRUE(database->Connected());
        } else {
            EXPECT_EQ(scripter_->Database(), nullptr) << "the end of the INPUT released the connection";
        }

        auto created = Attach(file->Address());
        EXPECT_EQ(QueryValue(*created, "SELECT LIST(A) FROM (SELECT A FROM T2 ORDER BY A)"), "1,2");
        EXPECT_EQ(QueryValue(*created, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), "1");
        // Firebird does not drop a database that another attachment still uses, so the assigned
        // one is closed first.
        if (database) database->SetConnected(false);
        created->DropDatabase();
        // Taken from the component before the delete, so that it never holds a pointer to a
        // deleted connection.
        scripter_->SetDatabase(nullptr);
        delete database;
        // The lambda refers to variables of this pass and must not be called once they are gone.
        onBefore_ = nullptr;
    }
}

// A commit that the server refuses before the reconnection is no error of
// a statement: as with RECONNECT, it leaves the run unrouted, and nothing
// of the refused work is kept.
TEST_F(ConnectionCommands, ARefusedCommitBeforeTheReconnectionLeavesTheRunUnrouted)
{
    auto file = Scratch();
    AnswerErrors(false, false);
    auto* database = new TDatabase(form_.get());
    scripter_->SetDatabase(database);
    try {
        // The trigger turns down any commit while X holds 99. Both INSERTs are accepted, so the
        // refusal arrives with the commit at the end of the run, when no statement is being
        // executed. SET TERM is needed for the ";" inside the trigger's body.
        Run({"CREATE DATABASE '" + file->Address() + "' " + Credentials() + ";",
             "CREATE TABLE X (A INTEGER);", "CREATE EXCEPTION REFUSED 'commit refused';", "SET TERM ^ ;",
             "CREATE TRIGGER NO_99 ON TRANSACTION COMMIT AS BEGIN",
             "  IF (EXISTS (SELECT * FROM X WHERE A = 99)) THEN EXCEPTION REFUSED;", "END^", "SET TERM ; ^",
             "INSERT INTO X VALUES (1);", "INSERT INTO X VALUES (99);"});
        FAIL() << "the refused commit did not leave the run";
    } catch (const EServerError& error) {
        EXPECT_NE(error.Message.find("REFUSED"), std::string::npos) << error.Message;
    }
    EXPECT_TRUE(errors_.empty()) << "not routed";
    EXPECT_FALSE(scripter_->Stopped());
    EXPECT_TRUE(database->Connected()) << "the reconnection did not come";
    // Still the value from after CREATE DATABASE; the reconnection that would turn forced writes
    // on was not reached.
    EXPECT_EQ(database->DBParams().Value("force_write"), "0");

    // The refused rows are still in an open transaction. They have to be rolled back, because
    // another commit would fail on the 99 again.
    scripter_->EffectiveTransaction()->Rollback();
    database->SetConnected(false);
    auto created = Attach(file->Address());
    // The table is there but empty: the row 1 was lost together with the 99, since both were in
    // the refused transaction.
    EXPECT_EQ(QueryValue(*created, "SELECT COUNT(*) FROM X"), "0");
    created->DropDatabase();
}

TEST_F(ConnectionCommands, CreateDatabaseInAnotherCharacterSetStaysAsCreatedAndDropDatabaseDeletesIt)
{
    auto file = Scratch();
    auto* database = new TDatabase(form_.get());
    // Named because the error message checked at the end of the test begins with the names of the
    // owner and the connection.
    database->Name = "Database2";
    scripter_->SetDatabase(database);
    AnswerErrors(true, true);
    std::vector<std::string> paramsAfterCreate;
    bool connectedAfterCreate = false;
    // Records the state just before DROP DATABASE closes the connection. The second condition
    // keeps that first record when the test's second DROP DATABASE comes by.
    onBefore_ = [&](const TStatementDesc& desc) {
        if (desc.Kind != TStatementKind::stDropDatabase || connectedAfterCreate) return;
        paramsAfterCreate = database->DBParams().Lines();
        connectedAfterCreate = database->Connected();
    };
    Run({"CREATE DATABASE '" + file->Address() + "' USER '" + server_.user + "'",
         "PASSWORD '" + server_.password + "' SET NAMES 'WIN1252' DEFAULT CHARACTER SET WIN1252;",
         "DROP DATABASE;"});
    EXPECT_TRUE(connectedAfterCreate);
    // The two lines are split as the script splits them, with the closing ";" removed.
    EXPECT_EQ(paramsAfterCreate, (Lines{"USER '" + server_.user + "'",
                                        "PASSWORD '" + server_.password +
                                            "' SET NAMES 'WIN1252' DEFAULT CHARACTER SET WIN1252"}))
        << "the create's parameter text, not name=value lines";
    // Without a reconnection forced writes were never turned off, and the run's end has nothing to
    // turn back on.
    EXPECT_FALSE(scripter_->ForcedWritesOff());
    EXPECT_FALSE(database->Connected());
    EXPECT_FALSE(file->Exists());

    try {
        // The connection is still assigned but closed now, so this fails in the client, and leaves
        // Run although a handler is set.
        Run({"DROP DATABASE;"});
        FAIL();
    } catch (const EClientError& error) {
        EXPECT_EQ(error.Message, "Form1.Database2: Cannot perform operation -- DB is not open.");
    }
    EXPECT_TRUE(errors_.empty()) << "DROP DATABASE is not routed";
}

TEST_F(ConnectionCommands, AFailedCreateIsRoutedAndLeavesTheConnectionDetached)
{
    TDatabase& database = AssignDatabase();
    AnswerErrors(true, true);
    // The test's own database is there already.
    Run({"CREATE DATABASE '" + DBName() + "' " + Credentials() + ";", "INSERT INTO T VALUES (1);"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(errors_[0].doRollBackOnEntry);
    // The handler gets the statement's text without its ";".
    EXPECT_EQ(errors_[0].statement, Lines{"CREATE DATABASE '" + DBName() + "' " + Credentials()});
    EXPECT_EQ(events_.size(), 1u);
    // It was attached when the run began: CREATE DATABASE closes the old connection first, and a
    // failure does not bring it back.
    EXPECT_FALSE(database.Connected());
    // The lines keep the text of the failed CREATE, so a later attach has to set its parameters
    // anew.
    EXPECT_EQ(database.DBParams().Lines(), Lines{Credentials()});
}

TEST_F(ConnectionCommands, DropDatabaseWithoutADatabaseFailsWithoutTouchingTheServer)
{
    AnswerErrors(true, true);
    try {
        Run({"DROP DATABASE;"});
        // FAIL records the failure and returns from the test; it throws nothing that the handlers
        // after it could catch.
        FAIL();
    } catch (const EDatabaseError&) {
        FAIL() << "not a database error";
    } catch (const Exception& error) {
        // A plain Exception raised before any connection is used. The handler for EDatabaseError
        // stands first, as this broader one would otherwise take those errors too.
        EXPECT_EQ(error.Message, "DROP DATABASE: the script component has no Database to drop");
    }
    EXPECT_TRUE(errors_.empty());
}

} // namespace
