// Client commands under a terminator that SET TERM has set, written with the
// terminator right after their last word, run against the throwaway server:
// they must be carried out by the component, never reach the server.
#include "ScriptCommandFixture.h"

#include <algorithm>

namespace {

using namespace scripttest;

class TerminatorCommands : public ScriptCommandTest, public testing::WithParamInterface<char> {};

TEST_P(TerminatorCommands, AreRecognisedBeforeTheTerminator)
{
    const char term = GetParam();
    TDatabase& database = AssignDatabase();
    AnswerErrors(true, true);
    // The text with "!" standing for the terminator under test.
    auto under = [term](std::string text) {
        std::replace(text.begin(), text.end(), '!', term);
        return text;
    };
    Lines script = {
        "SET TERM ! ;",
        "CREATE TABLE T2 (N INTEGER)!",
        "INSERT INTO T2 VALUES (1)!",
        "COMMIT!",
        "INSERT INTO T2 VALUES (2)!",
        "COMMIT!",
        // An INPUT file of CR LF lines starts under ";" and sets its own.
        "INPUT '" +
            WriteFile("input.sql", under("SET TERM ! ;\r\nINSERT INTO T2 VALUES (4)!\r\nCOMMIT!\r\n")) + "'!",
        "SET AUTODDL OFF!",
        "SET SQL DIALECT 1!",
        "SET NAMES win1252!",
        // An unquoted last value loses the terminator too.
        "CONNECT '" + DBName() + "' USER " + server_.user + " PASSWORD " + server_.password + "!",
        "INSERT INTO T2 VALUES (3)!",
        "ROLLBACK!",
    };
    for (std::string& line : script)
        line = under(line);
    Run(script);

    EXPECT_TRUE(errors_.empty()) << errors_.front().msg;
    EXPECT_EQ(QueryValue(*checker_, "SELECT LIST(N) FROM (SELECT N FROM T2 ORDER BY N)"), "1,2,4");
    std::vector<TStatementKind> kinds;
    for (const Event& event : events_)
        kinds.push_back(event.kind);
    using enum TStatementKind;
    EXPECT_EQ(kinds, (std::vector{stCreate, stDML, stCommit, stDML, stCommit, stInput, stDML, stCommit, stSet,
                                  stSet, stSet, stConnect, stDML, stRollback}));
    EXPECT_FALSE(scripter_->RunAutoDDL());
    EXPECT_EQ(scripter_->Dialect(), 1);
    EXPECT_EQ(scripter_->NamesCharSet(), "win1252");
    EXPECT_TRUE(database.Connected());
    EXPECT_EQ(database.ConnectParams().Password(), server_.password);
    EXPECT_EQ(database.SQLDialect(), 1);
}

INSTANTIATE_TEST_SUITE_P(Terminators, TerminatorCommands, testing::Values('!', '#', '@'),
                         [](const testing::TestParamInfo<char>& info) {
                             return std::string("code") + std::to_string(static_cast<int>(info.param));
                         });

} // namespace
