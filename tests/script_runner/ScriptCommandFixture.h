// A script component on a window, with the test's database, a second
// connection to check what was committed, and the events recorded: what the
// client-command tests against the throwaway server share.
#pragma once

#include "FirebirdFixture.h"
#include "SqlScripter.h"

#include <filesystem>
#include <fstream>

namespace scripttest {

using Lines = std::vector<std::string>;

struct Event {
    int line;
    int statementNo;
    TStatementKind kind;
    Lines statement; // empty for none
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e)
{
    out << "{line " << e.line << ", no " << e.statementNo << ", " << StatementKindName(e.kind) << ",";
    for (const auto& l : e.statement)
        out << " \"" << l << "\"";
    return out << "}";
}

struct RoutedError {
    int statementNo;
    int line;
    int sqlCode;
    bool doRollBackOnEntry;
    bool stopOnEntry;
    std::string msg;
    Lines statement;
};

class ScriptCommandTest : public fbtest::FirebirdTest {
protected:
    void SetUp() override
    {
        FirebirdTest::SetUp();
        if (IsSkipped()) return;
        checker_ = Connect();
        Execute(*checker_, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"});
        form_ = std::make_unique<TComponent>(nullptr);
        form_->Name = "Form1";
        scripter_ = new TSqlScripter(form_.get());
        scripter_->Name = "SqlScripter1";
        scripter_->BeforeStatementExecute = [this](TComponent* sender, int line, int no,
                                                   const TStatementDesc& desc, TStrings* statement) {
            EXPECT_EQ(sender, scripter_);
            events_.push_back({line, no, desc.Kind, statement ? statement->Lines() : Lines{}});
            if (onBefore_) onBefore_(desc);
        };
    }

    void TearDown() override
    {
        form_.reset();
        checker_.reset();
        for (const auto& file : files_)
            std::filesystem::remove(file);
        FirebirdTest::TearDown();
    }

    // The window's connection to the test's database, bound to the component.
    TDatabase& AssignDatabase(bool connected = true)
    {
        database_ = NewDatabase(form_.get()).release();
        database_->Name = "Database1";
        if (connected) database_->SetConnected(true);
        scripter_->SetDatabase(database_);
        return *database_;
    }

    void Run(const Lines& script)
    {
        TStringList lines;
        lines.Assign(script);
        scripter_->SetScript(lines);
        scripter_->RunScript(1);
    }

    // A handler that records each routed error and gives the answers asked.
    void AnswerErrors(bool stop, bool doRollBack)
    {
        scripter_->OnExecuteError = [=, this](TComponent* sender, int no, int line, TStrings* statement,
                                              int sqlCode, const std::string& msg, bool& rollBack,
                                              bool& stopRun) {
            EXPECT_EQ(sender, scripter_);
            errors_.push_back({no, line, sqlCode, rollBack, stopRun, msg, statement->Lines()});
            rollBack = doRollBack;
            stopRun = stop;
        };
    }

    // The committed IDs of T, as another connection sees them.
    std::string CommittedIds()
    {
        return QueryValue(*checker_, "SELECT LIST(ID, ',') FROM (SELECT ID FROM T ORDER BY ID)").value_or("");
    }

    // A script file beside the test's database, removed when the test ends.
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string file = path_ + "." + name;
        std::ofstream(file, std::ios::binary) << content;
        files_.push_back(file);
        return file;
    }

    // The user and password clauses of this server, as a script writes them.
    std::string Credentials() const
    {
        return "USER '" + server_.user + "' PASSWORD '" + server_.password + "'";
    }

    std::unique_ptr<TDatabase> checker_;
    std::unique_ptr<TComponent> form_;
    TDatabase* database_ = nullptr;
    TSqlScripter* scripter_ = nullptr;
    std::vector<Event> events_;
    std::vector<RoutedError> errors_;
    std::function<void(const TStatementDesc&)> onBefore_;
    std::vector<std::string> files_;
};

} // namespace scripttest
