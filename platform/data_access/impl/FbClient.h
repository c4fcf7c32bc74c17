// The Firebird client library as this layer uses it: loaded at run time by
// file name, each handle held by a move-only owner that releases it, and
// the server's errors turned into EServerError.
//
// Lifetimes: a library, once loaded, stays loaded for the process (the
// client keeps threads and handles of its own that an unload would pull
// from under it). A statement or blob handle must not outlive the
// attachment it was made on; StatementHandle checks that through the
// attachment's liveness token rather than trusting the handle value.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TComponent;
class EServerError;

namespace fb {

struct Client {
    std::string libraryName;

#define FB_CLIENT_FUNCTION(name) decltype(&::name) name = nullptr;
    FB_CLIENT_FUNCTION(isc_attach_database)
    FB_CLIENT_FUNCTION(isc_detach_database)
    FB_CLIENT_FUNCTION(isc_drop_database)
    FB_CLIENT_FUNCTION(isc_database_info)
    FB_CLIENT_FUNCTION(isc_start_multiple)
    FB_CLIENT_FUNCTION(isc_commit_transaction)
    FB_CLIENT_FUNCTION(isc_rollback_transaction)
    FB_CLIENT_FUNCTION(isc_dsql_allocate_statement)
    FB_CLIENT_FUNCTION(isc_dsql_prepare)
    FB_CLIENT_FUNCTION(isc_dsql_sql_info)
    FB_CLIENT_FUNCTION(isc_dsql_describe)
    FB_CLIENT_FUNCTION(isc_dsql_describe_bind)
    FB_CLIENT_FUNCTION(isc_dsql_execute)
    FB_CLIENT_FUNCTION(isc_dsql_execute_immediate)
    FB_CLIENT_FUNCTION(isc_dsql_fetch)
    FB_CLIENT_FUNCTION(isc_dsql_free_statement)
    FB_CLIENT_FUNCTION(isc_create_blob2)
    FB_CLIENT_FUNCTION(isc_open_blob2)
    FB_CLIENT_FUNCTION(isc_put_segment)
    FB_CLIENT_FUNCTION(isc_get_segment)
    FB_CLIENT_FUNCTION(isc_close_blob)
    FB_CLIENT_FUNCTION(isc_cancel_blob)
    FB_CLIENT_FUNCTION(isc_sqlcode)
    FB_CLIENT_FUNCTION(isc_sql_interprete)
    FB_CLIENT_FUNCTION(fb_interpret)
    FB_CLIENT_FUNCTION(isc_vax_integer)
#undef FB_CLIENT_FUNCTION
};

// The client library of that file name, loaded on first use. Raises the
// base Exception "Can't load library <name> " when it cannot be loaded or
// lacks a function this layer calls.
const Client& LoadClient(const std::string& libraryName);

// A status vector for one client call.
class Status {
public:
    ISC_STATUS* Vector() { return vector_; }
    const ISC_STATUS* Vector() const { return vector_; }
    bool Failed() const { return vector_[0] == 1 && vector_[1] != 0; }

private:
    ISC_STATUS_ARRAY vector_{};
};

// The error a failed call reported, for `source` (the component whose call
// failed): its first line is the source's owners and ":", then the SQL
// code's message and every status message, one a line. Reads the strings
// of the status vector before making any further client call.
EServerError ServerError(const Client& client, const Status& status, const TComponent& source);

struct Attachment {
    Attachment(const Client& client, isc_db_handle handle, int dialect);
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    // Detaches, ignoring errors: the connection is gone either way.
    ~Attachment();

    // Detaches; the handle is released whatever the server answers.
    void Detach(Status& status);

    const Client* client;
    isc_db_handle handle;
    int dialect;
    // Expires when the attachment ends; statements made on it hold a weak
    // reference so that they never release a handle the client has already
    // dropped with the attachment.
    std::shared_ptr<const char> alive = std::make_shared<const char>();
};

struct TransactionHandle {
    explicit TransactionHandle(const Client& client) : client(&client) {}
    TransactionHandle(const TransactionHandle&) = delete;
    TransactionHandle& operator=(const TransactionHandle&) = delete;
    // Rolls back a transaction still started, ignoring errors.
    ~TransactionHandle();

    const Client* client;
    isc_tr_handle handle = 0;
};

// An XSQLDA with room for `count` variables (at least one, as the client
// wants), sqln set and the rest zeroed.
class Sqlda {
public:
    explicit Sqlda(int count);
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.get()); }
    XSQLVAR& operator[](int index) { return get()->sqlvar[index]; }

private:
    std::unique_ptr<char[]> storage_;
};

// An allocated statement with the text it was last prepared with.
struct StatementHandle {
    StatementHandle(const Attachment& attachment) : client(attachment.client), attachment(attachment.alive) {}
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    // Drops the statement while its attachment lasts.
    ~StatementHandle();

    bool BelongsTo(const Attachment& owner) const { return attachment.lock() == owner.alive; }

    const Client* client;
    std::weak_ptr<const char> attachment;
    isc_stmt_handle handle = 0;
    // Empty until a prepare succeeds.
    std::string preparedText;
    int statementType = 0;
    // The server's description of the input parameters, one per parameter.
    std::vector<XSQLVAR> inputs;
    // For a statement that returns rows: its columns, each bound to its place
    // in one row buffer that every fetch overwrites.
    std::unique_ptr<Sqlda> outputs;
    std::vector<char> row;
    std::vector<short> rowIndicators;
};

struct BlobHandle {
    explicit BlobHandle(const Client& client) : client(&client) {}
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;
    // Cancels a blob still open, ignoring errors.
    ~BlobHandle();

    const Client* client;
    isc_blob_handle handle = 0;
};

} // namespace fb
