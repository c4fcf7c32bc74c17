// TTransaction: a transaction on its default database.
#pragma once

#include "Component.h"
#include "StringList.h"

#include <memory>

class TDatabase;
namespace fb { struct TransactionHandle; }

enum class TTPBMode { tpbDefault, tpbReadCommitted, tpbRepeatableRead };
enum class TTransactionAction { TARollback, TACommit };

class TTransaction : public TComponent {
public:
    explicit TTransaction(TComponent* owner);
    // An active transaction is ended as TimeoutAction says.
    ~TTransaction() override;

    TDatabase* DefaultDatabase() const { return defaultDatabase_; }
    // Refused while active with "<Name> :Transaction is active.", even when
    // the database would not change.
    void SetDefaultDatabase(TDatabase* database);

    bool Active() const;
    // Each raises an EDatabaseError on failure; Commit and Rollback of an
    // inactive transaction raise one too.
    void StartTransaction();
    void Commit();
    void Rollback();

    // tpbReadCommitted fills TRParams with "write", "isc_tpb_nowait",
    // "read_committed" and "rec_version" at every start.
    TTPBMode TPBMode = TTPBMode::tpbReadCommitted;
    TTransactionAction TimeoutAction = TTransactionAction::TARollback;
    TStringList& TRParams() { return trParams_; }

    // For the layer's own objects.
    fb::TransactionHandle& Handle();
    // The database disconnects: end as TimeoutAction says.
    void EndForDisconnect();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDatabase* defaultDatabase_ = nullptr;
    TStringList trParams_;
    std::unique_ptr<fb::TransactionHandle> handle_;
};
