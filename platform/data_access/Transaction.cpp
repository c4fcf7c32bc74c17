#include "Transaction.h"

#include "Database.h"
#include "DatabaseErrors.h"
#include "impl/FbClient.h"
#include "impl/ParameterBlocks.h"

namespace {

// The client's transaction existence block: one per database the
// transaction spans.
struct TransactionExistenceBlock {
    isc_db_handle* database;
    long tpbLength;
    const char* tpb;
};

} // namespace

TTransaction::TTransaction(TComponent* owner) : TComponent(owner) {}

TTransaction::~TTransaction()
{
    BeginDestruction();
    if (Active()) EndForDisconnect();
    if (defaultDatabase_) defaultDatabase_->RemoveTransaction(this);
}

void TTransaction::SetDefaultDatabase(TDatabase* database)
{
    if (Active()) throw EClientError(Name + " :Transaction is active.", ceTransactionActive);
    if (database == defaultDatabase_) return;
    if (defaultDatabase_) RemoveFreeNotification(defaultDatabase_);
    defaultDatabase_ = database;
    if (defaultDatabase_) FreeNotification(defaultDatabase_);
}

bool TTransaction::Active() const
{
    return handle_ != nullptr;
}

void TTransaction::StartTransaction()
{
    if (Active()) throw EClientError(Name + " :Transaction is active.", ceTransactionActive);
    if (!defaultDatabase_) throw EClientError(Name + " :Database not assigned.", ceNoDatabase);
    if (!defaultDatabase_->Connected())
        throw EClientError(Name + " :Database not connected.", ceDatabaseClosed);

    switch (TPBMode) {
    case TTPBMode::tpbReadCommitted:
        trParams_.Assign({"write", "isc_tpb_nowait", "read_committed", "rec_version"});
        break;
    case TTPBMode::tpbRepeatableRead:
        trParams_.Assign({"write", "isc_tpb_nowait", "concurrency"});
        break;
    case TTPBMode::tpbDefault:
        break;
    }
    const std::string tpb = fb::BuildTpb(trParams_);

    fb::Attachment& attachment = defaultDatabase_->Attachment();
    auto handle = std::make_unique<fb::TransactionHandle>(*attachment.client);
    TransactionExistenceBlock teb{&attachment.handle, static_cast<long>(tpb.size()),
                                  tpb.empty() ? nullptr : tpb.data()};
    fb::Status status;
    attachment.client->isc_start_multiple(status.Vector(), &handle->handle, 1, &teb);
    if (status.Failed()) throw fb::ServerError(*attachment.client, status, *this);
    handle_ = std::move(handle);
    defaultDatabase_->AddTransaction(this);
}

void TTransaction::Commit()
{
    if (!Active()) throw EClientError(Name + " :Transaction is not active.", ceTransactionInactive);
    fb::Status status;
    handle_->client->isc_commit_transaction(status.Vector(), &handle_->handle);
    // A failed commit leaves the transaction started: the caller may still
    // roll it back.
    if (status.Failed()) throw fb::ServerError(*handle_->client, status, *this);
    handle_.reset();
    if (defaultDatabase_) defaultDatabase_->RemoveTransaction(this);
}

void TTransaction::Rollback()
{
    if (!Active()) throw EClientError(Name + " :Transaction is not active.", ceTransactionInactive);
    fb::Status status;
    const fb::Client& client = *handle_->client;
    client.isc_rollback_transaction(status.Vector(), &handle_->handle);
    // A rollback that fails (the connection is lost) leaves nothing that a
    // second one could end: the transaction is over either way.
    handle_->handle = 0;
    handle_.reset();
    if (defaultDatabase_) defaultDatabase_->RemoveTransaction(this);
    if (status.Failed()) throw fb::ServerError(client, status, *this);
}

fb::TransactionHandle& TTransaction::Handle()
{
    if (!handle_) throw EClientError(Name + " :Transaction is not active.", ceTransactionInactive);
    return *handle_;
}

void TTransaction::EndForDisconnect()
{
    if (!Active()) return;
    try {
        if (TimeoutAction == TTransactionAction::TACommit) Commit();
    } catch (const EDatabaseError&) {
        // The connection goes away in any case: roll back what cannot commit.
    }
    try {
        if (Active()) Rollback();
    } catch (const EDatabaseError&) {
        // Rollback forgets the transaction even when the server refuses.
    }
}

void TTransaction::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == defaultDatabase_) {
        // The database has ended this transaction before it goes.
        handle_.reset();
        defaultDatabase_ = nullptr;
    }
}
