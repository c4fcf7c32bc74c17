// DESCRIBE against the throwaway server: the update that each object kind
// runs and the parameters it fills, the quoting of the description, the
// refused kinds, and the transaction it leaves open.
#include "ScriptCommandFixture.h"

namespace {

using namespace scripttest;

class DescribeCommand : public ScriptCommandTest {
protected:
    void SetUp() override
    {
        ScriptCommandTest::SetUp();
        if (IsSkipped()) return;
        Execute(*checker_,
                {"CREATE VIEW V AS SELECT ID FROM T", "CREATE PROCEDURE P (A INTEGER) AS BEGIN END",
                 "CREATE DOMAIN D INTEGER", "CREATE EXCEPTION E 'e'", "CREATE GENERATOR G",
                 "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END",
                 "CREATE FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END"});
        AssignDatabase();
    }

    std::optional<std::string> TableDescription()
    {
        return QueryValue(*checker_,
                          "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'");
    }
};

// Firebird 3 keeps its system tables read-only: the server refuses the
// update for every row it finds. The refusal names the table, and it comes
// only when the WHERE clause found the object, so it shows that the statement
// and its parameters reached the server as meant.
TEST_F(DescribeCommand, EachObjectKindRunsItsUpdateWithTheNamesAsParameters)
{
    struct Case {
        std::string statement;
        std::string update;
        Lines params; // by index
        std::string systemTable;
    };
    const std::string relations =
        "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION =:DESCR WHERE RDB$RELATION_NAME =:TABNAME";
    const std::string fields =
        "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$RELATION_NAME "
        "=:TABNAME) and (RDB$FIELD_NAME =:FIELD)";
    const Case cases[] = {
        {"DESCRIBE TABLE T 'The table';", relations, {"The table", "T"}, "RDB$RELATIONS"},
        {"DESCRIBE VIEW V 'A view';", relations, {"A view", "V"}, "RDB$RELATIONS"},
        {"DESCRIBE TABLE \"T\" 'Quoted name';", relations, {"Quoted name", "T"}, "RDB$RELATIONS"},
        {"DESCRIBE FIELD ID TABLE T 'The key';", fields, {"The key", "T", "ID"}, "RDB$RELATION_FIELDS"},
        {"describe column ID of T 'Lower case words';",
         fields,
         {"Lower case words", "T", "ID"},
         "RDB$RELATION_FIELDS"},
        {"DESCRIBE PARAMETER A PROCEDURE P 'The parameter';",
         "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$PROCEDURE_NAME =:PROCNAME) "
         "and(RDB$PARAMETER_NAME =:FIELD)",
         {"The parameter", "P", "A"},
         "RDB$PROCEDURE_PARAMETERS"},
        {"DESCRIBE PROCEDURE P 'The procedure';",
         "UPDATE RDB$PROCEDURES SET RDB$DESCRIPTION =:DESCR WHERE (RDB$PROCEDURE_NAME =:PROCNAME)",
         {"The procedure", "P"},
         "RDB$PROCEDURES"},
        {"DESCRIBE DOMAIN D 'The domain';",
         "UPDATE RDB$FIELDS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$FIELD_NAME =:FIELD)",
         {"The domain", "D"},
         "RDB$FIELDS"},
        {"DESCRIBE TRIGGER TR 'The trigger';",
         "UPDATE RDB$TRIGGERS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$TRIGGER_NAME =:TR_NAME)",
         {"The trigger", "TR"},
         "RDB$TRIGGERS"},
        {"DESCRIBE FUNCTION F 'The function';",
         "update RDB$FUNCTIONS set RDB$DESCRIPTION = ?DESC where (RDB$FUNCTION_NAME = ?FUNC_NAME)",
         {"The function", "F"},
         "RDB$FUNCTIONS"},
        {"DESCRIBE EXCEPTION E 'The exception';",
         "UPDATE RDB$EXCEPTIONS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$EXCEPTION_NAME =:EXC_NAME)",
         {"The exception", "E"},
         "RDB$EXCEPTIONS"},
        {"DESCRIBE GENERATOR G 'The generator';",
         "update RDB$GENERATORS SET RDB$DESCRIPTION = ?DESC where (RDB$GENERATOR_NAME = ?GEN_NAME)",
         {"The generator", "G"},
         "RDB$GENERATORS"},
    };
    AnswerErrors(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        try {
            Run({c.statement, "COMMIT;"});
            ADD_FAILURE() << "the server took an update of " << c.systemTable;
        } catch (const EServerError& error) {
            EXPECT_NE(
                error.Message.find("UPDATE operation is not allowed for system table " + c.systemTable + "."),
                std::string::npos)
                << error.Message;
        }
        EXPECT_TRUE(errors_.empty()) << "DESCRIBE is not routed";
        EXPECT_EQ(events_.back().kind, TStatementKind::stDescribe) << "the run ended with it";
        EXPECT_EQ(scripter_->Query()->SQL().Lines(), Lines{c.update});
        ASSERT_EQ(scripter_->Query()->ParamCount(), static_cast<int>(c.params.size()));
        for (int i = 0; i < scripter_->Query()->ParamCount(); ++i)
            EXPECT_EQ(scripter_->Query()->Params(i).Value(), c.params[static_cast<size_t>(i)])
                << "parameter " << i;
        EXPECT_TRUE(scripter_->EffectiveTransaction()->Active())
            << "the error leaves the transaction as it was";
        scripter_->EffectiveTransaction()->Rollback();
    }
}

// A name that the database does not hold in that case finds no row, so the
// update runs without a refusal.
TEST_F(DescribeCommand, TheDescriptionLosesItsQuotesOrKeepsItsLinesAsWritten)
{
    struct Case {
        Lines script;
        std::string description;
    };
    const Case cases[] = {
        {{"DESCRIBE TABLE t 'First line", "it''s the second' and this is dropped;"},
         "First line\r\nit's the second"},
        {{"DESCRIBE TABLE t plain words", "  on two lines;"}, "plain words\r\n  on two lines\r\n"},
        {{"DESCRIBE TABLE t '''quoted''';"}, "'quoted'"},
        {{"DESCRIBE TABLE t;"}, ""},
        // The two cases that the quoting rule leaves open: an empty quoted
        // text stays as written, and one that never closes loses its last
        // character (here the LF of the line break).
        {{"DESCRIBE TABLE t '' tail;"}, "'' tail\r\n"},
        {{"DESCRIBE TABLE t 'never closed"}, "never closed\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script[0]);
        Run(c.script);
        EXPECT_EQ(scripter_->Query()->Params(0).Value(), c.description);
        EXPECT_EQ(scripter_->Query()->Params(1).Value(), "t") << "names keep their case";
        EXPECT_TRUE(scripter_->EffectiveTransaction()->Active());
        scripter_->EffectiveTransaction()->Commit();
    }
    EXPECT_EQ(TableDescription(), std::nullopt);
}

TEST_F(DescribeCommand, NothingIsCommittedAndNoAfterEventFires)
{
    int afterEvents = 0;
    scripter_->AfterStatementExecute = [&](TComponent*, int, int, const TStatementDesc&, TStrings*) {
        ++afterEvents;
    };
    ASSERT_TRUE(scripter_->AutoDDL);
    Run({"INSERT INTO T VALUES (1);", "DESCRIBE TABLE t 'Pending';"});
    EXPECT_EQ(afterEvents, 1) << "only for the INSERT";
    EXPECT_TRUE(scripter_->EffectiveTransaction()->Active());
    EXPECT_EQ(CommittedIds(), "");

    Run({"COMMIT WORK;"});
    EXPECT_EQ(CommittedIds(), "1");
}

TEST_F(DescribeCommand, KindsWithoutAnUpdateFailUnroutedNamingTheWord)
{
    AnswerErrors(true, true);
    for (const char* word : {"INDEX", "DATABASE", "ROLE", "Constraint", "WIDGET"}) {
        SCOPED_TRACE(word);
        try {
            Run({std::string("DESCRIBE ") + word + " X 'text';"});
            ADD_FAILURE();
        } catch (const EDatabaseError& error) {
            ADD_FAILURE() << error.Message;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message, std::string("Unsupported DESCRIBE type ") + word);
        }
    }
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(scripter_->Stopped());
}

TEST_F(DescribeCommand, DescribeAloneDoesNothing)
{
    Run({"DESCRIBE;"});
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_FALSE(scripter_->EffectiveTransaction()->Active());
}

} // namespace
