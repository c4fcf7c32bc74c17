#include "Database.h"

#include "DatabaseErrors.h"
#include "Transaction.h"
#include "impl/FbClient.h"
#include "impl/ParameterBlocks.h"

#include <algorithm>

void TConnectParams::SetCharSet(const std::string& value)
{
    std::string upper = value;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    params_.SetValue("lc_ctype", upper);
}

TDatabase::TDatabase(TComponent* owner) : TComponent(owner) {}

TDatabase::~TDatabase()
{
    BeginDestruction();
    try {
        SetConnected(false);
    } catch (const Exception&) {
        // Nothing to tell a destructor's caller; the attachment is gone.
    }
}

void TDatabase::SetDBName(const std::string& name)
{
    if (name == dbName_) return;
    if (Connected()) throw EClientError("Cannot perform operation -- DB is currently open.", ceDatabaseOpen);
    dbName_ = name;
}

void TDatabase::SetSQLDialect(int dialect)
{
    if (dialect < 1) throw EClientError("SQL Dialect invalid", ceInvalidDialect);
    sqlDialect_ = dialect;
}

bool TDatabase::Connected() const
{
    return attachment_ != nullptr;
}

void TDatabase::SetConnected(bool connected)
{
    if (connected == Connected()) return;
    if (!connected) {
        // Ending a transaction takes it off the list.
        const auto active = transactions_;
        for (TTransaction* transaction : active)
            transaction->EndForDisconnect();
        transactions_.clear();
        fb::Status status;
        const std::unique_ptr<fb::Attachment> attachment = std::move(attachment_);
        attachment->Detach(status);
        if (status.Failed()) throw fb::ServerError(*attachment->client, status, *this);
        return;
    }

    if (dbName_.empty()) throw EClientError("Database name is missing.", ceDatabaseNameMissing);
    const std::string dpb = fb::BuildDpb(dbParams_, sqlDialect_);
    const fb::Client& client = fb::LoadClient(LibraryName);
    fb::Status status;
    isc_db_handle handle = 0;
    // Both lengths are 16-bit for the client: 0 makes it read the name up to
    // its NUL instead.
    const auto nameLength = dbName_.size() <= 32767 ? static_cast<short>(dbName_.size()) : short{0};
    client.isc_attach_database(status.Vector(), nameLength, dbName_.c_str(), &handle,
                               static_cast<short>(dpb.size()), dpb.data());
    if (status.Failed()) throw fb::ServerError(client, status, *this);
    attachment_ = std::make_unique<fb::Attachment>(client, handle, sqlDialect_);
}

fb::Attachment& TDatabase::Attachment()
{
    if (!attachment_) throw EClientError("Database not connected.", ceDatabaseClosed);
    return *attachment_;
}

void TDatabase::AddTransaction(TTransaction* transaction)
{
    if (std::find(transactions_.begin(), transactions_.end(), transaction) == transactions_.end())
        transactions_.push_back(transaction);
}

void TDatabase::RemoveTransaction(TTransaction* transaction)
{
    transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), transaction),
                        transactions_.end());
}
