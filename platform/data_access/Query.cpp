/*
 * Runs one SQL statement on a Firebird attachment and keeps the first row it returns. SetSQL
 * splits the text into what the server gets and a list of parameters; ExecQuery then checks its
 * surroundings and sends a text without parameters in one request, or else prepares, binds,
 * executes and fetches. The prepared statement outlives a run and is used again as long as the
 * attachment and the server text stay the same. Rows land in a single buffer owned by the
 * statement, so the first one is copied out before the next fetch overwrites it.
 */
#include "Query.h"

#include "Database.h"
#include "DatabaseErrors.h"
#include "Streams.h"
#include "Transaction.h"
#include "impl/FbClient.h"
#include "impl/SqlText.h"

#include <algorithm>
#include <cstring>

namespace {

// The client's segment length is 16-bit.
constexpr size_t maxSegment = 65535;
// XSQLVAR::sqllen is a signed 16-bit length.
constexpr size_t maxTextParameter = 32767;

// Stores the bytes as a new blob and returns its id, which the caller passes as the parameter's
// value. The blob has to be made in the transaction that will run the statement, since a blob not
// yet stored in a row belongs to that transaction.
ISC_QUAD WriteBlob(fb::Attachment& attachment, fb::TransactionHandle& transaction, const std::string& bytes,
                   const TComponent& source)
{
    const fb::Client& client = *attachment.client;
    fb::BlobHandle blob(client);
    ISC_QUAD id{};
    fb::Status status;
    client.isc_create_blob2(status.Vector(), &attachment.handle, &transaction.handle, &blob.handle, &id, 0,
                            nullptr);
    if (status.Failed()) throw fb::ServerError(client, status, source);
    // A value of 70,000 bytes goes as segments of 65,535 and 4,465. An empty value writes no
    // segment and still yields a blob, an empty one rather than NULL.
    for (size_t offset = 0; offset < bytes.size();) {
        const size_t length = std::min(bytes.size() - offset, maxSegment);
        client.isc_put_segment(status.Vector(), &blob.handle, static_cast<unsigned short>(length),
                               bytes.data() + offset);
        if (status.Failed()) throw fb::ServerError(client, status, source);
        offset += length;
    }
    client.isc_close_blob(status.Vector(), &blob.handle);
    if (status.Failed()) throw fb::ServerError(client, status, source);
    // The close has ended this handle, so the holder must not refer to it any longer.
    blob.handle = 0;
    return id;
}

// Returns 0, which is no statement type, when the request fails or the answer is for another item.
// The caller tells the two apart by looking at the status afterwards.
int StatementType(const fb::Client& client, fb::StatementHandle& statement, fb::Status& status)
{
    const char item = isc_info_sql_stmt_type;
    char buffer[16] = {};
    client.isc_dsql_sql_info(status.Vector(), &statement.handle, 1, &item, sizeof buffer, buffer);
    if (status.Failed() || buffer[0] != isc_info_sql_stmt_type) return 0;
    const auto length = static_cast<short>(client.isc_vax_integer(buffer + 1, 2));
    return static_cast<int>(client.isc_vax_integer(buffer + 3, length));
}

// A statement text's length as the client takes it: past 16 bits, 0 makes
// it read up to the NUL, which no text sent holds but at its end.
unsigned short TextLength(const std::string& text)
{
    return text.size() <= 65535 ? static_cast<unsigned short>(text.size()) : 0;
}

// Prepare and ExecQuery must decide by this same test: BindRow creates the output descriptor that
// FetchToEnd uses without checking for null.
bool ReturnsRows(const fb::StatementHandle& statement)
{
    return statement.statementType == isc_info_sql_stmt_select ||
           statement.statementType == isc_info_sql_stmt_select_for_upd;
}

// Describes the columns and points each at its place in one row buffer.
void BindRow(const fb::Client& client, fb::StatementHandle& statement, const TComponent& source)
{
    fb::Status status;
    // The first describe has room for one column and reports the real number in sqld. When that is
    // more than sqln, nothing usable was described for the rest, so a second describe repeats the
    // request with enough room.
    auto outputs = std::make_unique<fb::Sqlda>(1);
    client.isc_dsql_describe(status.Vector(), &statement.handle, 1, outputs->get());
    if (status.Failed()) throw fb::ServerError(client, status, source);
    const int count = outputs->get()->sqld;
    if (count > outputs->get()->sqln) {
        outputs = std::make_unique<fb::Sqlda>(count);
        client.isc_dsql_describe(status.Vector(), &statement.handle, 1, outputs->get());
        if (status.Failed()) throw fb::ServerError(client, status, source);
    }
    std::vector<size_t> offsets;
    size_t size = 0;
    for (int i = 0; i < count; ++i) {
        const XSQLVAR& var = (*outputs)[i];
        // Each column starts at a multiple of 8, so that any column type is aligned. A VARCHAR of
        // 10 bytes takes 12 with its two-byte length prefix; an INTEGER after it then starts at
        // 16, not 12. The lowest bit of sqltype only says that NULL is allowed, so it is masked
        // off before comparing.
        size = (size + 7) / 8 * 8;
        offsets.push_back(size);
        size += static_cast<size_t>(var.sqllen) + ((var.sqltype & ~1) == SQL_VARYING ? 2 : 0);
    }
    // Both vectors get their final size before addresses into them are taken: resizing either one
    // later would leave the descriptor pointing at freed memory. The extra byte keeps the buffer
    // from being empty.
    statement.row.assign(size + 1, '\0');
    statement.rowIndicators.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR& var = (*outputs)[i];
        var.sqldata = statement.row.data() + offsets[static_cast<size_t>(i)];
        var.sqlind = &statement.rowIndicators[static_cast<size_t>(i)];
    }
    statement.outputs = std::move(outputs);
}

// An exact numeric's digits, with a point before the last -scale of them.
std::string ScaledDigits(ISC_INT64 value, int scale)
{
    const bool negative = value < 0;
    // Unsigned, so that the smallest value has a magnitude too.
    auto magnitude = static_cast<uint64_t>(value);
    // Two's complement negation on the unsigned value. For the smallest 64-bit number it gives
    // 9223372036854775808, where negating the signed value would overflow.
    if (negative) magnitude = ~magnitude + 1;
    std::string digits = std::to_string(magnitude);
    if (scale < 0) {
        const auto decimals = static_cast<size_t>(-scale);
        // Pads with zeros until one digit is left before the point. For -5 with scale -2, "5"
        // becomes "005", then "0.05", and the sign makes it "-0.05"; 12345 with the same scale
        // needs no padding and gives "123.45".
        if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// Whether the status holds that error code among its own.
bool HoldsCode(const fb::Status& status, ISC_STATUS code)
{
    // The vector is a run of entries, each a type followed by its value; a counted string takes
    // three places, for type, length and address. Stepping by whole entries keeps a value from
    // being mistaken for a type.
    for (const ISC_STATUS* p = status.Vector(); *p != isc_arg_end; p += *p == isc_arg_cstring ? 3 : 2)
        if (*p == isc_arg_gds && p[1] == code) return true;
    return false;
}

bool IsBlankText(const std::string& text)
{
    // An empty text counts as blank too. A text holding nothing but a comment does not.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

} // namespace

void TParam::SetNull()
{
    kind_ = Kind::Null;
    value_.clear();
}

void TParam::SetAsString(std::string value)
{
    kind_ = Kind::String;
    value_ = std::move(value);
}

void TParam::LoadFromStream(TStream& stream)
{
    // Reads the whole stream from its start, wherever its position was. The bytes go to a local
    // first, so that a failed read leaves the parameter's old kind and value. The Blob kind makes
    // ExecQuery send a blob even where the server described another type.
    std::string bytes(static_cast<size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    kind_ = Kind::Blob;
    value_ = std::move(bytes);
}

TQuery::TQuery(TComponent* owner) : TComponent(owner) {}

TQuery::~TQuery()
{
    BeginDestruction();
    statement_.reset();
}

void TQuery::SetDatabase(TDatabase* database)
{
    if (database == database_) return;
    if (database_) RemoveFreeNotification(database_);
    database_ = database;
    if (database_) FreeNotification(database_);
    // A prepared statement belongs to one attachment, so it goes with the old database. The text
    // and the parameter values stay.
    statement_.reset();
}

void TQuery::SetTransaction(TTransaction* transaction)
{
    // The prepared statement is kept here, because it belongs to the attachment and not to a
    // transaction. Should the new transaction lead to another database, Prepare notices that and
    // allocates a new statement.
    if (transaction == transaction_) return;
    if (transaction_) RemoveFreeNotification(transaction_);
    transaction_ = transaction;
    if (transaction_) FreeNotification(transaction_);
}

void TQuery::SetSQL(const TStrings& lines)
{
    sql_.Assign(lines);
    // The old row goes with the old text. The prepared statement is left alone: Prepare compares
    // texts, so setting the same text again costs no new prepare.
    firstRow_.clear();
    text_.clear();
    for (int i = 0; i < sql_.Count(); ++i) {
        // Each line is joined to the next with the break stored for it, and nothing follows the
        // last line.
        if (i > 0) text_ += LineBreakText(sql_.Break(i - 1));
        text_ += sql_[i];
    }
    params_.clear();
    // DDL is sent as written, without a search for parameters. The list stays empty, so ExecQuery
    // can try such a text in a single request.
    if (fb::IsDDLText(text_)) {
        serverText_ = text_;
        return;
    }
    fb::StatementText found = fb::FindParameters(text_);
    serverText_ = std::move(found.serverText);
    params_.resize(found.names.size());
    // Parameters keep the order in which they were found, and the binding in ExecQuery relies on
    // it, as it goes by index. They start afresh: values given before this call are lost.
    for (size_t i = 0; i < found.names.size(); ++i)
        params_[i].name_ = std::move(found.names[i]);
}

TParam& TQuery::Params(int index)
{
    if (index < 0 || index >= ParamCount())
        throw EClientError(Name + " :Parameter index " + std::to_string(index) + " is out of range.",
                           ceParameterIndex);
    // The reference is good until the next SetSQL, which rebuilds the list.
    return params_[static_cast<size_t>(index)];
}

void TQuery::Prepare(fb::Attachment& attachment, fb::TransactionHandle& transaction)
{
    const fb::Client& client = *attachment.client;
    fb::Status status;
    // A statement made on another attachment, such as the one before a reconnect, cannot be used
    // on this one.
    if (statement_ && !statement_->BelongsTo(attachment)) statement_.reset();
    if (!statement_) {
        // Held in a local until the server has allocated it, so that a failure leaves statement_
        // null and not pointing at a statement without a handle.
        auto statement = std::make_unique<fb::StatementHandle>(attachment);
        client.isc_dsql_allocate_statement(status.Vector(), &attachment.handle, &statement->handle);
        if (status.Failed()) throw fb::ServerError(client, status, *this);
        statement_ = std::move(statement);
    }
    if (statement_->preparedText == serverText_) return;

    fb::StatementHandle& statement = *statement_;
    // The text is cleared first and set again as the last step, so an error anywhere between
    // leaves the statement marked unprepared and the next run starts over. An empty server text
    // would match the cleared one, but ExecQuery refuses blank texts before it gets here.
    statement.preparedText.clear();
    statement.inputs.clear();
    statement.outputs.reset();
    const unsigned short length = TextLength(serverText_);
    ++prepareCount_;
    // No output descriptor yet: the columns are described below, and only
    // for a statement that returns rows.
    client.isc_dsql_prepare(status.Vector(), &transaction.handle, &statement.handle, length,
                            serverText_.c_str(), static_cast<unsigned short>(attachment.dialect), nullptr);
    if (status.Failed()) throw fb::ServerError(client, status, *this);
    statement.statementType = StatementType(client, statement, status);
    if (status.Failed()) throw fb::ServerError(client, status, *this);

    fb::Sqlda inputs(ParamCount());
    client.isc_dsql_describe_bind(status.Vector(), &statement.handle, 1, inputs.get());
    if (status.Failed()) throw fb::ServerError(client, status, *this);
    // Checked before the descriptions are read: the descriptor has room for ParamCount() entries,
    // and a larger sqld means that the server had more to describe than fits.
    if (inputs.get()->sqld != ParamCount())
        throw EClientError(Name + " :The server found " + std::to_string(inputs.get()->sqld) +
                               " parameters in the statement, not " + std::to_string(ParamCount()) + ".",
                           ceParameterIndex);
    // Copies are kept because the descriptor ends with this method, while later runs of the same
    // text skip the describe and bind from these.
    for (int i = 0; i < ParamCount(); ++i)
        statement.inputs.push_back(inputs[i]);
    if (ReturnsRows(statement)) BindRow(client, statement, *this);
    statement.preparedText = serverText_;
}

bool TQuery::IsPrepared(const fb::Attachment& attachment) const
{
    // These are the conditions under which Prepare returns without a request to the server, but
    // nothing is allocated or released here.
    return statement_ && statement_->BelongsTo(attachment) && statement_->preparedText == serverText_;
}

// True means that the statement has run. False sends ExecQuery on to Prepare, and other errors are
// thrown at once, so a statement that failed is not tried a second time.
bool TQuery::ExecuteImmediate(fb::Attachment& attachment, fb::TransactionHandle& transaction)
{
    const fb::Client& client = *attachment.client;
    fb::Status status;
    client.isc_dsql_execute_immediate(status.Vector(), &attachment.handle, &transaction.handle,
                                      TextLength(serverText_), serverText_.c_str(),
                                      static_cast<unsigned short>(attachment.dialect), nullptr);
    if (!status.Failed()) return true;
    // A statement that returns rows is refused before anything of it runs;
    // it has to go the way that can fetch them.
    if (HoldsCode(status, isc_dsql_no_output_sqlda)) return false;
    throw fb::ServerError(client, status, *this);
}

// The server produces a statement's rows only as they are fetched: what it
// does for them (a selectable procedure's writes, a generator's step) and
// what fails in them happens here. Each row after the first is dropped for
// the next.
void TQuery::FetchToEnd(const fb::Attachment& attachment)
{
    const fb::Client& client = *attachment.client;
    const auto dialect = static_cast<unsigned short>(attachment.dialect);
    fb::StatementHandle& statement = *statement_;
    XSQLDA* row = statement.outputs->get();
    fb::Status status;
    bool first = true;
    // The fetch answers 0 for a row and something else both at the end and on an error, so the
    // status has to be looked at after the loop.
    while (client.isc_dsql_fetch(status.Vector(), &statement.handle, dialect, row) == 0) {
        // It has to be copied now, since the next fetch writes into the same buffer.
        if (first) KeepFirstRow();
        first = false;
    }
    if (status.Failed()) {
        // A query that fails midway offers no row, even if its first one arrived intact. The error
        // is built before the cursor is closed, and the close gets its own status, so that a
        // second failure cannot replace the first. DSQL_close ends the cursor but keeps the
        // prepared statement.
        firstRow_.clear();
        const EServerError error = fb::ServerError(client, status, *this);
        fb::Status ignored;
        client.isc_dsql_free_statement(ignored.Vector(), &statement.handle, DSQL_close);
        throw error;
    }
    // Closed, the cursor can be opened again by the next execution.
    client.isc_dsql_free_statement(status.Vector(), &statement.handle, DSQL_close);
    if (status.Failed()) throw fb::ServerError(client, status, *this);
}

void TQuery::KeepFirstRow()
{
    XSQLDA* row = statement_->outputs->get();
    firstRow_.resize(static_cast<size_t>(row->sqld));
    for (int i = 0; i < row->sqld; ++i) {
        const XSQLVAR& var = row->sqlvar[i];
        FieldValue& field = firstRow_[static_cast<size_t>(i)];
        field.type = var.sqltype & ~1;
        field.text.clear();
        field.kind = FieldValue::Kind::Text;
        const char* data = var.sqldata;
        // The indicator counts only when the type's lowest bit allows NULL. It is tested before
        // the data, because the buffer holds no value for a NULL.
        if ((var.sqltype & 1) && *var.sqlind < 0) {
            field.kind = FieldValue::Kind::Null;
            continue;
        }
        switch (field.type) {
        case SQL_TEXT:
            // A CHAR arrives at its full declared length, so its trailing blanks are part of the
            // text.
            field.text.assign(data, static_cast<size_t>(var.sqllen));
            break;
        case SQL_VARYING: {
            unsigned short length = 0;
            // The column's data starts with a two-byte length, and the characters follow it. Bytes
            // past that length may be left from elsewhere and are not taken.
            std::memcpy(&length, data, sizeof length);
            field.text.assign(data + sizeof length, length);
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // The three integer sizes are widened to 64 bits and share one formatter. A
            // NUMERIC(9,2) holding 123.45 arrives as 12345 with scale -2.
            ISC_INT64 value = 0;
            if (field.type == SQL_SHORT) {
                ISC_SHORT v;
                std::memcpy(&v, data, sizeof v);
                value = v;
            } else if (field.type == SQL_LONG) {
                ISC_LONG v;
                std::memcpy(&v, data, sizeof v);
                value = v;
            } else {
                std::memcpy(&value, data, sizeof value);
            }
            field.text = ScaledDigits(value, var.sqlscale);
            break;
        }
        default:
            // Other types, such as dates and blobs, do not fail the query. The error comes when
            // the field is read as a string, and testing such a field for NULL still works.
            field.kind = FieldValue::Kind::Unreadable;
        }
    }
}

const TQuery::FieldValue& TQuery::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EClientError(Name + " :Field index " + std::to_string(index) + " is out of range.",
                           ceFieldIndex);
    // The reference points into the kept row, which the next ExecQuery or SetSQL clears.
    return firstRow_[static_cast<size_t>(index)];
}

bool TQuery::FieldIsNull(int index) const
{
    return Field(index).kind == FieldValue::Kind::Null;
}

const std::string& TQuery::FieldAsString(int index) const
{
    const FieldValue& field = Field(index);
    if (field.kind == FieldValue::Kind::Unreadable)
        throw EClientError(Name + " :Field " + std::to_string(index) + " of SQL type " +
                               std::to_string(field.type) + " cannot be read as a string.",
                           ceFieldType);
    // A NULL reads as an empty string here; FieldIsNull tells it from a text that really is empty.
    return field.text;
}

void TQuery::ExecQuery()
{
    // Cleared before the checks, so that a refused run does not leave the previous run's row to be
    // read.
    firstRow_.clear();
    if (!transaction_) throw EClientError(Name + " :Transaction not assigned.", ceNoTransaction);
    // The query's own database comes first; the transaction's default one is used when none is
    // set.
    TDatabase* database = database_ ? database_ : transaction_->DefaultDatabase();
    if (!database) throw EClientError(Name + " :Database not assigned.", ceNoDatabase);
    if (!database->Connected()) throw EClientError(Name + " :Database not connected.", ceDatabaseClosed);
    if (!transaction_->Active())
        throw EClientError(Name + " :Transaction is not active.", ceTransactionInactive);
    // TextLength passes 0 for a text above 65,535 bytes, and the client then reads up to the NUL:
    // one inside the text would cut it off there.
    fb::RefuseNulBytes(text_, Name + " :");
    if (IsBlankText(serverText_)) throw EClientError(Name + " :The statement is empty.", ceEmptyStatement);

    fb::Attachment& attachment = database->Attachment();
    fb::TransactionHandle& transaction = transaction_->Handle();
    const fb::Client& client = *attachment.client;
    // A text with no parameters takes one request, unless it is already
    // prepared: then executing it is one request too.
    if (params_.empty() && !IsPrepared(attachment) && ExecuteImmediate(attachment, transaction)) return;
    Prepare(attachment, transaction);

    const int count = ParamCount();
    fb::Sqlda input(count);
    input.get()->sqld = static_cast<ISC_SHORT>(count);
    // The descriptor below holds addresses into these vectors, so they are sized here once and
    // have to live until the execute has returned.
    std::vector<short> indicators(static_cast<size_t>(count), 0);
    std::vector<ISC_QUAD> blobIds(static_cast<size_t>(count));
    // Room for a NULL of whatever type the server described: one zeroed
    // buffer for all, since the value behind a NULL indicator is never read.
    static char nullData[maxTextParameter + 2];
    static char emptyText = '\0';
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<size_t>(i);
        TParam& param = params_[at];
        XSQLVAR& var = input[i];
        // Works on a copy, because the type and length are changed to suit this run's value. The
        // stored description must stay as the server gave it for the next run.
        var = statement_->inputs[at];
        const int described = var.sqltype & ~1;
        var.sqlind = &indicators[at];
        if (param.kind_ == TParam::Kind::Null) {
            // The described type is kept, with the bit that allows NULL added; without that bit
            // the -1 in the indicator would not count.
            var.sqltype = static_cast<ISC_SHORT>(described | 1);
            var.sqldata = nullData;
            indicators[at] = -1;
        } else if (param.kind_ == TParam::Kind::Blob || described == SQL_BLOB) {
            // A string value takes this way too when the server expects a blob, so the length
            // limit below does not apply to it.
            blobIds[at] = WriteBlob(attachment, transaction, param.value_, *this);
            // The subtype and scale came with another type and would mean something else on a
            // blob, so they are reset.
            if (described != SQL_BLOB) {
                var.sqlsubtype = 0;
                var.sqlscale = 0;
            }
            var.sqltype = SQL_BLOB | 1;
            var.sqllen = sizeof(ISC_QUAD);
            var.sqldata = reinterpret_cast<char*>(&blobIds[at]);
        } else {
            if (param.value_.size() > maxTextParameter)
                throw EClientError(Name + " :Parameter " + param.name_ + " is longer than " +
                                       std::to_string(maxTextParameter) + " bytes.",
                                   ceParameterTooLong);
            // The bytes go as they are, in the character set the server
            // described for the parameter (the connection's, or the
            // column's when the connection has none).
            if (described != SQL_TEXT && described != SQL_VARYING) var.sqlsubtype = 0;
            // Sent as fixed text, whose length is in sqllen, so the value needs no length prefix
            // in front. The server converts it to the type it wants: "12.5" can go to a NUMERIC
            // column.
            var.sqltype = SQL_TEXT | 1;
            var.sqlscale = 0;
            var.sqllen = static_cast<ISC_SHORT>(param.value_.size());
            // An empty string is not a NULL: its length is 0 and its indicator stays 0.
            var.sqldata = param.value_.empty() ? &emptyText : param.value_.data();
        }
    }

    fb::Status status;
    client.isc_dsql_execute(status.Vector(), &transaction.handle, &statement_->handle,
                            static_cast<unsigned short>(attachment.dialect),
                            count > 0 ? input.get() : nullptr);
    if (status.Failed()) throw fb::ServerError(client, status, *this);
    // For a select, the execute has merely opened the cursor; the rows and their errors come with
    // the fetches. Other statements are finished here and leave no row.
    if (ReturnsRows(*statement_)) FetchToEnd(attachment);
}

bool TQuery::IsDDL() const
{
    // Tests the text as it was set, the same test by which SetSQL decides whether to look for
    // parameters.
    return fb::IsDDLText(text_);
}

void TQuery::ExecuteBatch(const std::vector<std::string>& /*texts*/) {}

void TQuery::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // The query does not own these two components, so it has to forget one that is going away, or
    // the next run would use a destroyed object. The statement goes with the database it was
    // prepared on; losing the transaction leaves it in place.
    if (component == database_) {
        database_ = nullptr;
        statement_.reset();
    }
    if (component == transaction_) transaction_ = nullptr;
}
