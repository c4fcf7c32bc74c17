// TDatabase: connecting, the refusals and their words, and the attachment
// parameters.
#include "FirebirdFixture.h"

#include <gtest/gtest.h>

namespace {

using fbtest::FirebirdTest;

// Runs the action and compares the whole message and the code, not just the exception's type. An
// error of another type isn't caught here and fails the calling test.
template <typename Action> void ExpectClientError(Action action, const std::string& message, int sqlCode)
{
    try {
        action();
        ADD_FAILURE() << "no error; expected \"" << message << "\"";
    } catch (const EClientError& error) {
        EXPECT_EQ(error.Message, message);
        EXPECT_EQ(error.SQLCode, sqlCode);
    }
}

// Each step removes the cause of one refusal to get to the next: first no name, then an unknown
// parameter, then a library that can't be loaded. None of them gets as far as the network.
TEST(Database, RefusalsNeedNoServer)
{
    TDatabase database(nullptr);
    ExpectClientError([&] { database.SetConnected(true); }, "Database name is missing.",
                      ceDatabaseNameMissing);
    EXPECT_FALSE(database.Connected());

    // A refused dialect must leave the old value standing, which is why 3 is still expected after
    // both tries.
    for (int dialect : {0, -1})
        ExpectClientError([&] { database.SetSQLDialect(dialect); }, "SQL Dialect invalid", ceInvalidDialect);
    EXPECT_EQ(database.SQLDialect(), 3);
    database.SetSQLDialect(1);
    EXPECT_EQ(database.SQLDialect(), 1);

    // The name only has to be there, to get past the missing-name check. Nothing needs to listen
    // at that address.
    database.SetDBName("127.0.0.1/1:/nowhere.fdb");
    database.DBParams().Add("bogus=1");
    ExpectClientError([&] { database.SetConnected(true); }, "DPB Constant (bogus) is unknown.",
                      ceUnknownDpbConstant);
    EXPECT_FALSE(database.Connected());

    // Takes the bogus line away again, so that the library is the only thing left to fail.
    database.DBParams().Clear();
    database.LibraryName = "nosuchlib.so";
    try {
        database.SetConnected(true);
        ADD_FAILURE() << "connected without a client library";
    } catch (const EDatabaseError& error) {
        // A library that can't be loaded must be told apart from a database error, so this type
        // fails the test whatever its text. The handler below expects another kind of Exception.
        ADD_FAILURE() << "a database error for a missing library: " << error.Message;
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "Can't load library nosuchlib.so ");
    }
    EXPECT_FALSE(database.Connected());
    // Disconnecting what is not connected does nothing.
    database.SetConnected(false);
}

TEST(Database, ConnectParamsAreLinesOfDBParams)
{
    TDatabase database(nullptr);
    // The object is held by value, yet what its setters write turns up in DBParams(). It is a view
    // of the database's lines and keeps no parameters of its own.
    TConnectParams params = database.ConnectParams();
    params.SetUserName("SYSDBA");
    params.SetPassword("secret");
    params.SetRoleName("SEEDER");
    // Only ASCII letters are raised to upper case: the final b becomes B while the bytes of ä stay
    // as they are.
    params.SetCharSet("win1252-äb");
    EXPECT_EQ(database.DBParams().Lines(),
              (std::vector<std::string>{"user_name=SYSDBA", "password=secret", "sql_role_name=SEEDER",
                                        "lc_ctype=WIN1252-äB"}));
    EXPECT_EQ(params.CharSet(), "WIN1252-äB");
    // An empty value removes the line instead of leaving "password=", and a new character set
    // replaces its line rather than adding a second. Four lines therefore become three, with
    // lc_ctype still last.
    params.SetPassword("");
    params.SetCharSet("utf8");
    EXPECT_EQ(database.DBParams().Lines(),
              (std::vector<std::string>{"user_name=SYSDBA", "sql_role_name=SEEDER", "lc_ctype=UTF8"}));
}

TEST_F(FirebirdTest, ConnectsAndDisconnects)
{
    auto database = NewDatabase();
    // A parameter may be written with the isc_dpb_ prefix or without it, as the next line does,
    // and both must be accepted.
    database->DBParams().Add("isc_dpb_force_write=1");
    database->DBParams().Add("no_reserve=0");
    database->DBParams().Add("lc_ctype=NONE");
    database->SetConnected(true);
    EXPECT_TRUE(database->Connected());
    // Connecting again does nothing.
    database->SetConnected(true);
    EXPECT_EQ(QueryValue(*database, "select mon$sql_dialect from mon$database"), "3");
    EXPECT_EQ(QueryValue(*database, "select trim(mon$user) from mon$attachments where mon$attachment_id = "
                                    "current_connection"),
              server_.user);
    database->SetConnected(false);
    EXPECT_FALSE(database->Connected());
    // The same object must be able to connect again from the lines it already has.
    database->SetConnected(true);
    EXPECT_TRUE(database->Connected());
}

TEST_F(FirebirdTest, DialectGoesWithTheAttachmentAndItsStatements)
{
    auto database = NewDatabase();
    // Set before connecting, because the dialect has to go with the attachment as well as with
    // each statement. Under dialect 3 the quoted abc would be read as a column name and the insert
    // would fail.
    database->SetSQLDialect(1);
    database->SetConnected(true);
    // Only dialect 1 reads a double-quoted text as a string.
    Execute(*database, {"create table t (s varchar(10))", "insert into t values (\"abc\")"});
    EXPECT_EQ(QueryValue(*database, "select s from t"), "abc");
}

TEST_F(FirebirdTest, DBNameCannotChangeWhileConnected)
{
    auto database = Connect();
    ExpectClientError([&] { database->SetDBName(DBName() + "x"); },
                      "Cannot perform operation -- DB is currently open.", ceDatabaseOpen);
    // The same text is no change.
    database->SetDBName(DBName());
    EXPECT_EQ(database->DBName(), DBName());
    EXPECT_TRUE(database->Connected());
    database->SetConnected(false);
    // Once disconnected the name may change freely. No connection is tried, so the file need not
    // exist.
    database->SetDBName(DBName() + "x");
    EXPECT_EQ(database->DBName(), DBName() + "x");
}

TEST_F(FirebirdTest, WrongPasswordIsAServerErrorAndLeavesTheDatabaseClosed)
{
    // Declared before the database it owns, so the unique_ptr deletes the database first and the
    // form has nothing left to delete.
    TComponent form(nullptr);
    form.Name = "Form1";
    auto database = NewDatabase(&form);
    database->ConnectParams().SetPassword(server_.password + "wrong");
    try {
        database->SetConnected(true);
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const EServerError& error) {
        EXPECT_EQ(error.SQLCode, -902);
        // The first line holds only the owner's name and a colon, and the server's own words start
        // on the next line. Of those only "password" is looked for.
        EXPECT_EQ(error.Message.substr(0, error.Message.find('\n')), "Form1:");
        EXPECT_NE(error.Message.find("password"), std::string::npos) << error.Message;
    }
    EXPECT_FALSE(database->Connected());
}

TEST_F(FirebirdTest, MissingDatabaseIsAServerError)
{
    auto database = NewDatabase();
    database->SetDBName(server_.Address(server_.dir + "/does-not-exist.fdb"));
    EXPECT_THROW(database->SetConnected(true), EServerError);
    EXPECT_FALSE(database->Connected());
}

} // namespace
