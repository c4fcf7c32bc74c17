// Tests against the throwaway server that scripts/firebird-test-server
// starts (./test does): each test gets a database of its own, named after
// it, created through the client API and dropped when the test ends.
#pragma once

#include "Database.h"
#include "DatabaseErrors.h"
#include "Query.h"
#include "Transaction.h"
#include "impl/FbClient.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace fbtest {

// The port is a string because it is only pasted into addresses. The folder must be reachable
// under the same path by the server and by this process: the server creates the files there, while
// the tests remove them and check for them directly.
struct Server {
    std::string host, port, user, password, dir;

    // The server that FB_TEST_* describe, if any.
    static std::optional<Server> FromEnvironment()
    {
        // getenv returns null for a variable that is not set, and a std::string must not be built
        // from null, so a missing variable becomes an empty string.
        auto get = [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        };
        // Aggregate initialisation goes by position, so this order has to match the order in which
        // the members are declared.
        Server server{get("FB_TEST_HOST"), get("FB_TEST_PORT"), get("FB_TEST_USER"), get("FB_TEST_PASSWORD"),
                      get("FB_TEST_DIR")};
        // The host alone decides whether a server is configured. Other missing variables stay
        // empty and show up later, when a connection is tried.
        if (server.host.empty()) return std::nullopt;
        return server;
    }

    // Host "h", port "1" and path "/d/a.fdb" give "h/1:/d/a.fdb".
    std::string Address(const std::string& path) const { return host + "/" + port + ":" + path; }
};

inline const fb::Client& Client()
{
    return fb::LoadClient("libfbclient.so.2");
}

// Turns a failed status into an exception that carries the server's message, prefixed with the
// step that failed. Call it before the same status vector is used for another call, which would
// overwrite the error.
inline void Check(const fb::Status& status, const char* what)
{
    if (!status.Failed()) return;
    TComponent source(nullptr);
    throw std::runtime_error(std::string(what) + ": " + fb::ServerError(Client(), status, source).Message);
}

// A database that exists for the guard's lifetime.
class DatabaseGuard {
public:
    DatabaseGuard(const Server& server, const std::string& path) : server_(server), path_(path)
    {
        // A run that died half-way may have left the file behind.
        std::filesystem::remove(path_);
        const std::string sql = "CREATE DATABASE '" + server_.Address(path_) + "' USER '" + server_.user +
                                "' PASSWORD '" + server_.password + "'";
        fb::Status status;
        // CREATE DATABASE runs without an existing attachment or transaction, so both handles
        // start at zero. On success the client stores the new attachment in db.
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        // A length of 0 tells the client that the text ends at its null character; the 3 is the
        // SQL dialect.
        Client().isc_dsql_execute_immediate(status.Vector(), &db, &tr, 0, sql.c_str(), 3, nullptr);
        Check(status, "CREATE DATABASE");
        // Creating the database also attaches to it. That attachment must go, or it would still be
        // open when the database is to be dropped.
        Client().isc_detach_database(status.Vector(), &db);
    }
    // A copy would try to drop the same database a second time.
    DatabaseGuard(const DatabaseGuard&) = delete;
    DatabaseGuard& operator=(const DatabaseGuard&) = delete;

    // The constructor kept no attachment, so dropping needs a new connection. Failures are caught
    // and reported as test failures, because an exception that leaves a destructor ends the whole
    // process.
    ~DatabaseGuard()
    {
        TDatabase database(nullptr);
        database.SetDBName(server_.Address(path_));
        database.ConnectParams().SetUserName(server_.user);
        database.ConnectParams().SetPassword(server_.password);
        try {
            database.SetConnected(true);
            fb::Status status;
            Client().isc_drop_database(status.Vector(), &database.Attachment().handle);
            Check(status, "DROP DATABASE");
            // After the drop the attachment no longer exists. Zeroing the handle keeps the
            // TDatabase destructor from closing it again. If the drop fails, Check throws first
            // and the handle stays with the component.
            database.Attachment().handle = 0;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "cannot drop " << path_ << ": " << error.what();
        }
    }

private:
    Server server_;
    std::string path_;
};

class FirebirdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto server = Server::FromEnvironment();
        // GTEST_SKIP returns from this function only. A derived SetUp that calls it must check
        // IsSkipped() before using the database, as guard_ is still null then.
        if (!server)
            GTEST_SKIP() << "FB_TEST_HOST is not set: these tests need the server that ./test starts "
                            "(scripts/firebird-test-server)";
        server_ = *server;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Names of parameterised tests contain "/", which would be taken for folders in the path.
        // "Suite/Case" therefore becomes "Suite_Case".
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        path_ = server_.dir + "/" + name + ".fdb";
        guard_ = std::make_unique<DatabaseGuard>(server_, path_);
    }

    // Derived fixtures close their connections first: a database with
    // attachments cannot be dropped.
    void TearDown() override { guard_.reset(); }

    std::string DBName() const { return server_.Address(path_); }

    // A connection to this test's database, not yet connected.
    std::unique_ptr<TDatabase> NewDatabase(TComponent* owner = nullptr) const
    {
        auto database = std::make_unique<TDatabase>(owner);
        database->SetDBName(DBName());
        database->ConnectParams().SetUserName(server_.user);
        database->ConnectParams().SetPassword(server_.password);
        return database;
    }

    // The caller owns the connection and must release it before TearDown. A local in the test body
    // does so by itself; a fixture member has to be reset.
    std::unique_ptr<TDatabase> Connect() const
    {
        auto database = NewDatabase();
        database->SetConnected(true);
        return database;
    }

    // Runs each statement in a transaction of its own and commits it.
    static void Execute(TDatabase& database, std::initializer_list<std::string> statements)
    {
        for (const std::string& text : statements) {
            // One transaction per statement matters for DDL: a table has to be committed before a
            // later statement can insert into it. The query is declared after the transaction and
            // so is destroyed before it.
            TTransaction transaction(nullptr);
            transaction.SetDefaultDatabase(&database);
            TQuery query(nullptr);
            query.SetDatabase(&database);
            query.SetTransaction(&transaction);
            TStringList lines;
            lines.Add(text);
            query.SetSQL(lines);
            transaction.StartTransaction();
            query.ExecQuery();
            transaction.Commit();
        }
    }

    // The first column of the first row, read in a transaction of its own
    // (so it sees what others committed); nullopt for NULL or no row.
    static std::optional<std::string> QueryValue(TDatabase& database, const std::string& sql)
    {
        TTransaction transaction(nullptr);
        transaction.SetDefaultDatabase(&database);
        transaction.StartTransaction();
        return QueryValue(database, transaction, sql);
    }

    // Reads through the client API within the caller's transaction, which must already be started,
    // so its uncommitted changes are visible too. The order is fixed: prepare fills in the
    // column's type and length, the buffer is sized from them, and only then can execute and fetch
    // run.
    static std::optional<std::string> QueryValue(TDatabase& database, TTransaction& transaction,
                                                 const std::string& sql)
    {
        const fb::Client& client = Client();
        fb::Attachment& attachment = database.Attachment();
        fb::StatementHandle statement(attachment);
        fb::Status status;
        client.isc_dsql_allocate_statement(status.Vector(), &attachment.handle, &statement.handle);
        Check(status, "allocate");
        fb::Sqlda output(1);
        const auto dialect = static_cast<unsigned short>(attachment.dialect);
        client.isc_dsql_prepare(status.Vector(), &transaction.Handle().handle, &statement.handle, 0,
                                sql.c_str(), dialect, output.get());
        Check(status, "prepare");
        XSQLVAR& var = output[0];
        // The lowest bit of sqltype says that the column may be NULL. Masking it turns 449 into
        // 448, which is SQL_VARYING, so the switch needs one case per type.
        const int type = var.sqltype & ~1;
        // sqllen leaves out the two-byte length that comes before VARCHAR data, so a column of 10
        // bytes needs 12.
        std::string buffer(static_cast<size_t>(var.sqllen) + 2, '\0');
        short indicator = 0;
        var.sqldata = buffer.data();
        var.sqlind = &indicator;
        client.isc_dsql_execute(status.Vector(), &transaction.Handle().handle, &statement.handle, dialect,
                                nullptr);
        Check(status, "execute");
        const ISC_STATUS fetched = client.isc_dsql_fetch(status.Vector(), &statement.handle, 1, output.get());
        // 100 means that there is no row. It is not an error, so it has to be handled before Check
        // looks at the status.
        if (fetched == 100) return std::nullopt;
        Check(status, "fetch");
        if (indicator < 0) return std::nullopt;
        switch (type) {
        case SQL_TEXT:
            // CHAR values arrive padded with blanks to the column's full length, and the padding
            // is kept. Expected values must include it.
            return buffer.substr(0, static_cast<size_t>(var.sqllen));
        case SQL_VARYING: {
            // The first two bytes hold the actual length and the text starts at offset 2; what
            // follows the text in the buffer is not part of the value.
            const auto length = static_cast<size_t>(*reinterpret_cast<const short*>(buffer.data()));
            return buffer.substr(2, length);
        }
        case SQL_SHORT:
            // The column's scale is not applied to integers: 1.50 in a NUMERIC(4,2) column comes
            // back as "150".
            return std::to_string(*reinterpret_cast<const short*>(buffer.data()));
        case SQL_LONG:
            return std::to_string(*reinterpret_cast<const ISC_LONG*>(buffer.data()));
        case SQL_INT64:
            return std::to_string(*reinterpret_cast<const ISC_INT64*>(buffer.data()));
        case SQL_BLOB:
            // The row holds just the blob's 8-byte id. The content is fetched separately, in the
            // same transaction.
            return ReadBlob(attachment, transaction, *reinterpret_cast<ISC_QUAD*>(buffer.data()));
        }
        throw std::runtime_error("QueryValue: column type " + std::to_string(type) + " not handled");
    }

    static std::string ReadBlob(fb::Attachment& attachment, TTransaction& transaction, ISC_QUAD id)
    {
        const fb::Client& client = Client();
        fb::BlobHandle blob(client);
        fb::Status status;
        client.isc_open_blob2(status.Vector(), &attachment.handle, &transaction.Handle().handle, &blob.handle,
                              &id, 0, nullptr);
        Check(status, "open blob");
        std::string content;
        // The client reports segment lengths in an unsigned short, so 65535 is the largest useful
        // buffer size.
        char segment[65535];
        for (;;) {
            unsigned short length = 0;
            const ISC_STATUS result =
                client.isc_get_segment(status.Vector(), &blob.handle, &length, sizeof segment, segment);
            if (result == isc_segstr_eof) break;
            // isc_segment means that the buffer was too small for the whole segment. The part
            // received is valid and the next call continues from there, so it is appended like a
            // complete one.
            if (result != 0 && result != isc_segment) Check(status, "get segment");
            content.append(segment, length);
        }
        client.isc_close_blob(status.Vector(), &blob.handle);
        Check(status, "close blob");
        // The blob is closed already; a zero handle leaves the wrapper nothing to close.
        blob.handle = 0;
        return content;
    }

    Server server_;
    std::string path_;
    std::unique_ptr<DatabaseGuard> guard_;
};

// A database file that a test makes through the code under test (CREATE
// DATABASE) under the server's folder: whatever the test leaves behind is
// removed when the guard ends.
class ScratchDatabaseFile {
public:
    ScratchDatabaseFile(const Server& server, const std::string& name)
        : path_(server.dir + "/" + name + ".fdb"), address_(server.Address(path_))
    {
        // CREATE DATABASE fails if the file exists, so a leftover from an earlier run has to go
        // first. Removing a file that is not there does nothing.
        std::filesystem::remove(path_);
    }
    ScratchDatabaseFile(const ScratchDatabaseFile&) = delete;
    ScratchDatabaseFile& operator=(const ScratchDatabaseFile&) = delete;
    // Deletes the file on disk without going through the server, so connections to it should be
    // closed before the guard ends.
    ~ScratchDatabaseFile() { std::filesystem::remove(path_); }

    const std::string& Path() const { return path_; }
    // The name a connection gives the server: host/port:path.
    const std::string& Address() const { return address_; }
    bool Exists() const { return std::filesystem::exists(path_); }

private:
    std::string path_;
    std::string address_;
};

// A statement on `database` in `transaction`, text and all.
inline void SetText(TQuery& query, const std::string& text)
{
    TStringList lines;
    // SetText splits the text at its line breaks, whereas Execute adds its text as a single list
    // item.
    lines.SetText(text);
    query.SetSQL(lines);
}

} // namespace fbtest
