// TQuery against the server: parameter values, blobs, the server's errors
// and how often a text is prepared.
#include "FirebirdFixture.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using fbtest::FirebirdTest;
using fbtest::SetText;

// Gives each test an open connection, a transaction that is not started yet and a query tied to
// both. Run sets a text and executes it, starting the transaction when needed, but nothing here
// commits: a test that reads back through another transaction has to commit first.
class QueryTest : public FirebirdTest {
protected:
    void SetUp() override
    {
        FirebirdTest::SetUp();
        // The base set-up may skip the test, and connecting would then make no sense. The three
        // pointers stay null, which TearDown copes with.
        if (IsSkipped()) return;
        database_ = Connect();
        transaction_ = std::make_unique<TTransaction>(nullptr);
        transaction_->SetDefaultDatabase(database_.get());
        query_ = std::make_unique<TQuery>(nullptr);
        query_->SetDatabase(database_.get());
        query_->SetTransaction(transaction_.get());
    }

    void TearDown() override
    {
        // The query goes first, then the transaction, then the connection, so nothing is destroyed
        // while another object here still uses it.
        query_.reset();
        transaction_.reset();
        database_.reset();
        FirebirdTest::TearDown();
    }

    void Run(const std::string& text)
    {
        SetText(*query_, text);
        RunPrepared();
    }

    // Executes the query with the text and parameter values it already has, so a test can change
    // one value and run again. A transaction that is already active is kept, and it stays open
    // afterwards.
    void RunPrepared()
    {
        if (!transaction_->Active()) transaction_->StartTransaction();
        query_->ExecQuery();
    }

    // Reads inside the fixture's own transaction and so sees rows the test has not committed yet.
    std::optional<std::string> Value(const std::string& sql)
    {
        return QueryValue(*database_, *transaction_, sql);
    }

    std::unique_ptr<TDatabase> database_;
    std::unique_ptr<TTransaction> transaction_;
    std::unique_ptr<TQuery> query_;
};

TEST_F(QueryTest, StringAndNullParametersRoundTripEightBitBytes)
{
    Execute(*database_, {"create table t (id integer, s varchar(300), n integer)"});
    std::string high;
    // Every byte value but 0 goes in, 255 bytes in all, which fits the varchar(300) column.
    for (int c = 1; c < 256; ++c)
        high += static_cast<char>(c);
    // Row 4 has an empty text where row 3 has NULL, to show that the two stay apart. Row 5 holds a
    // quote and a colon, which must count as data and not as a literal's end or a parameter.
    const struct {
        int id;
        std::optional<std::string> text;
        std::optional<std::string> number;
    } rows[] = {
        {1, "plain", "42"},
        {2, high, std::nullopt},
        {3, std::nullopt, "-7"},
        {4, "", "0"},
        {5, "quote ' and :colon", std::nullopt},
    };
    // Named and unnamed markers are mixed and counted together in order of appearance: :id is 0,
    // :s is 1 and ? is 2.
    SetText(*query_, "insert into t (id, s, n) values (:id, :s, ?)");
    ASSERT_EQ(query_->ParamCount(), 3);
    for (const auto& row : rows) {
        query_->Params(0).SetAsString(std::to_string(row.id));
        if (row.text)
            query_->Params(1).SetAsString(*row.text);
        else
            query_->Params(1).SetNull();
        // Each parameter is set on each pass, to a value or to NULL, because the query is reused:
        // row 2 must not inherit the 42 of row 1.
        if (row.number)
            query_->Params(2).SetAsString(*row.number);
        else
            query_->Params(2).SetNull();
        RunPrepared();
    }
    // The checks below read without the fixture's transaction, so the rows have to be committed
    // first.
    transaction_->Commit();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const std::string where = " from t where id = " + std::to_string(row.id);
        EXPECT_EQ(QueryValue(*database_, "select s" + where), row.text);
        EXPECT_EQ(QueryValue(*database_, "select n" + where), row.number);
    }
}

TEST_F(QueryTest, StringsGoInTheConnectionCharacterSetUnconverted)
{
    Execute(*database_, {"create table c (cs varchar(10), s1252 varchar(10) character set win1252, "
                         "s8 varchar(10) character set utf8, n integer)"});
    // The bytes must be in the connection's character set, and any conversion is the server's. For
    // UTF8 into s1252 the two bytes C3 A9 are stored as the single byte E9 and come back as C3 A9.
    // The last case shows that a number given as text is not disturbed by the character set.
    const struct {
        const char* charSet;
        const char* column;
        std::string bytes;
    } cases[] = {
        {"", "s1252", "caf\xE9"},         {"WIN1252", "s1252", "caf\xE9"}, {"UTF8", "s8", "caf\xC3\xA9"},
        {"UTF8", "s1252", "caf\xC3\xA9"}, {"WIN1252", "n", "-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charSet) + " into " + c.column);
        auto database = NewDatabase();
        database->ConnectParams().SetCharSet(c.charSet);
        database->SetConnected(true);
        TTransaction transaction(nullptr);
        transaction.SetDefaultDatabase(database.get());
        TQuery query(nullptr);
        // Only the transaction is set here, so the query has to find the connection through it.
        query.SetTransaction(&transaction);
        SetText(query, std::string("insert into c (") + c.column + ") values (:v) returning " + c.column);
        query.Params(0).SetAsString(c.bytes);
        transaction.StartTransaction();
        query.ExecQuery();
        EXPECT_EQ(QueryValue(*database, transaction, std::string("select ") + c.column + " from c"), c.bytes);
        // Leaves the table empty for the next case, whose select expects to find its own row
        // alone.
        transaction.Rollback();
    }
}

TEST_F(QueryTest, BlobParametersAreWrittenWhole)
{
    Execute(*database_, {"create table b (id integer, data blob sub_type 0)"});
    SetText(*query_, "insert into b values (:id, :data)");
    int id = 0;
    // A blob segment's length is a 16-bit number, so 65535 bytes is the most that fits in one. The
    // sizes stand on both sides of that limit, and 141862 bytes need at least three segments. Size
    // 0 must store an empty blob, not NULL.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{141862}}) {
        SCOPED_TRACE(size);
        TMemoryStream stream(static_cast<int64_t>(size));
        // The term i / 256 shifts the pattern from block to block: byte 0 is 0 and byte 256 is 1.
        // Without it each 256 bytes would be alike, and a repeated or swapped block could go
        // unnoticed.
        for (size_t i = 0; i < size; ++i)
            stream.Memory()[i] = static_cast<uint8_t>((i * 7 + i / 256) % 256);
        // A run of zero bytes in the middle catches code that takes the data for a C string. The
        // streams of 0 and 1 bytes have no room for it.
        if (size > 10) std::memset(stream.Memory() + size / 2, 0, 10);
        // The whole content counts, wherever the stream stands.
        stream.SetPosition(static_cast<int64_t>(size / 3));
        query_->Params(0).SetAsString(std::to_string(++id));
        query_->Params(1).LoadFromStream(stream);
        EXPECT_TRUE(query_->Params(1).IsBlob());
        RunPrepared();
        const auto stored = Value("select data from b where id = " + std::to_string(id));
        ASSERT_TRUE(stored.has_value());
        ASSERT_EQ(stored->size(), size);
        EXPECT_EQ(std::memcmp(stored->data(), stream.Memory(), size), 0);
    }
    query_->Params(0).SetAsString("100");
    query_->Params(1).SetNull();
    RunPrepared();
    EXPECT_EQ(Value("select data from b where id = 100"), std::nullopt);
    // One row for each of the six sizes. The empty blob is among them, so it was not stored as
    // NULL, and row 100 is left out.
    EXPECT_EQ(Value("select count(*) from b where data is not null"), "6");
}

TEST_F(QueryTest, StringForATextBlobColumnBecomesABlob)
{
    Execute(*database_, {"create table m (memo blob sub_type text)"});
    // With 40003 bytes the text is longer than a varchar can be, so it can only arrive as a blob.
    // The byte E9 near the end shows that nothing was cut off or converted.
    const std::string text = std::string(40000, 'x') + "\xE9nd";
    SetText(*query_, "insert into m values (?)");
    query_->Params(0).SetAsString(text);
    RunPrepared();
    EXPECT_EQ(Value("select memo from m"), text);
}

TEST_F(QueryTest, ServerErrorNamesTheOwnersAndEveryMessage)
{
    Execute(*database_, {"create table u (id integer not null primary key)", "insert into u values (1)"});
    TComponent form(nullptr);
    form.Name = "Form1";
    // Made with plain new because the form owns the scripter and the scripter owns the query. Both
    // go when the form leaves scope.
    auto* scripter = new TComponent(&form);
    scripter->Name = "SqlScripter1";
    auto* query = new TQuery(scripter);
    query->Name = "Query1";
    query->SetTransaction(transaction_.get());
    transaction_->StartTransaction();
    SetText(*query, "insert into u values (1)");
    try {
        query->ExecQuery();
        ADD_FAILURE() << "a duplicate key was accepted";
    } catch (const EServerError& error) {
        EXPECT_EQ(error.SQLCode, -803);
        std::vector<std::string> lines;
        // Splits the message at its line ends. For the last piece find returns npos, and substr
        // then takes whatever is left.
        for (size_t start = 0;;) {
            const size_t end = error.Message.find('\n', start);
            lines.push_back(error.Message.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // One line for the owners and at least two from the server, so a message that kept only
        // the server's first text would fail.
        ASSERT_GE(lines.size(), 3u) << error.Message;
        // The query is named Query1, but only its owners stand in this line.
        EXPECT_EQ(lines[0], "Form1.SqlScripter1:");
        for (size_t i = 1; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            ASSERT_FALSE(lines[i].empty());
            // Each server text must read as a sentence: no lower-case first letter, and a full
            // stop at the end.
            EXPECT_TRUE(lines[i][0] < 'a' || lines[i][0] > 'z');
            EXPECT_EQ(lines[i].back(), '.');
        }
        EXPECT_NE(error.Message.find("PRIMARY or UNIQUE KEY"), std::string::npos) << error.Message;
        // The table was created as an unquoted u, which the server stores and reports in upper
        // case.
        EXPECT_NE(error.Message.find("\"U\""), std::string::npos) << error.Message;
        // The number belongs in SQLCode and must not be repeated in the text.
        EXPECT_EQ(error.Message.find("-803"), std::string::npos) << error.Message;
    }
    // The failed statement leaves the transaction to its caller.
    EXPECT_TRUE(transaction_->Active());
}

TEST_F(QueryTest, ExecutesOnlyInAnActiveTransaction)
{
    // The query must not start a transaction by itself. ExecQuery is called directly because
    // RunPrepared would start one.
    SetText(*query_, "select 1 from rdb$database");
    try {
        query_->ExecQuery();
        ADD_FAILURE() << "executed without a started transaction";
    } catch (const EClientError& error) {
        EXPECT_EQ(error.SQLCode, ceTransactionInactive);
    }
    EXPECT_FALSE(transaction_->Active());

    // With neither a connection nor a transaction set, executing must still end in a client error.
    TQuery orphan(nullptr);
    SetText(orphan, "select 1 from rdb$database");
    EXPECT_THROW(orphan.ExecQuery(), EClientError);
}

TEST_F(QueryTest, PreparesEachNewTextOnce)
{
    Execute(*database_, {"create table t (a integer)"});
    SetText(*query_, "insert into t values (:a)");
    // Only the value changes between the runs, so the three executions share one preparation.
    for (int i = 0; i < 3; ++i) {
        query_->Params(0).SetAsString(std::to_string(i));
        RunPrepared();
    }
    EXPECT_EQ(query_->PrepareCount(), 1);
    // The same lines again are no new text.
    SetText(*query_, "insert into t values (:a)");
    query_->Params(0).SetAsString("3");
    RunPrepared();
    EXPECT_EQ(query_->PrepareCount(), 1);
    // A select returns rows, so it is prepared; its cursor is closed after
    // each execution, so it runs again on the same preparation.
    for (int i = 0; i < 2; ++i)
        Run("select a from t");
    // One for the insert and one for the select, although the select ran twice and its text was
    // set again in between.
    EXPECT_EQ(query_->PrepareCount(), 2);
    // Without parameters or rows a text needs no preparation of its own.
    Run("insert into t values (4)");
    Run("insert into t values (4)");
    EXPECT_EQ(query_->PrepareCount(), 2);
    // The values 0 to 3 came from the parameterised insert and 4 was inserted twice, which makes
    // six rows.
    EXPECT_EQ(Value("select count(*) from t"), "6");

    // A new connection needs a new prepare.
    SetText(*query_, "insert into t values (:a)");
    query_->Params(0).SetAsString("5");
    RunPrepared();
    transaction_->Commit();
    database_->SetConnected(false);
    database_->SetConnected(true);
    // The text and the value "5" outlive the reconnect, but the server's statement does not. Going
    // back to the insert made the count 3, and preparing it on the new connection makes it 4.
    RunPrepared();
    EXPECT_EQ(query_->PrepareCount(), 4);
}

// A statement without parameters goes in one request; one that returns rows
// is refused that way before it runs and must then run exactly once.
TEST_F(QueryTest, StatementsWithoutParametersRunOnce)
{
    Execute(*database_,
            {"create table l (n integer)", "create generator g",
             "create procedure q returns (n integer) as begin insert into l values (30); n = 1; end"});
    // What counts as returning rows is whether the statement has a cursor. An insert with
    // RETURNING and EXECUTE PROCEDURE hand back a single record without one, so they are expected
    // to need no prepare. EXECUTE BLOCK with RETURNS needs one even when it never suspends.
    const struct {
        const char* text;
        bool returnsRows;
        const char* rows; // what l holds afterwards, in order
    } cases[] = {
        {"insert into l values (10)", false, "10"},
        {"insert into l values (20) returning n", false, "20"},
        {"execute procedure q", false, "30"},
        {"execute block as begin insert into l values (40); end", false, "40"},
        {"execute block returns (n integer) as begin insert into l values (50); n = 1; suspend; end", true,
         "50"},
        {"execute block returns (n integer) as begin insert into l values (60); n = 1; end", true, "60"},
        {"select gen_id(g, 1) from rdb$database", true, nullptr},
        {"create table d (a integer)", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The count runs on over all the cases, so only the difference belongs to this one.
        const int prepared = query_->PrepareCount();
        Run(c.text);
        transaction_->Commit();
        EXPECT_EQ(query_->PrepareCount() - prepared, c.returnsRows ? 1 : 0);
        if (c.rows) {
            // The list holds each row in l, so a statement that ran twice would give "10,10"
            // instead of "10".
            EXPECT_EQ(QueryValue(*database_, "select list(n, ',') from l"), c.rows);
        }
        Execute(*database_, {"delete from l"});
    }
    // The select leaves no row behind, so the generator counts its runs: 1 means that it ran once.
    // The table needs no such counter, as creating it again would fail.
    EXPECT_EQ(QueryValue(*database_, "select gen_id(g, 0) from rdb$database"), "1");
    EXPECT_EQ(QueryValue(*database_, "select count(*) from rdb$relations where rdb$relation_name = 'D'"),
              "1");
}

// Whichever request carries a text, a refusal reads as the prepare's.
TEST_F(QueryTest, TextRefusedByTheServerGivesThePreparesError)
{
    TComponent owner(nullptr);
    owner.Name = "Owner1";
    auto* query = new TQuery(&owner);
    query->SetTransaction(transaction_.get());
    transaction_->StartTransaction();
    for (const char* text : {"selec 1 from rdb$database", "insert into missing values (1)",
                             "select * from rdb$database where x =", "execute block as begin x = 1; end"}) {
        SCOPED_TRACE(text);
        // The expected error is made by calling the client library directly to prepare the text,
        // on the same attachment and transaction. What ExecQuery reports is then compared with it,
        // so the test doesn't depend on the server's wording.
        fb::Attachment& attachment = database_->Attachment();
        fb::StatementHandle statement(attachment);
        fb::Status status;
        fbtest::Client().isc_dsql_allocate_statement(status.Vector(), &attachment.handle, &statement.handle);
        // A length of 0 tells the library that the text ends at its NUL, and 3 is the dialect.
        fbtest::Client().isc_dsql_prepare(status.Vector(), &transaction_->Handle().handle, &statement.handle,
                                          0, text, 3, nullptr);
        ASSERT_TRUE(status.Failed());
        // Built for the same query object, so both messages start with the same owner names.
        const EServerError expected = fb::ServerError(fbtest::Client(), status, *query);
        SetText(*query, text);
        try {
            query->ExecQuery();
            ADD_FAILURE() << "the server took it";
        } catch (const EServerError& error) {
            EXPECT_EQ(error.Message, expected.Message);
            EXPECT_EQ(error.SQLCode, expected.SQLCode);
        }
        // The next text is prepared in this same transaction, so a refusal must leave it running.
        EXPECT_TRUE(transaction_->Active());
    }
}

// Rows of every kind of column are read and dropped; a row that fails
// fails the execution, and the statement can run again afterwards.
TEST_F(QueryTest, RowsAreFetchedToTheEndOnEveryExecution)
{
    // The two rows differ on purpose: one has a value in each column, the other is NULL in all but
    // n. Its n of 0 is what makes the division below fail.
    Execute(*database_,
            {"create table r (n integer, s varchar(8000), c char(3), d timestamp, x decimal(18,4), "
             "b blob sub_type text)",
             "insert into r values (1, 'one', 'a', current_timestamp, 1.5, 'blob')",
             "insert into r values (0, null, null, null, null, null)", "create generator g"});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Run("select r.*, gen_id(g, 1) from r");
        try {
            // Sorted downwards, the row with 1 comes first and succeeds, and the error comes only
            // with the second row. A query that stopped after one row would miss it.
            Run("select 1 / n from r order by n desc");
            ADD_FAILURE() << "the division by zero in the second row went unseen";
        } catch (const EServerError& error) {
            EXPECT_EQ(error.SQLCode, -802);
        }
    }
    // The generator goes up by one for each row fetched: two rows in each of two passes make 4.
    // The failing select doesn't touch it.
    EXPECT_EQ(Value("select gen_id(g, 0) from rdb$database"), "4");
    // With parameters the same holds.
    SetText(*query_, "select gen_id(g, 1) from r where n >= :n");
    query_->Params(0).SetAsString("0");
    RunPrepared();
    // Both rows satisfy n >= 0, so the count goes from 4 to 6.
    EXPECT_EQ(Value("select gen_id(g, 0) from rdb$database"), "6");
}

// The first row comes as the server sent it: CHAR keeps its padding, bytes
// above 127 stay, NULL is told apart from the empty text; the rows after it
// are still fetched.
TEST_F(QueryTest, TheFirstRowsValuesAreReadAsStrings)
{
    Execute(*database_,
            {"create table f (n integer, c char(5), v varchar(10), e varchar(5), s smallint, "
             "x decimal(18,4), b bigint, d timestamp)",
             "insert into f values (1, 'ab', 'caf\xE9 ''q''', '', -3, -1.5, "
             "-9223372036854775808, current_timestamp)",
             "insert into f values (2, null, null, null, null, 0.0625, null, null)", "create generator g"});
    // The sort makes sure that the full row is the first one, and gen_id again counts the rows
    // fetched.
    Run("select c, v, e, s, x, b, n, gen_id(g, 1) from f order by n");
    ASSERT_FALSE(query_->Eof());
    ASSERT_EQ(query_->FieldCount(), 8);
    // 'ab' in a char(5) keeps three spaces, and -1.5 with four decimals reads "-1.5000". The
    // bigint is the lowest 64-bit value, which has no positive counterpart, so it can't be
    // formatted by negating it first.
    const char* first[] = {"ab   ", "caf\xE9 'q'", "", "-3", "-1.5000", "-9223372036854775808", "1", "1"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(query_->FieldIsNull(i));
        EXPECT_EQ(query_->FieldAsString(i), first[i]);
    }
    EXPECT_EQ(Value("select gen_id(g, 0) from rdb$database"), "2") << "the second row was fetched too";

    Run("select c, v, e, x from f where n = 2");
    // NULL also reads as an empty text, so only FieldIsNull tells it apart from the truly empty e
    // of the first row.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(query_->FieldIsNull(i));
        EXPECT_EQ(query_->FieldAsString(i), "");
    }
    // A value below 1 needs its leading zero and the zero after the point: the digits alone would
    // be 625.
    EXPECT_EQ(query_->FieldAsString(3), "0.0625");

    query_->Name = "Query1";
    Run("select d, n from f where n = 1");
    // A timestamp in the same row does not stop the other column from being read. It is refused
    // only when asked for itself.
    EXPECT_EQ(query_->FieldAsString(1), "1");
    const struct {
        int index;
        int code;
    } refused[] = {{0, ceFieldType}, {2, ceFieldIndex}, {-1, ceFieldIndex}};
    // Column 0 is the timestamp, which has no reading as a string. With two columns, 2 is the
    // first index past the end.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.index);
        try {
            query_->FieldAsString(r.index);
            ADD_FAILURE() << "read";
        } catch (const EClientError& error) {
            EXPECT_EQ(error.SQLCode, r.code);
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix.
            EXPECT_EQ(error.Message.rfind("Query1 :Field ", 0), 0u) << error.Message;
        }
    }
}

// Each execution, a failed one too, and each new text forget the row of the
// one before.
TEST_F(QueryTest, EachExecutionReplacesTheFirstRow)
{
    Execute(*database_, {"create table t (a integer, s varchar(10))", "insert into t values (1, 'one')",
                         "insert into t values (2, 'two')", "insert into t values (0, 'zero')"});
    EXPECT_TRUE(query_->Eof()) << "nothing ran yet";
    SetText(*query_, "select s from t where a >= :a order by a");
    // The first row with a >= the value is expected: "1" finds rows 1 and 2 and keeps "one", while
    // "3" finds none. The run with "0" comes last to show that an execution without rows does not
    // spoil the next.
    const struct {
        const char* a;
        const char* s; // nullptr: no row
    } runs[] = {{"1", "one"}, {"2", "two"}, {"3", nullptr}, {"0", "zero"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.a);
        query_->Params(0).SetAsString(run.a);
        RunPrepared();
        if (!run.s) {
            EXPECT_TRUE(query_->Eof());
            EXPECT_EQ(query_->FieldCount(), 0);
            EXPECT_THROW(query_->FieldIsNull(0), EClientError);
            continue;
        }
        ASSERT_FALSE(query_->Eof());
        EXPECT_EQ(query_->FieldCount(), 1);
        EXPECT_EQ(query_->FieldAsString(0), run.s);
    }
    // Sorted downwards, rows 2 and 1 succeed before row 0 divides by zero. A row had therefore
    // been read when the execution failed, and it must not be left to the caller.
    EXPECT_THROW(Run("select s, 1 / a from t order by a desc"), EServerError);
    EXPECT_TRUE(query_->Eof()) << "the row before the failing one is forgotten";
    // Puts a row in place first, so that Eof() after the insert shows a change. The select further
    // down does the same for the new text.
    Run("select s from t where a = 1");
    Run("insert into t values (3, 'three') returning s");
    EXPECT_TRUE(query_->Eof()) << "RETURNING has no cursor";
    Run("select s from t where a = 1");
    // The text is only set, not executed, and that alone must drop the row.
    SetText(*query_, "select s from t where a = 2");
    EXPECT_TRUE(query_->Eof()) << "a new text";
}

// The server would read the text only up to the NUL: the statement is
// refused at execution, where callers handle failed statements.
TEST_F(QueryTest, TextHoldingANulByteNeverReachesTheServer)
{
    using namespace std::string_literals;
    // The one row has a = 1, so the full delete would not touch it. Cut off at the NUL the text
    // would be "delete from t" and empty the table.
    Execute(*database_, {"create table t (a integer)", "insert into t values (1)"});
    query_->Name = "Query1";
    // The s suffix keeps the bytes after the NUL, which a plain literal would lose. Positions
    // count from 1 within each line: "delete from t" has 13 characters, so the NUL after it is in
    // column 14. Comments are no exception.
    const struct {
        std::string line1, line2;
        const char* where;
    } cases[] = {
        {"delete from t\0 where a = 2"s, "", "line 1, column 14"},
        {"delete from t", "\0where a = 2"s, "line 2, column 1"},
        {"delete from t where a = 2 -- \0"s, "", "line 1, column 30"},
        {"drop table t /* \0 */"s, "", "line 1, column 17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TStringList lines;
        lines.Add(c.line1);
        if (!c.line2.empty()) lines.Add(c.line2);
        query_->SetSQL(lines);
        try {
            RunPrepared();
            ADD_FAILURE() << "executed";
        } catch (const EClientError& error) {
            EXPECT_EQ(error.SQLCode, ceNulInStatement);
            EXPECT_EQ(error.Message,
                      std::string("Query1 :The statement holds a NUL byte at ") + c.where + ".");
        }
    }
    // The refusal comes before any prepare, so the count has not moved.
    EXPECT_EQ(query_->PrepareCount(), 0);
    transaction_->Commit();
    // The row and its table are both still there, so neither the shortened delete nor the drop was
    // run.
    EXPECT_EQ(QueryValue(*database_, "select count(*) from t"), "1");
}

TEST_F(QueryTest, MultiLineTextAndDdlReachTheServer)
{
    TStringList lines;
    lines.Add("create procedure twice (a integer) returns (b integer) as");
    lines.Add("begin");
    lines.Add("  b = :a * 2; -- a PSQL variable, not a parameter");
    lines.Add("  suspend;");
    lines.Add("end");
    query_->SetSQL(lines);
    // The text must be recognised as DDL, because :a belongs to the procedure's body and must
    // reach the server as written, not as a parameter marker.
    EXPECT_TRUE(query_->IsDDL());
    RunPrepared();
    transaction_->Commit();
    EXPECT_EQ(QueryValue(*database_, "select b from twice(21)"), "42");
}

// The finder must read comments and literals as the server does, or the
// server is handed more or fewer markers than values: a lone CR ends a "--"
// comment, and a q'...' literal holds quotes of its own.
TEST_F(QueryTest, FinderReadsCommentsAndLiteralsAsTheServerDoes)
{
    Execute(*database_, {"create table t (id integer, s varchar(40))"});
    TStringList lines;
    // A single list entry that holds a lone CR. The comment hides :note and ends at the CR, and
    // the literal runs from q'{ to }', so its inner quote and :not are plain text. Only :id is
    // left as a parameter.
    lines.Add("insert into t (id, s) values (:id, -- :note\r q'{it's :not}')");
    query_->SetSQL(lines);
    ASSERT_EQ(query_->ParamCount(), 1);
    query_->Params(0).SetAsString("1");
    RunPrepared();
    transaction_->Commit();
    EXPECT_EQ(QueryValue(*database_, "select s from t where id = 1"), "it's :not");
}

TEST_F(QueryTest, ExecuteBatchRunsNothing)
{
    Execute(*database_, {"create table t (a integer)"});
    // The call takes the statements without running them, and it doesn't start the transaction
    // either.
    query_->ExecuteBatch({"insert into t values (1)", "insert into t values (2)"});
    EXPECT_FALSE(transaction_->Active());
    EXPECT_EQ(QueryValue(*database_, "select count(*) from t"), "0");
}

TEST_F(QueryTest, ForgetsDestroyedDatabaseAndTransaction)
{
    auto transaction = std::make_unique<TTransaction>(nullptr);
    query_->SetTransaction(transaction.get());
    // The query outlives the transaction it points to, so its pointer must be cleared when the
    // transaction is destroyed. The same is checked for the connection below.
    transaction.reset();
    EXPECT_EQ(query_->Transaction(), nullptr);
    database_.reset();
    EXPECT_EQ(query_->Database(), nullptr);
}

} // namespace
