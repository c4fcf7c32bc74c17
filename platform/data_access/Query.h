// TQuery: one SQL statement with its parameters, prepared on first
// execution of each new text and run in its transaction.
#pragma once

#include "Component.h"
#include "StringList.h"

#include <memory>
#include <string>
#include <vector>

class TDatabase;
class TTransaction;
class TStream;
namespace fb {
struct Attachment;
struct StatementHandle;
struct TransactionHandle;
} // namespace fb

// One parameter of the statement's text, by index.
class TParam {
public:
    // ":NAME" and "?NAME" come in upper case; ":"Quoted"" keeps its case; a
    // bare "?" has an empty name.
    const std::string& Name() const { return name_; }

    void SetNull();
    void SetAsString(std::string value);
    // Takes a copy of the stream's whole content from its first byte; the
    // parameter becomes a blob written in the statement's transaction when
    // the statement executes.
    void LoadFromStream(TStream& stream);

    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBlob() const { return kind_ == Kind::Blob; }
    const std::string& Value() const { return value_; }

private:
    friend class TQuery;
    enum class Kind { Null, String, Blob };
    std::string name_;
    Kind kind_ = Kind::Null;
    std::string value_;
};

class TQuery : public TComponent {
public:
    explicit TQuery(TComponent* owner);
    ~TQuery() override;

    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* database);
    TTransaction* Transaction() const { return transaction_; }
    void SetTransaction(TTransaction* transaction);

    // The statement's lines, joined with CR LF when sent.
    const TStringList& SQL() const { return sql_; }
    // Takes a copy of the lines as the new text, found parameters and all;
    // the new text is prepared when next executed. A DDL text has no
    // parameters (the server takes none there), so the ":name" of a PSQL
    // variable in a procedure or trigger body reaches the server as written;
    // so does an EXECUTE BLOCK's body, whose parameters are those of its
    // input list.
    void SetSQL(const TStrings& lines);

    int ParamCount() const { return static_cast<int>(params_.size()); }
    TParam& Params(int index);

    // Executes the text in Transaction, which must be active: the statement
    // never starts or ends a transaction. A text with parameters is prepared
    // when it is new, then executed. One without parameters that is not
    // prepared already goes to the server in a single execute-immediate
    // request; only when the server refuses that because the statement
    // returns rows (nothing of it has run then) is it prepared and executed.
    void ExecQuery();
    // How many times this statement has had a text prepared: a text run by
    // execute-immediate alone is not counted, one that returns rows is.
    int PrepareCount() const { return prepareCount_; }

    // Whether the text is DDL: its first word after blanks and comments is
    // ALTER, CREATE, COMMENT, DROP, DECLARE or RECREATE, or SET followed by
    // GENERATOR.
    bool IsDDL() const;

    // Batch execution: only servers of another make offer it; on a Firebird
    // server it runs nothing and raises nothing.
    void ExecuteBatch(const std::vector<std::string>& texts);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Prepare(fb::Attachment& attachment, fb::TransactionHandle& transaction);
    bool IsPrepared(const fb::Attachment& attachment) const;
    // False when the server refused the text because it returns rows.
    bool ExecuteImmediate(fb::Attachment& attachment, fb::TransactionHandle& transaction);

    TDatabase* database_ = nullptr;
    TTransaction* transaction_ = nullptr;
    TStringList sql_;
    // The lines joined with CR LF, and the same with every parameter
    // turned into "?" as the server gets it.
    std::string text_;
    std::string serverText_;
    std::vector<TParam> params_;
    std::unique_ptr<fb::StatementHandle> statement_;
    int prepareCount_ = 0;
};
