/*
 * Opens, creates, drops and closes one Firebird attachment through the client library and turns a
 * failed status into an exception. A non-null attachment_ is what counts as connected: it is set
 * once the server has answered with success, so a failed connect or create leaves the object
 * disconnected. Disconnecting and dropping both end the registered transactions first, while the
 * attachment still exists. Questions about the server go through DatabaseInfo, whose raw answers
 * the callers decode.
 */
#include "Database.h"

#include "DatabaseErrors.h"
#include "Transaction.h"
#include "impl/FbClient.h"
#include "impl/ParameterBlocks.h"
#include "impl/SqlText.h"

#include <algorithm>
#include <cstdio>
#include <optional>

void TConnectParams::SetCharSet(const std::string& value)
{
    // Only ASCII letters change, whatever the locale: "utf8" is stored as "UTF8", and digits and
    // underscores stay.
    std::string upper = value;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    params_.SetValue("lc_ctype", upper);
}

TDatabase::TDatabase(TComponent* owner) : TComponent(owner) {}

TDatabase::~TDatabase()
{
    // A destructor must not let an exception out, or the program terminates, so the error that a
    // failed detach throws stops here.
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
        // This has to come before the detach, because the server refuses to detach while
        // transactions are open. If ending one throws, the object stays connected.
        EndTransactions();
        fb::Status status;
        // Moving the attachment out first makes Connected() false even when the detach fails. The
        // local owner keeps the client reachable for the error text and frees the attachment on
        // return.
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

// The loop runs over a copy because RemoveTransaction erases from transactions_, which would
// invalidate iterators into it. Whatever is still listed afterwards is dropped by the clear.
void TDatabase::EndTransactions()
{
    // Ending a transaction takes it off the list.
    const auto active = transactions_;
    for (TTransaction* transaction : active)
        transaction->EndForDisconnect();
    transactions_.clear();
}

namespace {

// "<platform>-<type><major>.<minor>...", as in "LI-V3.0.11.33703 Firebird
// 3.0": the first of the counted strings that the version item answers.
std::optional<std::pair<int, int>> FirebirdVersion(const std::string& answer)
{
    // Byte 0 counts the strings and byte 1 is the first one's length, so the text starts at byte
    // 2. In the example above the dash is at index 2; adding 2 skips it and the type letter V, and
    // the scan reads 3 and 0. An answer of another shape gives no version.
    if (answer.size() < 2) return std::nullopt;
    const size_t length = static_cast<unsigned char>(answer[1]);
    const std::string text = answer.substr(2, length);
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash + 2 >= text.size()) return std::nullopt;
    int major = 0, minor = 0;
    if (std::sscanf(text.c_str() + dash + 2, "%d.%d", &major, &minor) != 2) return std::nullopt;
    return std::pair{major, minor};
}

} // namespace

std::string TDatabase::DatabaseInfo(char item)
{
    fb::Attachment& attachment = Attachment();
    const fb::Client& client = *attachment.client;
    // The answer is the item byte, a two-byte length with the low byte first, then the data.
    // Another first byte means that the item was not answered, and the result is empty. The length
    // is capped at the 509 bytes that follow the header.
    char buffer[512] = {};
    fb::Status status;
    client.isc_database_info(status.Vector(), &attachment.handle, 1, &item, sizeof buffer, buffer);
    if (status.Failed()) throw fb::ServerError(client, status, *this);
    if (buffer[0] != item) return {};
    const auto length = static_cast<size_t>(client.isc_vax_integer(buffer + 1, 2));
    return std::string(buffer + 3, std::min(length, sizeof buffer - 3));
}

int TDatabase::AttachmentCharSet()
{
    const std::string answer = DatabaseInfo(frb_info_att_charset);
    if (answer.empty()) return -1;
    const fb::Client& client = *Attachment().client;
    return static_cast<int>(client.isc_vax_integer(answer.data(), static_cast<short>(answer.size())));
}

void TDatabase::CreateDatabase()
{
    if (Connected()) throw EClientError("Cannot perform operation -- DB is currently open.", ceDatabaseOpen);
    // The lines of DBParams are pasted in as they are, so here they have to be clauses of the
    // statement, such as PAGE_SIZE 8192, not the name=value lines that a connect reads.
    std::string sql = "CREATE DATABASE '" + dbName_ + "' ";
    for (const std::string& line : dbParams_.Lines())
        sql += line + "\r\n";
    // With length 0 the client stops at the first NUL, so one inside the text would cut the
    // statement short.
    fb::RefuseNulBytes(sql, "");
    const fb::Client& client = fb::LoadClient(LibraryName);
    fb::Status status;
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    // Length 0: the client reads the text up to its NUL, whatever its size.
    client.isc_dsql_execute_immediate(status.Vector(), &handle, &transaction, 0, sql.c_str(),
                                      static_cast<unsigned short>(sqlDialect_), nullptr);
    if (status.Failed()) {
        // A failed create can still have left an attachment behind. It is detached under a status
        // of its own, so that the first error is the one reported.
        if (handle) {
            fb::Status ignored;
            client.isc_detach_database(ignored.Vector(), &handle);
        }
        throw fb::ServerError(client, status, *this);
    }
    attachment_ = std::make_unique<fb::Attachment>(client, handle, sqlDialect_);

    // Cleared first, so that each early return below means false. The database exists and is
    // attached by now: an error in these queries does not undo the create.
    unicodeCapable_ = false;
    const auto version = FirebirdVersion(DatabaseInfo(isc_info_firebird_version));
    // Pairs compare major first, then minor: 2.0 stops here, while 2.1 and 3.0 go on.
    if (!version || *version < std::pair{2, 1}) return;
    const std::string odsMajor = DatabaseInfo(isc_info_ods_version);
    const std::string odsMinor = DatabaseInfo(isc_info_ods_minor_version);
    if (odsMajor.empty() || odsMinor.empty()) return;
    const auto number = [&](const std::string& answer) {
        return static_cast<int>(client.isc_vax_integer(answer.data(), static_cast<short>(answer.size())));
    };
    if (std::pair{number(odsMajor), number(odsMinor)} < std::pair{11, 1}) return;
    const int charSet = AttachmentCharSet();
    // The numbers stand for NONE, UNICODE_FSS and UTF8. An unanswered character set is -1 and
    // gives false.
    unicodeCapable_ = charSet == 0 || charSet == 3 || charSet == 4;
}

void TDatabase::DropDatabase()
{
    if (!Connected()) {
        std::string path = OwnerPath();
        if (!Name.empty()) path += (path.empty() ? "" : ".") + Name;
        throw EClientError(path + ": Cannot perform operation -- DB is not open.", ceDatabaseClosed);
    }
    // The server refuses to drop a database with transactions still open on it.
    EndTransactions();
    const fb::Client& client = *attachment_->client;
    fb::Status status;
    client.isc_drop_database(status.Vector(), &attachment_->handle);
    // After a refused drop the connection stays attached, but its transactions have already been
    // ended.
    if (status.Failed()) throw fb::ServerError(client, status, *this);
    // The handle is gone with the database: nothing is left to detach.
    attachment_->handle = 0;
    attachment_.reset();
}

// The reference is good until the next disconnect or drop, which destroys the attachment.
fb::Attachment& TDatabase::Attachment()
{
    if (!attachment_) throw EClientError("Database not connected.", ceDatabaseClosed);
    return *attachment_;
}

// The list does not own its transactions, and adding one twice keeps a single entry.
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
