// TDatabase: creating a database from its name and parameter lines, what the
// create learns of the server and the attachment, dropping, and the
// attachment parameters that turn forced writes and space reservation off.
#include "FirebirdFixture.h"

#include <gtest/gtest.h>

namespace {

using fbtest::FirebirdTest;
using fbtest::ScratchDatabaseFile;

// Fixture for tests that make database files of their own. Scratch picks the file and Creator
// builds a connection for it that is still detached, so a test can set more on it before
// CreateDatabase sends anything. The server's address and login come from server_ in the base
// fixture.
class DatabaseCreate : public FirebirdTest {
protected:
    // The file is named after the running test, so tests don't share one. A test that makes
    // several files must also vary the suffix: the character set test passes "4", "3" and "53".
    std::unique_ptr<ScratchDatabaseFile> Scratch(const std::string& suffix)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::make_unique<ScratchDatabaseFile>(server_, std::string(info->name()) + suffix);
    }

    // A detached connection named after `file` whose parameter lines are the
    // create statement's clauses.
    std::unique_ptr<TDatabase> Creator(const ScratchDatabaseFile& file,
                                       const std::vector<std::string>& extra = {})
    {
        // Without an owner component the returned unique_ptr is the only one to delete the
        // connection.
        auto database = std::make_unique<TDatabase>(nullptr);
        database->SetDBName(file.Address());
        database->DBParams().Add("USER '" + server_.user + "'");
        database->DBParams().Add("PASSWORD '" + server_.password + "'");
        for (const std::string& line : extra)
            database->DBParams().Add(line);
        return database;
    }
};

TEST_F(DatabaseCreate, CreatesFromTheParameterLinesAndStaysAttached)
{
    auto file = Scratch("");
    auto database = Creator(*file, {"PAGE_SIZE 8192", "DEFAULT CHARACTER SET WIN1252"});
    // A new TDatabase has dialect 3, so 1 shows that the setting really reaches both the
    // attachment and the new file. It must be set before the create.
    database->SetSQLDialect(1);
    database->CreateDatabase();
    // An assertion rather than an expectation, because the queries below need a live attachment.
    ASSERT_TRUE(database->Connected());
    EXPECT_TRUE(file->Exists());
    EXPECT_EQ(database->Attachment().dialect, 1);
    // The page size, dialect and character set are asked of the server, so they show what was
    // created and not what the object remembers.
    EXPECT_EQ(QueryValue(*database, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "8192");
    EXPECT_EQ(QueryValue(*database, "SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "1");
    EXPECT_EQ(QueryValue(*database, "SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "WIN1252");
    // Firebird 3 writes on-disk structure 12 and the create's attachment
    // names no character set.
    EXPECT_EQ(database->AttachmentCharSet(), 0);
    EXPECT_TRUE(database->UnicodeCapable());

    database->DropDatabase();
    EXPECT_FALSE(database->Connected());
    EXPECT_FALSE(file->Exists());
}

TEST_F(DatabaseCreate, TheCapabilityFlagFollowsTheAttachmentsCharacterSet)
{
    struct Case {
        const char* names;
        int charSet;
        bool capable;
    };
    // The numbers are the server's ids for the character sets. Both Unicode sets give a capable
    // attachment and WIN1252 does not, although the server behind all three is the same.
    const Case cases[] = {{"SET NAMES 'UTF8'", 4, true},
                          {"SET NAMES 'UNICODE_FSS'", 3, true},
                          {"SET NAMES 'WIN1252'", 53, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        // The id goes into the file name, so no case meets the file of the one before.
        auto file = Scratch(std::to_string(c.charSet));
        auto database = Creator(*file, {c.names});
        database->CreateDatabase();
        EXPECT_EQ(database->AttachmentCharSet(), c.charSet);
        EXPECT_EQ(database->UnicodeCapable(), c.capable);
        database->DropDatabase();
    }
}

TEST_F(DatabaseCreate, AFailedCreateIsAServerErrorAndLeavesTheConnectionDetached)
{
    // The fixture's own database already exists.
    auto database = std::make_unique<TDatabase>(nullptr);
    database->Name = "Database1";
    // Creator takes only scratch files, so the connection is put together by hand here to point at
    // a file that is already there.
    database->SetDBName(DBName());
    database->DBParams().Add("USER '" + server_.user + "'");
    database->DBParams().Add("PASSWORD '" + server_.password + "'");
    try {
        database->CreateDatabase();
        FAIL() << "created over an existing file";
    } catch (const EServerError& error) {
        EXPECT_NE(error.Message.find("exists"), std::string::npos) << error.Message;
    }
    EXPECT_FALSE(database->Connected());
    EXPECT_FALSE(database->UnicodeCapable());

    // A text that is no create statement is the server's to refuse.
    auto file = Scratch("");
    // The unknown clause makes the server reject the whole statement, so no file may appear even
    // though the name and login are good.
    auto bogus = Creator(*file, {"NO_SUCH_CLAUSE 1"});
    EXPECT_THROW(bogus->CreateDatabase(), EServerError);
    EXPECT_FALSE(bogus->Connected());
    EXPECT_FALSE(file->Exists());
}

TEST_F(DatabaseCreate, ATextHoldingANulByteIsRefusedBeforeTheServer)
{
    auto file = Scratch("");
    // The length is passed explicitly because a string built from the bare literal would end at
    // the first NUL and the test would send a valid clause.
    auto database = Creator(*file, {std::string("PAGE_SIZE 8192\0 LENGTH 1", 25)});
    try {
        database->CreateDatabase();
        FAIL() << "created";
    } catch (const EClientError& error) {
        EXPECT_EQ(error.SQLCode, ceNulInStatement);
        // The position counts parameter lines: USER is 1, PASSWORD 2 and this clause 3. "PAGE_SIZE
        // 8192" has 14 characters, so the NUL stands in column 15.
        EXPECT_NE(error.Message.find("NUL byte at line 3, column 15."), std::string::npos) << error.Message;
    }
    EXPECT_FALSE(database->Connected());
    EXPECT_FALSE(file->Exists());
}

TEST_F(DatabaseCreate, CreateIsRefusedWhileConnected)
{
    auto database = Connect();
    try {
        database->CreateDatabase();
        FAIL();
    } catch (const EClientError& error) {
        EXPECT_EQ(error.Message, "Cannot perform operation -- DB is currently open.");
    }
    // The refusal must not cost the caller the connection that was already open.
    EXPECT_TRUE(database->Connected());
}

TEST_F(DatabaseCreate, DropOfADetachedConnectionNamesItsOwners)
{
    struct Case {
        std::vector<std::string> owners; // outermost first
        std::string name;
        std::string expected;
    };
    // Names are joined from the outermost owner inwards, and an empty name adds no dot: Form1 and
    // SqlScripter1 around an unnamed database give "Form1.SqlScripter1". With no names at all the
    // message starts with the bare colon.
    const Case cases[] = {{{"Form1"}, "Database1", "Form1.Database1"},
                          {{"Form1", "SqlScripter1"}, "", "Form1.SqlScripter1"},
                          {{}, "Database1", "Database1"},
                          {{}, "", ""}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<TComponent>> chain;
        TComponent* owner = nullptr;
        for (const std::string& name : c.owners) {
            // Each component is owned by the one made before it, and the vector holds them too.
            // Destroying an outer one first would take the inner ones with it while the vector
            // still points at them, hence the removal from the back.
            chain.push_back(std::make_unique<TComponent>(owner));
            chain.back()->Name = name;
            owner = chain.back().get();
        }
        auto* database = new TDatabase(owner);
        // With an owner, the database is deleted by that owner and this pointer stays null, since
        // holding it here as well would delete it twice. Only the cases without owners need it.
        std::unique_ptr<TDatabase> unowned(owner ? nullptr : database);
        database->Name = c.name;
        try {
            database->DropDatabase();
            ADD_FAILURE() << c.expected;
        } catch (const EClientError& error) {
            EXPECT_EQ(error.Message, c.expected + ": Cannot perform operation -- DB is not open.");
            EXPECT_EQ(error.SQLCode, ceDatabaseClosed);
        }
        // Owned components go with their owners, innermost first.
        while (!chain.empty())
            chain.pop_back();
    }
}

TEST_F(DatabaseCreate, DropEndsTheTransactionsStillOpenOnTheConnection)
{
    auto file = Scratch("");
    auto database = Creator(*file);
    database->CreateDatabase();
    // Declared after the database, so it is destroyed first and never outlives the connection it
    // refers to.
    TTransaction transaction(nullptr);
    transaction.SetDefaultDatabase(database.get());
    transaction.StartTransaction();
    database->DropDatabase();
    EXPECT_FALSE(transaction.Active());
    EXPECT_FALSE(file->Exists());
}

TEST_F(FirebirdTest, ForcedWritesAndSpaceReservationFollowTheirParameterLines)
{
    struct Case {
        const char* forceWrite;
        const char* noReserve;
        const char* forcedWrites; // MON$FORCED_WRITES
        const char* reserveSpace; // MON$RESERVE_SPACE
    };
    // The second parameter is the negative of what the server reports: no_reserve=1 gives
    // MON$RESERVE_SPACE 0. The two cases ask for opposite values, so a line that was ignored would
    // fail one of them whatever the server's default is.
    const Case cases[] = {{"0", "1", "0", "0"}, {"1", "0", "1", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("force_write=") + c.forceWrite + ", no_reserve=" + c.noReserve);
        auto database = NewDatabase();
        database->DBParams().SetValue("force_write", c.forceWrite);
        database->DBParams().SetValue("no_reserve", c.noReserve);
        // Both settings are stored in the database itself, so connecting once is enough to write
        // them and they outlast the disconnect.
        database->SetConnected(true);
        database->SetConnected(false);
        // A fresh connection without the lines sees what the header now holds.
        auto checker = Connect();
        EXPECT_EQ(QueryValue(*checker, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), c.forcedWrites);
        EXPECT_EQ(QueryValue(*checker, "SELECT MON$RESERVE_SPACE FROM MON$DATABASE"), c.reserveSpace);
    }
}

} // namespace
