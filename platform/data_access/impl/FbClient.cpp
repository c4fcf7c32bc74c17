/*
 * Loads a Firebird client library by file name and fills a table of function pointers through
 * which the layer makes its client calls. LoadClient hands out one shared table per name, and the
 * handle owners at the end keep a pointer to it so that their destructors can release what they
 * hold. ServerError turns a failed call's status vector into an exception; it copies the vector
 * first, because its own calls into the client may overwrite the strings.
 */
#include "FbClient.h"

#include "Component.h"
#include "DatabaseErrors.h"

#include <dlfcn.h>

#include <cstring>
#include <list>
#include <map>
#include <mutex>

namespace fb {

namespace {

template <typename Function> bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::unique_ptr<Client> Load(const std::string& libraryName)
{
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // one library's symbols from being used to resolve another's.
    void* library = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    auto client = std::make_unique<Client>();
    client->libraryName = libraryName;
    bool complete = true;
// Bind stands left of && so that it runs for every name, even after one was not found.
#define FB_BIND(name) complete = Bind(library, #name, client->name) && complete;
    FB_BIND(isc_attach_database)
    FB_BIND(isc_detach_database)
    FB_BIND(isc_drop_database)
    FB_BIND(isc_database_info)
    FB_BIND(isc_start_multiple)
    FB_BIND(isc_commit_transaction)
    FB_BIND(isc_rollback_transaction)
    FB_BIND(isc_dsql_allocate_statement)
    FB_BIND(isc_dsql_prepare)
    FB_BIND(isc_dsql_sql_info)
    FB_BIND(isc_dsql_describe)
    FB_BIND(isc_dsql_describe_bind)
    FB_BIND(isc_dsql_execute)
    FB_BIND(isc_dsql_execute_immediate)
    FB_BIND(isc_dsql_fetch)
    FB_BIND(isc_dsql_free_statement)
    FB_BIND(isc_create_blob2)
    FB_BIND(isc_open_blob2)
    FB_BIND(isc_put_segment)
    FB_BIND(isc_get_segment)
    FB_BIND(isc_close_blob)
    FB_BIND(isc_cancel_blob)
    FB_BIND(isc_sqlcode)
    FB_BIND(isc_sql_interprete)
    FB_BIND(fb_interpret)
    FB_BIND(isc_vax_integer)
#undef FB_BIND
    if (!complete) {
        // Unloading happens on this path alone, before any client function has been called. On
        // success the library handle is not kept, so nothing can close it later.
        dlclose(library);
        return nullptr;
    }
    return client;
}

// The status vector with its strings copied: the originals point into
// buffers that the client reuses on its next call.
class StatusCopy {
public:
    explicit StatusCopy(const ISC_STATUS* status)
    {
        // Entries are a kind and one value, except isc_arg_cstring, which has a length and a
        // pointer. That one is rewritten as a plain isc_arg_string pair, so kind, 5, pointer
        // becomes kind, pointer to a terminated copy of the 5 bytes.
        for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
            const ISC_STATUS kind = *p++;
            switch (kind) {
            case isc_arg_cstring: {
                const auto length = static_cast<size_t>(*p++);
                const char* text = reinterpret_cast<const char*>(*p++);
                AddString(isc_arg_string, std::string(text, length));
                break;
            }
            case isc_arg_string:
            case isc_arg_interpreted:
            case isc_arg_sql_state:
                AddString(kind, reinterpret_cast<const char*>(*p++));
                break;
            default:
                vector_.push_back(kind);
                vector_.push_back(*p++);
                break;
            }
        }
        vector_.push_back(isc_arg_end);
    }

    const ISC_STATUS* Vector() const { return vector_.data(); }

private:
    void AddString(ISC_STATUS kind, std::string text)
    {
        strings_.push_back(std::move(text));
        vector_.push_back(kind);
        vector_.push_back(reinterpret_cast<ISC_STATUS>(strings_.back().c_str()));
    }

    std::vector<ISC_STATUS> vector_;
    // A list keeps each string where it is while more are added.
    std::list<std::string> strings_;
};

// Adds one sentence to the message on a line of its own: "table unknown\n" is appended as "\nTable
// unknown.". Text that is empty once trailing blanks and line ends are cut adds nothing.
void AddLine(std::string& message, std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty()) return;
    if (line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
    if (line.back() != '.') line += '.';
    message += '\n';
    message += line;
}

} // namespace

const Client& LoadClient(const std::string& libraryName)
{
    // The lock is held through the load, so two threads asking for the same name cannot load it
    // twice. The returned reference stays good as the map grows, since each Client lives on the
    // heap behind its unique_ptr.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Client>> loaded;
    std::lock_guard lock(mutex);
    auto& slot = loaded[libraryName];
    if (!slot) slot = Load(libraryName);
    if (!slot) {
        loaded.erase(libraryName);
        throw Exception("Can't load library " + libraryName + " ");
    }
    return *slot;
}

EServerError ServerError(const Client& client, const Status& status, const TComponent& source)
{
    const StatusCopy copy(status.Vector());
    const auto sqlCode = static_cast<int>(client.isc_sqlcode(copy.Vector()));

    std::string message = source.OwnerPath() + ":";
    char buffer[1024];
    // Should the client write no text for this code, the empty buffer makes AddLine skip the line.
    buffer[0] = '\0';
    client.isc_sql_interprete(static_cast<short>(sqlCode), buffer, sizeof buffer);
    AddLine(message, buffer);
    const ISC_STATUS* cursor = copy.Vector();
    // fb_interpret moves the cursor past what it has read and returns 0 at the end; the cursor
    // points into copy, which must outlive the loop.
    while (client.fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        AddLine(message, buffer);
    return EServerError(message, sqlCode);
}

Attachment::Attachment(const Client& client, isc_db_handle handle, int dialect)
    : client(&client), handle(handle), dialect(dialect)
{
}

Attachment::~Attachment()
{
    Status status;
    Detach(status);
}

void Attachment::Detach(Status& status)
{
    // Ends the liveness token first: from here on, statements made on this attachment skip their
    // own release.
    alive.reset();
    if (!handle) return;
    client->isc_detach_database(status.Vector(), &handle);
    // The client clears the handle only on success; clearing it here as well keeps the destructor
    // from detaching a second time.
    handle = 0;
}

TransactionHandle::~TransactionHandle()
{
    // Zero after a successful commit, which clears it in the client, and after
    // TTransaction::Rollback, which clears it itself.
    if (!handle) return;
    Status status;
    client->isc_rollback_transaction(status.Vector(), &handle);
}

StatementHandle::~StatementHandle()
{
    if (!handle || attachment.expired()) return;
    Status status;
    client->isc_dsql_free_statement(status.Vector(), &handle, DSQL_drop);
}

BlobHandle::~BlobHandle()
{
    if (!handle) return;
    Status status;
    client->isc_cancel_blob(status.Vector(), &handle);
}

Sqlda::Sqlda(int count)
{
    // Must precede the size calculation, which counts count - 1 variables beyond the one inside
    // XSQLDA.
    if (count < 1) count = 1;
    const size_t size = XSQLDA_LENGTH(static_cast<size_t>(count));
    storage_ = std::make_unique<char[]>(size);
    std::memset(storage_.get(), 0, size);
    get()->version = SQLDA_VERSION1;
    get()->sqln = static_cast<ISC_SHORT>(count);
}

} // namespace fb
