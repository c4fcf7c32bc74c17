// TTransaction: starting, ending, what others see, and how a transaction
// ends when its objects go away.
#include "FirebirdFixture.h"

#include <gtest/gtest.h>

namespace {

using fbtest::FirebirdTest;
using fbtest::SetText;

// Each test gets its own connection and a table t with one integer column. Insert writes through
// the transaction under test, while Count asks over database_ without naming that transaction, so
// a pending row does not show in it.
class TransactionTest : public FirebirdTest {
protected:
    void SetUp() override
    {
        FirebirdTest::SetUp();
        // A skip in the base's SetUp returns only from that function. Without this check the code
        // below would go on to connect.
        if (IsSkipped()) return;
        database_ = Connect();
        Execute(*database_, {"create table t (a integer)"});
    }

    void TearDown() override
    {
        // The connection goes before the base class takes down what it set up. After a skipped
        // SetUp the pointer is still null and the reset does nothing.
        database_.reset();
        FirebirdTest::TearDown();
    }

    // Inserts `value` into t in `transaction`, which it starts if needed.
    void Insert(TTransaction& transaction, int value)
    {
        // The transaction is left active, so that a caller can look at the pending row and choose
        // how it ends. After a commit or rollback the same object is started afresh here.
        if (!transaction.Active()) transaction.StartTransaction();
        TQuery query(nullptr);
        query.SetTransaction(&transaction);
        SetText(query, "insert into t values (" + std::to_string(value) + ")");
        query.ExecQuery();
    }

    // A query without a value gives "?", which matches none of the expected counts and so fails
    // the comparison.
    std::string Count() { return QueryValue(*database_, "select count(*) from t").value_or("?"); }

    std::unique_ptr<TDatabase> database_;
};

TEST_F(TransactionTest, CommitShowsAndRollbackDiscards)
{
    TTransaction transaction(nullptr);
    transaction.SetDefaultDatabase(database_.get());
    Insert(transaction, 1);
    EXPECT_TRUE(transaction.Active());
    // Read committed: another transaction does not see it yet.
    EXPECT_EQ(Count(), "0");
    transaction.Commit();
    EXPECT_FALSE(transaction.Active());
    EXPECT_EQ(Count(), "1");

    // Starts the same object a second time. The count stays at 1 because row 1 was committed and
    // only row 2 is discarded.
    Insert(transaction, 2);
    transaction.Rollback();
    EXPECT_FALSE(transaction.Active());
    EXPECT_EQ(Count(), "1");
}

TEST_F(TransactionTest, EveryStartFillsTheReadCommittedParameters)
{
    TTransaction transaction(nullptr);
    transaction.SetDefaultDatabase(database_.get());
    const std::vector<std::string> expected{"write", "isc_tpb_nowait", "read_committed", "rec_version"};
    // An item that contradicts the expected ones. Since the list afterwards equals `expected`
    // exactly, the start replaces the list's contents and does not append to them.
    transaction.TRParams().Add("concurrency");
    transaction.StartTransaction();
    EXPECT_EQ(transaction.TRParams().Lines(), expected);
    // Isolation mode 2 is read committed with record versions.
    EXPECT_EQ(QueryValue(*database_, transaction,
                         "select mon$isolation_mode from mon$transactions where mon$transaction_id = "
                         "current_transaction"),
              "2");
    transaction.Commit();
    // An emptied list is filled again by the next start, so the filling does not happen just once
    // per object.
    transaction.TRParams().Clear();
    transaction.StartTransaction();
    EXPECT_EQ(transaction.TRParams().Lines(), expected);
    transaction.Rollback();
}

TEST_F(TransactionTest, DefaultModeTakesTRParamsAsTheyAre)
{
    TTransaction transaction(nullptr);
    transaction.SetDefaultDatabase(database_.get());
    transaction.TPBMode = TTPBMode::tpbDefault;
    // Names are taken with the isc_tpb_ prefix or without it: once "bogus" at index 2 is deleted,
    // the other two start a transaction.
    transaction.TRParams().Assign(std::vector<std::string>{"isc_tpb_concurrency", "nowait", "bogus"});
    try {
        transaction.StartTransaction();
        ADD_FAILURE() << "started with an unknown item";
    } catch (const EClientError& error) {
        EXPECT_EQ(error.Message, "TPB Constant (bogus) is unknown.");
        EXPECT_EQ(error.SQLCode, ceUnknownTpbConstant);
    }
    // The failed start leaves the object inactive, so the list can be corrected and the same
    // object started again.
    EXPECT_FALSE(transaction.Active());
    transaction.TRParams().Delete(2);
    transaction.StartTransaction();
    // Isolation mode 1 is concurrency (snapshot).
    EXPECT_EQ(QueryValue(*database_, transaction,
                         "select mon$isolation_mode from mon$transactions where mon$transaction_id = "
                         "current_transaction"),
              "1");
    transaction.Rollback();
}

TEST_F(TransactionTest, RefusalsAndTheirWords)
{
    TTransaction transaction(nullptr);
    transaction.Name = "Transaction1";

    EXPECT_THROW(transaction.StartTransaction(), EClientError); // no database
    EXPECT_THROW(transaction.Commit(), EClientError);
    EXPECT_THROW(transaction.Rollback(), EClientError);

    auto closed = NewDatabase();
    transaction.SetDefaultDatabase(closed.get());
    try {
        transaction.StartTransaction();
        ADD_FAILURE() << "started on a closed database";
    } catch (const EClientError& error) {
        EXPECT_EQ(error.SQLCode, ceDatabaseClosed);
    }

    transaction.SetDefaultDatabase(database_.get());
    transaction.StartTransaction();
    // The refused second start must leave the first one running, because the loop below needs an
    // active transaction.
    EXPECT_THROW(transaction.StartTransaction(), EClientError);
    // Refused even when the database would stay the same.
    for (TDatabase* database : {database_.get(), closed.get()}) {
        try {
            transaction.SetDefaultDatabase(database);
            ADD_FAILURE() << "database changed on an active transaction";
        } catch (const EClientError& error) {
            // The message begins with the component's Name, which is why the test sets one at the
            // top.
            EXPECT_EQ(error.Message, "Transaction1 :Transaction is active.");
            EXPECT_EQ(error.SQLCode, ceTransactionActive);
        }
    }
    EXPECT_EQ(transaction.DefaultDatabase(), database_.get());
    transaction.Commit();
    try {
        transaction.Commit();
        ADD_FAILURE() << "committed twice";
    } catch (const EClientError& error) {
        EXPECT_EQ(error.SQLCode, ceTransactionInactive);
    }
}

TEST_F(TransactionTest, DestroyedWhileActiveRollsBack)
{
    auto transaction = std::make_unique<TTransaction>(nullptr);
    transaction->SetDefaultDatabase(database_.get());
    Insert(*transaction, 1);
    // Destroys the transaction while its database is still connected. The count of 0 shows that
    // the pending row was rolled back.
    transaction.reset();
    EXPECT_EQ(Count(), "0");
    // The database no longer lists it: disconnecting must not touch it.
    database_->SetConnected(false);
}

TEST_F(TransactionTest, DisconnectEndsActiveTransactions)
{
    // This one keeps the TimeoutAction it was constructed with, the other asks for a commit.
    // Disconnecting has to treat each by its own setting.
    TTransaction rolledBack(nullptr);
    rolledBack.SetDefaultDatabase(database_.get());
    Insert(rolledBack, 1);
    TTransaction committed(nullptr);
    committed.TimeoutAction = TTransactionAction::TACommit;
    committed.SetDefaultDatabase(database_.get());
    Insert(committed, 2);

    database_->SetConnected(false);
    EXPECT_FALSE(rolledBack.Active());
    EXPECT_FALSE(committed.Active());
    database_->SetConnected(true);
    // list(a) joins the values of all rows, so "2" alone proves both halves: row 1 was rolled back
    // and row 2 was committed.
    EXPECT_EQ(QueryValue(*database_, "select list(a) from t"), "2");
}

TEST_F(TransactionTest, ForgetsADestroyedDatabase)
{
    TTransaction transaction(nullptr);
    auto other = Connect();
    transaction.SetDefaultDatabase(other.get());
    Insert(transaction, 1);
    // Here the database goes first and the transaction outlives it. The transaction must end and
    // drop its pointer, and the count over the other connection shows that its row was not kept.
    other.reset();
    EXPECT_FALSE(transaction.Active());
    EXPECT_EQ(transaction.DefaultDatabase(), nullptr);
    EXPECT_EQ(Count(), "0");
}

} // namespace
