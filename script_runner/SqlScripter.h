// TSqlScripter: the script component. It holds a SQL script as lines,
// splits it into statements and client commands, and runs them in order on
// a database connection, reporting each statement and each database error
// through its events.
#pragma once

#include "Component.h"
#include "ScriptTypes.h"
#include "SqlScriptParser.h"
#include "StringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDatabase;
class TTransaction;
class TQuery;
class TFileStream;

using TDynStringArray = std::vector<std::string>;

// Before every statement that runs (client commands included), and after
// every SQL statement the server accepted. Statement is the very list the
// runner executes; none for a BATCH EXECUTE.
using TOnStatementExecute = std::function<void(TComponent* Sender, int Line, int StatementNo,
                                               const TStatementDesc& Desc, TStrings* Statement)>;

// For each database error of an SQL statement, COMMIT, CONNECT or CREATE
// DATABASE. doRollBack and Stop are the handler's answers; Stop is the
// component's own stop request.
using TOnSQLScriptExecError =
    std::function<void(TComponent* Sender, int StatementNo, int Line, TStrings* Statement, int SQLCode,
                       const std::string& Msg, bool& doRollBack, bool& Stop)>;

class TSqlScripter : public TComponent {
public:
    explicit TSqlScripter(TComponent* owner);
    ~TSqlScripter() override;

    // The script's lines; changes made through them are script changes.
    TStrings& Script() { return *scriptLines_; }
    // Copies the lines (a missing list is refused, changing nothing).
    void SetScript(const TStrings* lines) { CopyScriptLines(lines); }
    void SetScript(const TStrings& lines) { CopyScriptLines(&lines); }

    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* database) { BindDatabase(database); }
    // None: the component's internal transaction is used.
    TTransaction* Transaction() const { return transaction_; }
    void SetTransaction(TTransaction* transaction) { BindTransaction(transaction); }

    TOnSQLScriptExecError OnExecuteError;
    bool AutoDDL = true;
    TOnStatementExecute BeforeStatementExecute;
    TOnStatementExecute AfterStatementExecute;

    // Runs statements FromStatement (from 1) to the last, or to a stop that
    // an error handler asks for. A number below 1 runs from the first.
    void RunScript(int FromStatement);

    void Parse(char terminator);
    int StatementCount() const { return static_cast<int>(statements_.size()); }
    void ClearStatements();
    TTransaction* EffectiveTransaction() const;

    // The description of statement N (from 1), with its text put into list.
    TStatementDesc GetStatement(int N, TStrings* list);
    // Replaces list's lines with the text between two positions of the
    // current script lines; an open end runs to the end of the lines.
    void GetStatementText(TScriptPosition start, TScriptPosition end, TStrings* list) const;

    // State a run reads and leaves behind, for those who watch it.
    bool Parsed() const { return parsed_; }
    const TScriptMap& Statements() const { return statements_; }
    bool Stopped() const { return stopped_; }
    int Dialect() const { return dialect_; }
    const std::string& NamesCharSet() const { return namesCharSet_; }
    bool RunAutoDDL() const { return runAutoDDL_; }
    const std::string& BlobFileName() const { return blobFileName_; }
    bool BlobFileOpen() const { return blobStream_ != nullptr; }
    bool OwnsDatabase() const { return ownsDatabase_; }
    bool ForcedWritesOff() const { return forcedWritesOff_; }
    bool InBatch() const { return inBatch_; }
    const TDynStringArray& BatchBuffer() const { return batchBuffer_; }
    TTransaction* InternalTransaction() const { return internalTransaction_; }
    TQuery* Query() const { return query_; }
    const TSqlScriptParser& Parser() const { return *parser_; }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        ForgetRemovedComponent(component, operation);
    }

private:
    void CopyScriptLines(const TStrings* lines);
    void ScriptChanged();
    void BindDatabase(TDatabase* database);
    void BindTransaction(TTransaction* transaction);
    void ForgetRemovedComponent(TComponent* component, TOperation operation);

    void ExecuteStatement(TStrings* statement, const TStatementDesc* desc, int index, TStringList* workList, int line);
    void ExecuteSql(TStrings* statement, const TStatementDesc& desc, int index, TStringList& workList, int line);
    void ExecuteCommit(const TStatementDesc& desc, int index, TStringList& workList);
    void ExecuteSet(const TStatementDesc& desc);
    void ExecuteConnect(const TStatementDesc& desc, int index, TStringList& workList);
    void ExecuteCreateDatabase(const TStatementDesc& desc, int index, TStringList& workList);
    void ExecuteDropDatabase();
    void ExecuteDescribe(const TStatementDesc& desc, TStringList& workList);
    void EnsureDatabase();
    void Reconnect();
    // Rebuilds DBParams from the clauses USER, PASSWORD, ROLE and SET
    // CHARACTER that start at From (none: no clauses), then the dialect and
    // the SET NAMES character set; leaves the connection detached.
    void ApplyConnectParams(TScriptPosition From, TScriptPosition Limit);
    // The INPUT command: runs the statements of a script file as they are read.
    void ExecuteFile(const std::string& FileName, char Term);
    // BATCH EXECUTE, in a run and in an INPUT file alike.
    void ExecuteBatch(int line, int statementNo, const TStatementDesc& desc);
    void LoadBlobParams();
    void CloseBlobFile();
    // What the end of a run and of an INPUT command do alike: turn forced
    // writes back on, release a connection of the component's own, close
    // the blob file.
    void EndRun(bool endOfInput);

    // Runs body; an error of the database family goes to OnExecuteError
    // (or is raised again when no handler is set), then `after` gets the
    // handler's doRollBack answer.
    template <typename Body, typename After>
    void RouteDatabaseErrors(const TStatementDesc& desc, int index, TStringList& workList, bool doRollBack,
                             Body body, After after);

    bool parsed_ = false;
    std::unique_ptr<TSqlScriptParser> parser_;
    std::unique_ptr<TStringList> ownScript_;
    TStringList* scriptLines_ = nullptr;  // the own script, or an INPUT file's buffer
    TScriptMap statements_;
    TDatabase* database_ = nullptr;
    TTransaction* internalTransaction_ = nullptr;  // owned as a component
    TQuery* query_ = nullptr;                      // owned as a component
    bool stopped_ = false;
    int dialect_ = 3;
    std::string namesCharSet_;
    bool runAutoDDL_ = false;
    std::string blobFileName_;
    std::unique_ptr<TFileStream> blobStream_;
    bool ownsDatabase_ = false;
    TTransaction* transaction_ = nullptr;
    bool forcedWritesOff_ = false;
    bool inBatch_ = false;
    TDynStringArray batchBuffer_;
    int inputDepth_ = 0;  // INPUT commands under way, one inside the other
};
