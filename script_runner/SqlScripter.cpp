#include "SqlScripter.h"

#include "Database.h"
#include "DatabaseErrors.h"
#include "Exceptions.h"
#include "Query.h"
#include "Streams.h"
#include "Transaction.h"

#include <algorithm>
#include <cerrno>

using enum TStatementKind;

namespace {

// The value of up to eight hexadecimal digits, most significant first. Only
// '1' to '9' and 'A' to 'F' count; every other character counts 0 but still
// takes a digit place.
uint32_t ReadHex(std::string_view digits)
{
    uint32_t value = 0, weight = 1;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, weight *= 16) {
        char c = *it;
        if (c >= '1' && c <= '9') value += static_cast<uint32_t>(c - '0') * weight;
        else if (c >= 'A' && c <= 'F') value += static_cast<uint32_t>(c - 'A' + 10) * weight;
    }
    return value;
}

std::string_view Slice(std::string_view text, size_t from, size_t count)
{
    return from < text.size() ? text.substr(from, count) : std::string_view();
}

constexpr uint32_t largestBlobRange = 0x7FFFFFFF;

// A file that names itself would otherwise nest until the stack gives out.
constexpr int maxInputDepth = 64;

// The system-table row that DESCRIBE sets for an object kind. The UPDATE
// is the text of older servers; where the system tables are read-only, a
// SELECT with the same condition (parameters and all) finds the row, and
// COMMENT ON sets its description.
struct DescribeTarget {
    const char* update; // up to the condition
    // The SELECT up to the condition: the object word of COMMENT ON, then
    // the names that it qualifies the object with, in order; a NULL
    // package name stands for none.
    const char* select;
    const char* condition;
    // Packaged routines may share a name with each other and with one
    // outside a package: the routine outside comes first.
    bool packaged;
};

const DescribeTarget* FindDescribeTarget(TObjectKind kind)
{
    static const DescribeTarget domain = {"UPDATE RDB$FIELDS SET RDB$DESCRIPTION =:DESCR ",
                                          "SELECT 'DOMAIN', RDB$FIELD_NAME FROM RDB$FIELDS ",
                                          "WHERE (RDB$FIELD_NAME =:FIELD)", false};
    // TABLE and VIEW share the UPDATE: the row tells which the object is.
    static const DescribeTarget relation = {
        "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION =:DESCR ",
        "SELECT IIF(RDB$VIEW_BLR IS NULL, 'TABLE', 'VIEW'), RDB$RELATION_NAME FROM RDB$RELATIONS ",
        "WHERE RDB$RELATION_NAME =:TABNAME", false};
    static const DescribeTarget procedure = {
        "UPDATE RDB$PROCEDURES SET RDB$DESCRIPTION =:DESCR ",
        "SELECT 'PROCEDURE', RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ",
        "WHERE (RDB$PROCEDURE_NAME =:PROCNAME)", true};
    static const DescribeTarget trigger = {"UPDATE RDB$TRIGGERS SET RDB$DESCRIPTION =:DESCR ",
                                           "SELECT 'TRIGGER', RDB$TRIGGER_NAME FROM RDB$TRIGGERS ",
                                           "WHERE (RDB$TRIGGER_NAME =:TR_NAME)", false};
    static const DescribeTarget function = {
        "update RDB$FUNCTIONS set RDB$DESCRIPTION = ?DESC ",
        "SELECT 'FUNCTION', RDB$PACKAGE_NAME, RDB$FUNCTION_NAME FROM RDB$FUNCTIONS ",
        "where (RDB$FUNCTION_NAME = ?FUNC_NAME)", true};
    static const DescribeTarget exception = {"UPDATE RDB$EXCEPTIONS SET RDB$DESCRIPTION =:DESCR ",
                                             "SELECT 'EXCEPTION', RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS ",
                                             "WHERE (RDB$EXCEPTION_NAME =:EXC_NAME)", false};
    static const DescribeTarget generator = {"update RDB$GENERATORS SET RDB$DESCRIPTION = ?DESC ",
                                             "SELECT 'GENERATOR', RDB$GENERATOR_NAME FROM RDB$GENERATORS ",
                                             "where (RDB$GENERATOR_NAME = ?GEN_NAME)", false};
    static const DescribeTarget field = {
        "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION =:DESCR ",
        "SELECT 'COLUMN', RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS ",
        "WHERE (RDB$RELATION_NAME =:TABNAME) and (RDB$FIELD_NAME =:FIELD)", false};
    static const DescribeTarget parameter = {
        "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION =:DESCR ",
        "SELECT 'PARAMETER', RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME "
        "FROM RDB$PROCEDURE_PARAMETERS ",
        "WHERE (RDB$PROCEDURE_NAME =:PROCNAME) and(RDB$PARAMETER_NAME =:FIELD)", true};
    switch (kind) {
    case TObjectKind::okDomain:
        return &domain;
    case TObjectKind::okTable:
    case TObjectKind::okView:
        return &relation;
    case TObjectKind::okProcedure:
        return &procedure;
    case TObjectKind::okTrigger:
        return &trigger;
    case TObjectKind::okFunction:
        return &function;
    case TObjectKind::okException:
        return &exception;
    case TObjectKind::okGenerator:
        return &generator;
    case TObjectKind::okField:
        return &field;
    case TObjectKind::okParameter:
        return &parameter;
    default:
        return nullptr;
    }
}

// Text between two quotes, each quote inside doubled, so that nothing in it
// can end the quoted text: a string literal with apostrophes, a name with
// double quotes.
std::string Quoted(std::string_view text, char quote)
{
    std::string quoted(1, quote);
    for (char c : text) {
        quoted += c;
        if (c == quote) quoted += quote;
    }
    return quoted + quote;
}

// A text column's value without the blanks that pad a CHAR.
std::string_view Unpadded(std::string_view text)
{
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool IsBareName(std::string_view name)
{
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    });
}

// A name as the system table holds it, written so that COMMENT ON finds
// exactly that name: in double quotes, each inside doubled. SQL dialects 1
// and 2 take no quoted names: there a name goes bare, which only one that
// reads the same bare allows.
std::string CommentOnName(std::string_view name, int dialect)
{
    if (dialect < 3) {
        if (IsBareName(name)) return std::string(name);
        throw Exception("DESCRIBE: the name \"" + std::string(name) +
                        "\" can be written only in SQL dialect 3");
    }
    return Quoted(name, '"');
}

// A description written between apostrophes loses them, and each doubled
// apostrophe inside stands for one. Text that does not open with an
// apostrophe, and an empty quoted text, stay as written; a quote that never
// closes keeps everything after the opening apostrophe but the last
// character.
std::string DescriptionText(const std::string& text)
{
    if (text.empty() || text[0] != '\'') return text;
    std::string inner;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '\'') {
            inner += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            inner += '\'';
            ++i;
            continue;
        }
        return i == 1 ? text : inner;
    }
    return text.substr(1, text.size() - 2);
}

// The system's text for a file that INPUT cannot open or read.
std::string FileErrorText(int error)
{
    return error == ENOENT || error == ENOTDIR ? "File not found" : SysErrorMessage(error);
}

// A place between the characters of the INPUT buffer: before the character
// in column `column` (from 1) of line `line`, or after the line's end when
// the column is past it. Wider than a position, so that the place after a
// line's last column still has a column.
struct BufferPlace {
    int32_t line;
    size_t column;
    bool operator==(const BufferPlace&) const = default;
};

BufferPlace PlaceOf(TScriptPosition position)
{
    return {position.LineIndex, position.Col};
}

BufferPlace EndOf(const TStrings& lines)
{
    return lines.Empty() ? BufferPlace{0, 1}
                         : BufferPlace{lines.Count() - 1, lines[lines.Count() - 1].size() + 1};
}

// The place after the terminator of a statement that ends at End: the
// terminator follows the statement's last character on its line, or, when
// that character ends its line, opens the next line that is not empty.
BufferPlace AfterTerminator(const TStrings& lines, TScriptPosition end)
{
    if (end.Col < lines[end.LineIndex].size()) return {end.LineIndex, end.Col + 2u};
    int32_t index = end.LineIndex + 1;
    while (index < lines.Count() - 1 && lines[index].empty())
        ++index;
    return {index, 2};
}

// Replaces List's lines with the text of Lines from one place up to another,
// each line with its break.
void CopyRange(const TStrings& lines, BufferPlace from, BufferPlace to, TStrings& list)
{
    list.BeginUpdate();
    list.Clear();
    for (int32_t index = from.line; index <= to.line && index < lines.Count(); ++index) {
        std::string_view line = lines[index];
        const size_t first = index == from.line ? from.column - 1 : 0;
        const size_t last = index == to.line ? std::min(to.column - 1, line.size()) : line.size();
        list.Add(std::string(Slice(line, first, last > first ? last - first : 0)), lines.Break(index));
    }
    list.EndUpdate();
}

// Only blanks, which the splitter passes over wherever they stand.
bool IsBlank(const TStrings& lines)
{
    return std::ranges::all_of(lines.Lines(), [](const std::string& line) {
        return line.find_first_not_of(" \t\r\n") == std::string::npos;
    });
}

// Drops the buffer's text before a place; a rest of blanks goes too.
void KeepFrom(TStringList& buffer, BufferPlace from)
{
    TStringList rest;
    CopyRange(buffer, from, EndOf(buffer), rest);
    if (IsBlank(rest))
        buffer.Clear();
    else
        buffer.Assign(rest);
}

} // namespace

TSqlScripter::TSqlScripter(TComponent* owner)
    : TComponent(owner), parser_(std::make_unique<TSqlScriptParser>()), ownScript_(std::make_unique<TStringList>())
{
    scriptLines_ = ownScript_.get();
    ownScript_->OnChanging = [this](TStringList*) { ScriptChanged(); };
    internalTransaction_ = new TTransaction(this);
    query_ = new TQuery(this);
    query_->SetTransaction(internalTransaction_);
}

TSqlScripter::~TSqlScripter()
{
    BeginDestruction();
    parser_.reset();
    ownScript_.reset();
    statements_.clear();
    blobStream_.reset();
    // The base destroys the owned components newest first: a connection of
    // our own, the statement object, then the internal transaction, which
    // rolls back when still active.
}

void TSqlScripter::CopyScriptLines(const TStrings* lines)
{
    if (!lines) throw EConvertError("Cannot assign a nil to a TStringList");
    ownScript_->Assign(*lines);
}

void TSqlScripter::ScriptChanged() { ClearStatements(); }

void TSqlScripter::ClearStatements()
{
    statements_.clear();
    parsed_ = false;
}

void TSqlScripter::Parse(char terminator)
{
    char term = terminator;
    parser_->Parse(*scriptLines_, term, statements_, true);
    parsed_ = true;
}

TTransaction* TSqlScripter::EffectiveTransaction() const
{
    return transaction_ ? transaction_ : internalTransaction_;
}

void TSqlScripter::BindDatabase(TDatabase* database)
{
    TTransaction* effective = EffectiveTransaction();
    if (effective->Active()) effective->Commit();
    if (database_ && ownsDatabase_ && (!database || database->Owner() != this)) {
        TDatabase* own = database_;
        ownsDatabase_ = false;
        delete own;  // its removal notification clears database_
        database_ = nullptr;
    }
    database_ = database;
    if (database_) database_->FreeNotification(this);
    internalTransaction_->SetDefaultDatabase(database_);
    if (transaction_) transaction_->SetDefaultDatabase(database_);
    query_->SetDatabase(database_);
    query_->SetTransaction(EffectiveTransaction());
}

void TSqlScripter::BindTransaction(TTransaction* transaction)
{
    transaction_ = transaction;
    if (transaction_) {
        transaction_->FreeNotification(this);
        transaction_->SetDefaultDatabase(database_);
    }
    query_->SetTransaction(EffectiveTransaction());
}

void TSqlScripter::ForgetRemovedComponent(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == database_) database_ = nullptr;
    else if (component == transaction_) transaction_ = nullptr;
}

TStatementDesc TSqlScripter::GetStatement(int N, TStrings* list)
{
    if (N < 1 || N > StatementCount())
        throw Exception("Statement \xB9" + std::to_string(N) + " don't exist");
    TStatementDesc desc = statements_[static_cast<size_t>(N) - 1];
    GetStatementText(desc.StartPos, desc.EndPos, list);
    return desc;
}

void TSqlScripter::GetStatementText(TScriptPosition start, TScriptPosition end, TStrings* list) const
{
    if (!list) return;
    list->Clear();
    if (start.IsNone()) return;
    const TStrings& lines = *scriptLines_;
    if (end.IsNone() && !lines.Empty()) {
        const int32_t last = lines.Count() - 1;
        end = MakeScriptPosition(static_cast<uint16_t>(std::min<size_t>(lines[last].size(), MaxScriptColumn)), last);
    }
    // The end position is the statement's last character: the place after it.
    CopyRange(lines, PlaceOf(start), {end.LineIndex, end.Col + 1u}, *list);
}

void TSqlScripter::RunScript(int FromStatement)
{
    runAutoDDL_ = AutoDDL;
    stopped_ = false;
    if (!parsed_) Parse(';');
    dialect_ = 3;
    namesCharSet_.clear();

    auto workList = std::make_unique<TStringList>();
    const int count = StatementCount();
    try {
        for (int n = std::max(FromStatement, 1); n <= count; ++n) {
            if (stopped_) break;
            const TStatementDesc desc = GetStatement(n, workList.get());
            switch (desc.Kind) {
            case stBatchStart:
                inBatch_ = true;
                batchBuffer_.clear();
                break;
            case stBatchExecute:
                ExecuteBatch(desc.StartPos.LineIndex + 1, n, desc);
                break;
            default:
                if (inBatch_) batchBuffer_.push_back(workList->Text());
                else ExecuteStatement(workList.get(), &desc, n - 1, workList.get(), -1);
                break;
            }
        }
    } catch (...) {
        EndRun(false);
        throw;
    }
    EndRun(false);
}

void TSqlScripter::ExecuteBatch(int line, int statementNo, const TStatementDesc& desc)
{
    inBatch_ = false;
    TTransaction* effective = EffectiveTransaction();
    if (!effective->Active()) effective->StartTransaction();
    if (BeforeStatementExecute) BeforeStatementExecute(this, line, statementNo, desc, nullptr);
    query_->ExecuteBatch(batchBuffer_);
    batchBuffer_.clear();
}

void TSqlScripter::EndRun(bool endOfInput)
{
    if (forcedWritesOff_ && database_) {
        // Closing the connection would roll back what the script ran and was
        // told had run: commit first, as RECONNECT does. A refused commit
        // leaves the run as RECONNECT's does, with the connection as it was.
        TTransaction* effective = EffectiveTransaction();
        if (effective->Active()) effective->Commit();
        database_->SetConnected(false);
        database_->DBParams().SetValue("force_write", "1");
        if (endOfInput) database_->DBParams().SetValue("no_reserve", "0");
        database_->SetConnected(true);
    }
    if (ownsDatabase_) {
        TTransaction* effective = EffectiveTransaction();
        if (effective->Active()) effective->Commit();
        BindDatabase(nullptr);
    }
    CloseBlobFile();
}

void TSqlScripter::CloseBlobFile() { blobStream_.reset(); }

template <typename Body, typename After>
void TSqlScripter::RouteDatabaseErrors(const TStatementDesc& desc, int index, TStringList& workList, bool doRollBack,
                                       Body body, After after)
{
    try {
        body();
    } catch (const EDatabaseError& error) {
        if (!OnExecuteError) throw;
        stopped_ = true;
        OnExecuteError(this, index + 1, desc.StartPos.LineIndex + 1, &workList, error.SQLCode, error.Message,
                       doRollBack, stopped_);
        after(doRollBack);
    }
}

void TSqlScripter::ExecuteStatement(TStrings* statement, const TStatementDesc* desc, int index, TStringList* workList,
                                    int line)
{
    if (!desc) return;
    std::unique_ptr<TStringList> temporary;
    if (!workList) {
        temporary = std::make_unique<TStringList>();
        workList = temporary.get();
    }
    if (line == -1) line = desc->StartPos.LineIndex + 1;
    if (BeforeStatementExecute) BeforeStatementExecute(this, line, index + 1, *desc, statement);

    switch (desc->Kind) {
    case stConnect:
        ExecuteConnect(*desc, index, *workList);
        break;
    case stDisconnect:
        if (database_) database_->SetConnected(false);
        break;
    case stReconnect:
        Reconnect();
        break;
    case stCreateDatabase:
        ExecuteCreateDatabase(*desc, index, *workList);
        break;
    case stDropDatabase:
        ExecuteDropDatabase();
        break;
    case stDescribe:
        ExecuteDescribe(*desc, *workList);
        break;
    case stCommit:
        ExecuteCommit(*desc, index, *workList);
        break;
    case stRollback: {
        TTransaction* effective = EffectiveTransaction();
        if (effective->Active()) effective->Rollback();
        break;
    }
    case stSet:
        ExecuteSet(*desc);
        break;
    case stInput: {
        const TScriptPosition name = parser_->NextToken(desc->StartPos, desc->EndPos);
        if (!name.IsNone()) ExecuteFile(parser_->GetToken(name, desc->EndPos), ';');
        break;
    }
    default:
        ExecuteSql(statement, *desc, index, *workList, line);
        break;
    }
}

void TSqlScripter::ExecuteSql(TStrings* statement, const TStatementDesc& desc, int index, TStringList& workList,
                              int line)
{
    query_->SetSQL(workList);
    RouteDatabaseErrors(
        desc, index, workList, true,
        [&] {
            TTransaction* effective = EffectiveTransaction();
            if (!effective->Active()) effective->StartTransaction();
            if (!blobFileName_.empty() && query_->ParamCount() > 0) LoadBlobParams();
            query_->ExecQuery();
            if (AfterStatementExecute) AfterStatementExecute(this, line, index + 1, desc, statement);
            if (runAutoDDL_ && query_->IsDDL()) {
                // The commit ends the whole transaction: every statement since
                // the last commit goes with the DDL statement.
                if (TTransaction* transaction = query_->Transaction()) transaction->Commit();
            }
        },
        [&](bool doRollBack) {
            if (doRollBack) EffectiveTransaction()->Rollback();
        });
}

void TSqlScripter::ExecuteCommit(const TStatementDesc& desc, int index, TStringList& workList)
{
    if (!EffectiveTransaction()->Active()) return;
    RouteDatabaseErrors(
        desc, index, workList, false, [&] { EffectiveTransaction()->Commit(); },
        [&](bool) {
            // A transaction whose commit failed is rolled back whatever the
            // handler answered.
            TTransaction* effective = EffectiveTransaction();
            if (effective->Active()) effective->Rollback();
        });
}

void TSqlScripter::ExecuteSet(const TStatementDesc& desc)
{
    const TSqlScriptParser& parser = *parser_;
    auto next = [&](TScriptPosition word) { return parser.NextToken(word, desc.EndPos); };
    // A word that the terminator follows directly (SET AUTODDL OFF! under
    // "!") ends before it.
    auto text = [&](TScriptPosition word) { return parser.GetToken(word, desc.EndPos); };

    const TScriptPosition command = next(desc.StartPos);
    if (command.IsNone()) return;
    const std::string name = text(command);

    if (IsKeywordAt("AUTODDL", name, 1)) {
        const TScriptPosition value = next(command);
        if (value.IsNone()) return;
        const std::string answer = text(value);
        if (IsKeywordAt("ON", answer, 1)) runAutoDDL_ = true;
        else if (IsKeywordAt("OFF", answer, 1)) runAutoDDL_ = false;
    } else if (IsKeywordAt("SQL", name, 1)) {
        const TScriptPosition dialectWord = next(command);
        if (dialectWord.IsNone() || !IsKeywordAt("DIALECT", text(dialectWord), 1)) return;
        const TScriptPosition value = next(dialectWord);
        if (!value.IsNone()) dialect_ = StrToInt(text(value));
    } else if (IsKeywordAt("NAMES", name, 1)) {
        const TScriptPosition value = next(command);
        if (!value.IsNone()) namesCharSet_ = text(value);
    } else if (IsKeywordAt("BLOBFILE", name, 1)) {
        const TScriptPosition value = next(command);
        if (value.IsNone()) return;
        CloseBlobFile();
        blobFileName_ = text(value);
    }
    // Anything else (SET STATISTICS, SET TRANSACTION, ...) is ignored.
}

void TSqlScripter::LoadBlobParams()
{
    for (int i = query_->ParamCount() - 1; i >= 0; --i) {
        TParam& param = query_->Params(i);
        const std::string& name = param.Name();
        if (name.empty() || (name[0] != 'H' && name[0] != 'h')) continue;
        const uint32_t offset = ReadHex(Slice(name, 1, 8));
        const uint32_t length = ReadHex(Slice(name, 10, 8));
        if (length == 0) {
            param.SetNull();
            continue;
        }
        if (offset > largestBlobRange || length > largestBlobRange)
            throw EReadError("Blob reference " + name + " lies beyond the 2 GiB the blob file may hold");
        if (!blobStream_)
            blobStream_ = std::make_unique<TFileStream>(blobFileName_, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
        // A range past the end would hand the parameter bytes that are not
        // the file's: refuse it before reading anything.
        const int64_t fileSize = blobStream_->Size();
        if (int64_t{offset} + int64_t{length} > fileSize)
            throw EReadError("Blob reference " + name + " reaches past the end of the blob file \"" + blobFileName_ +
                             "\" (" + std::to_string(fileSize) + " bytes)");
        TMemoryStream buffer(length);
        blobStream_->SetPosition(offset);
        if (blobStream_->Read(buffer.Memory(), length) != length)
            throw EReadError("Blob reference " + name + " could not be read from the blob file \"" + blobFileName_ +
                             "\"");
        param.LoadFromStream(buffer);
    }
}

void TSqlScripter::EnsureDatabase()
{
    if (database_) return;
    BindDatabase(new TDatabase(this));
    ownsDatabase_ = true;
}

void TSqlScripter::ApplyConnectParams(TScriptPosition From, TScriptPosition Limit)
{
    const TSqlScriptParser& parser = *parser_;
    auto next = [&](TScriptPosition word) { return parser.NextToken(word, Limit); };
    auto text = [&](TScriptPosition word) { return parser.GetToken(word, Limit); };
    database_->SetConnected(false);
    database_->DBParams().Clear();
    TConnectParams params = database_->ConnectParams();
    // Each word is looked at once: a clause takes its value with it, so a
    // value is never read as a keyword.
    for (TScriptPosition word = From; !word.IsNone();) {
        const std::string clause = text(word);
        if (IsKeywordAt("USER", clause, 1)) {
            word = next(word);
            if (!word.IsNone()) params.SetUserName(text(word));
        } else if (IsKeywordAt("PASSWORD", clause, 1)) {
            word = next(word);
            if (!word.IsNone()) params.SetPassword(text(word));
        } else if (IsKeywordAt("ROLE", clause, 1)) {
            word = next(word);
            if (!word.IsNone()) params.SetRoleName(text(word));
        } else if (IsKeywordAt("SET", clause, 1)) {
            word = next(word);
            if (!word.IsNone() && IsKeywordAt("CHARACTER", text(word), 1)) {
                word = next(word);
                if (!word.IsNone()) params.SetCharSet(text(word));
            }
        }
        if (!word.IsNone()) word = next(word);
    }
    database_->SetSQLDialect(dialect_);
    if (!namesCharSet_.empty()) params.SetCharSet(namesCharSet_);
}

void TSqlScripter::ExecuteConnect(const TStatementDesc& desc, int index, TStringList& workList)
{
    EnsureDatabase();
    RouteDatabaseErrors(
        desc, index, workList, false,
        [&] {
            if (database_->Connected()) database_->SetConnected(false);
            const TScriptPosition name = parser_->NextToken(desc.StartPos, desc.EndPos);
            if (!name.IsNone()) database_->SetDBName(parser_->GetToken(name, desc.EndPos));
            ApplyConnectParams(parser_->NextToken(name, desc.EndPos), desc.EndPos);
            database_->SetConnected(true);
        },
        [](bool) {});
}

void TSqlScripter::Reconnect()
{
    if (!database_) return;
    TTransaction* effective = EffectiveTransaction();
    if (effective->Active()) effective->Commit();
    database_->SetConnected(false);
    database_->SetConnected(true);
}

void TSqlScripter::ExecuteCreateDatabase(const TStatementDesc& desc, int index, TStringList& workList)
{
    EnsureDatabase();
    const TSqlScriptParser& parser = *parser_;
    auto next = [&](TScriptPosition word) { return parser.NextToken(word, desc.EndPos); };
    const TScriptPosition name = next(next(desc.StartPos));
    if (database_->Connected()) database_->SetConnected(false);
    database_->SetDBName(name.IsNone() ? std::string() : parser.GetToken(name, desc.EndPos));
    const TScriptPosition params = next(name);
    // The clauses go to the server as written, one script line a line.
    GetStatementText(params, desc.EndPos, &database_->DBParams());
    database_->SetSQLDialect(dialect_);
    RouteDatabaseErrors(
        desc, index, workList, false,
        [&] {
            database_->CreateDatabase();
            if (!database_->UnicodeCapable() || database_->AttachmentCharSet() != 0) return;
            // A new database is filled at once by the script that made it:
            // synchronous writes are not worth their cost until the run ends.
            database_->SetConnected(false);
            ApplyConnectParams(params, desc.EndPos);
            database_->DBParams().Add("force_write=0");
            forcedWritesOff_ = true;
            database_->SetConnected(true);
        },
        [](bool) {});
}

void TSqlScripter::ExecuteDropDatabase()
{
    if (!database_) throw Exception("DROP DATABASE: the script component has no Database to drop");
    database_->DropDatabase();
}

void TSqlScripter::ExecuteDescribe(const TStatementDesc& desc, TStringList& workList)
{
    const TSqlScriptParser& parser = *parser_;
    auto next = [&](TScriptPosition word) { return parser.NextToken(word, desc.EndPos); };
    auto text = [&](TScriptPosition word) {
        return word.IsNone() ? std::string() : parser.GetToken(word, desc.EndPos);
    };

    const TScriptPosition object = next(desc.StartPos);
    if (object.IsNone()) return;
    workList.Clear();
    const DescribeTarget* target = FindDescribeTarget(desc.ObjectKind);
    if (!target) throw Exception("Unsupported DESCRIBE type " + text(object));
    workList.Add(std::string(target->update) + target->condition);
    const TScriptPosition name = next(object);
    // Firebird 3 on keeps its system tables read-only: there the server's
    // own COMMENT ON sets the description of the row that the UPDATE would
    // have set.
    const bool commentOn = database_ && database_->Connected() && database_->OdsMajorVersion() >= 12;
    if (commentOn) {
        TStringList lookup;
        lookup.Add(std::string(target->select) + target->condition +
                   (target->packaged ? " ORDER BY RDB$PACKAGE_NAME NULLS FIRST" : ""));
        query_->SetSQL(lookup);
    } else {
        query_->SetSQL(workList);
    }

    // The names in the order of the UPDATE's parameters from 1 on.
    std::vector<std::string> names;
    TScriptPosition last = name;
    if (desc.ObjectKind == TObjectKind::okField || desc.ObjectKind == TObjectKind::okParameter) {
        // FIELD name OF table, PARAMETER name OF procedure: the word between
        // is not looked at.
        last = next(next(name));
        names = {text(last), text(name)};
    } else {
        names = {text(name)};
    }
    GetStatementText(next(last), desc.EndPos, &workList);
    const std::string description = DescriptionText(workList.Text());
    if (!commentOn) query_->Params(0).SetAsString(description);
    const int first = commentOn ? 0 : 1;
    for (size_t i = 0; i < names.size(); ++i)
        query_->Params(first + static_cast<int>(i)).SetAsString(names[i]);

    TTransaction* effective = EffectiveTransaction();
    if (!effective->Active()) effective->StartTransaction();
    query_->ExecQuery();
    if (!commentOn || query_->Eof()) return;

    const int dialect = database_->SQLDialect();
    std::string comment = "COMMENT ON " + std::string(Unpadded(query_->FieldAsString(0))) + " ";
    const char* separator = "";
    for (int i = 1; i < query_->FieldCount(); ++i) {
        if (query_->FieldIsNull(i)) continue;
        comment += separator + CommentOnName(Unpadded(query_->FieldAsString(i)), dialect);
        separator = ".";
    }
    // A DDL text has no parameters: ":" and "?" in the description stay
    // text of its literal.
    TStringList statement;
    statement.Add(comment + " IS " + Quoted(description, '\''));
    query_->SetSQL(statement);
    query_->ExecQuery();
}

void TSqlScripter::ExecuteFile(const std::string& FileName, char Term)
{
    if (inputDepth_ >= maxInputDepth)
        throw EInOutError("INPUT " + FileName + ": INPUT commands nest more than " +
                          std::to_string(maxInputDepth) + " files deep");
    runAutoDDL_ = AutoDDL;
    TTextFileReader file;
    if (int error = file.Open(FileName)) throw EInOutError(FileErrorText(error));
    stopped_ = false;

    ++inputDepth_;
    TStringList* const notedLines = scriptLines_;
    auto buffer = std::make_unique<TStringList>();
    auto statement = std::make_unique<TStringList>();
    TScriptMap map;
    parser_->Lines = buffer.get();
    scriptLines_ = buffer.get();
    char term = Term;
    int linesRead = 0;
    int statementsSeen = 0;

    auto cleanUp = [&] {
        file.Close();
        parser_->Lines = notedLines;
        scriptLines_ = notedLines;
        buffer.reset();
        statement.reset();
        --inputDepth_;
        EndRun(true);
    };

    // One closed statement of the buffer; a batch collects the buffer's text
    // from Read to After, terminator included.
    auto handle = [&](const TStatementDesc& desc, BufferPlace read, BufferPlace after) {
        switch (desc.Kind) {
        case stBatchStart:
            inBatch_ = true;
            batchBuffer_.clear();
            break;
        case stBatchExecute:
            ExecuteBatch(linesRead, statementsSeen + 1, desc);
            break;
        default:
            if (inBatch_) {
                CopyRange(*buffer, read, after, *statement);
                batchBuffer_.push_back(statement->Text());
            } else {
                GetStatementText(desc.StartPos, desc.EndPos, statement.get());
                ExecuteStatement(statement.get(), &desc, statementsSeen, statement.get(), linesRead);
            }
            break;
        }
        ++statementsSeen;
    };

    // Whether the buffer's text between two places, which holds no
    // statement, changes the terminator: a SET TERM there, which counts as a
    // statement of the file.
    TSqlScriptParser probe;
    TScriptMap probeMap;
    TStringList between;
    auto changesTerminator = [&](BufferPlace from, BufferPlace to) {
        CopyRange(*buffer, from, to, between);
        if (IsBlank(between)) return false;
        const char before = term;
        probe.Parse(between, term, probeMap, false);
        if (term == before) return false;
        ++statementsSeen;
        return true;
    };

    try {
        std::string line;
        TLineBreak lineBreak;
        for (;;) {
            if (stopped_) break;
            if (!file.ReadLine(line, lineBreak)) {
                if (file.Error()) throw EInOutError(FileErrorText(file.Error()));
                break; // the end of the file
            }
            buffer->Add(line, lineBreak);
            ++linesRead;

            // Every statement that the buffer holds closed runs, in order,
            // and what follows the last one stays for the next line: the
            // buffer holds only what was read since the last statement ran.
            char termAtEnd = term;
            parser_->Parse(*buffer, termAtEnd, map, false);
            const BufferPlace start{0, 1};
            BufferPlace rest = start;
            size_t next = 0;
            for (; next < map.size() && !map[next].EndPos.IsNone() && !stopped_; ++next) {
                const TStatementDesc desc = map[next];
                changesTerminator(rest, PlaceOf(desc.StartPos));
                const BufferPlace after = AfterTerminator(*buffer, desc.EndPos);
                handle(desc, rest, after);
                rest = after;
            }
            if (stopped_) break;

            // What stays is the text after the last statement that ran. A
            // SET TERM before an open statement goes and leaves that
            // statement to the next split; one after the last closed
            // statement goes, and what follows it on its line (a comment
            // that later lines close) stays.
            const bool moved = rest != start || termAtEnd != term;
            if (next < map.size()) {
                const BufferPlace open = PlaceOf(map[next].StartPos);
                if (moved && changesTerminator(rest, open)) rest = open;
                if (rest != start) KeepFrom(*buffer, rest);
            } else if (moved) {
                if (changesTerminator(rest, EndOf(*buffer))) {
                    const TScriptPosition closed = parser_->LastTermChange;
                    rest = {closed.LineIndex, closed.Col + 1u};
                }
                KeepFrom(*buffer, rest);
            }
            term = termAtEnd;
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}
