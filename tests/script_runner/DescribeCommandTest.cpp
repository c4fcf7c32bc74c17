// DESCRIBE against the throwaway server: the description that each object
// kind receives through COMMENT ON, the names as the database holds them,
// the UPDATE that older servers take, the quoting of the description, the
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

// Every object kind DESCRIBE knows, with the words that name the test's
// object and the query that reads its description back.
struct Described {
    std::string words; // after DESCRIBE, before the description
    std::string query;
    std::string missing; // the same words naming no object
};

const Described kinds[] = {
    {"TABLE T", "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'", "TABLE NOSUCH"},
    {"VIEW V", "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'V'", "VIEW v"},
    {"DOMAIN D", "SELECT RDB$DESCRIPTION FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D'", "DOMAIN NOSUCH"},
    {"PROCEDURE P", "SELECT RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P'",
     "PROCEDURE NOSUCH"},
    {"TRIGGER TR", "SELECT RDB$DESCRIPTION FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TR'", "TRIGGER tr"},
    {"FUNCTION F", "SELECT RDB$DESCRIPTION FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'F'",
     "FUNCTION NOSUCH"},
    {"EXCEPTION E", "SELECT RDB$DESCRIPTION FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E'",
     "EXCEPTION NOSUCH"},
    {"GENERATOR G", "SELECT RDB$DESCRIPTION FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G'",
     "GENERATOR NOSUCH"},
    {"FIELD ID OF T",
     "SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = "
     "'ID'",
     "FIELD ID OF V2"},
    {"COLUMN ID TABLE T",
     "SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = "
     "'ID'",
     "COLUMN NOSUCH OF T"},
    {"PARAMETER A OF P",
     "SELECT RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = 'P' AND "
     "RDB$PARAMETER_NAME = 'A'",
     "PARAMETER B OF P"},
};

TEST_F(DescribeCommand, SetsTheDescriptionOfEachObjectKindThroughCommentOn)
{
    struct Text {
        Lines written; // the description as the script writes it
        std::string stored;
    };
    const Text texts[] = {
        {{"'One line';"}, "One line"},
        {{"'First line", "second line", "  third line';"}, "First line\r\nsecond line\r\n  third line"},
        {{"'It''s ''quoted'' twice';"}, "It's 'quoted' twice"},
        {{"'''; DROP TABLE T; --';"}, "'; DROP TABLE T; --"},
        {{"'x'' IS ''y'' --', more; /* c */"}, "x' IS 'y' --"},
        {{"plain words", "on two lines;"}, "plain words\r\non two lines\r\n"},
        {{"'a :name, a ? and \"q\"';"}, "a :name, a ? and \"q\""},
    };
    AnswerErrors(true, true);
    for (const auto& kind : kinds) {
        for (const auto& text : texts) {
            Lines script = text.written;
            script[0] = "DESCRIBE " + kind.words + " " + script[0];
            script.push_back("COMMIT;");
            SCOPED_TRACE(script[0]);
            Run(script);
            EXPECT_TRUE(errors_.empty());
            EXPECT_EQ(QueryValue(*checker_, kind.query), text.stored);
        }
    }
    EXPECT_EQ(QueryValue(*checker_, "SELECT COUNT(*) FROM T"), "0") << "T is still there";
}

TEST_F(DescribeCommand, ANameThatFindsNoRowChangesNothingAndRaisesNothing)
{
    Execute(*checker_, {"CREATE VIEW V2 AS SELECT ID FROM T"});
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.missing);
        Run({"DESCRIBE " + kind.words + " 'Before';", "COMMIT;", "DESCRIBE " + kind.missing + " 'After';",
             "COMMIT;"});
        EXPECT_EQ(QueryValue(*checker_, kind.query), "Before");
    }
    Run({"DESCRIBE TABLE t 'lower case';", "DESCRIBE TABLE \"NOSUCH\" 'quoted';", "COMMIT;"});
    EXPECT_EQ(QueryValue(*checker_, kinds[0].query), "Before");
}

// The object word of COMMENT ON comes from the row found, and the names go
// to it as the database holds them: the statement object is left holding
// the COMMENT ON that a script would write for the object.
TEST_F(DescribeCommand, TheRowFoundGivesTheObjectWordAndTheNamesExactly)
{
    Execute(*checker_,
            {"CREATE TABLE \"Mixed Case\" (\"a\"\"b\" INTEGER)", "CREATE TABLE \"T:x?\" (\"?\" INTEGER)",
             "CREATE PACKAGE PK AS BEGIN PROCEDURE PP (X INTEGER); PROCEDURE P (A INTEGER); END",
             "CREATE PACKAGE BODY PK AS BEGIN PROCEDURE PP (X INTEGER) AS BEGIN END "
             "PROCEDURE P (A INTEGER) AS BEGIN END END"});
    const std::string relation = "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ";
    const std::string column = "SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ";
    const std::string procedure = "SELECT RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ";
    const std::string parameter =
        "SELECT RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = ";
    const struct {
        std::string statement;
        std::string commentOn;
        std::string query;
        std::string stored;
    } cases[] = {
        {"DESCRIBE VIEW T 'a table after all';", "COMMENT ON TABLE \"T\" IS 'a table after all'",
         relation + "'T'", "a table after all"},
        {"DESCRIBE TABLE V 'a view after all';", "COMMENT ON VIEW \"V\" IS 'a view after all'",
         relation + "'V'", "a view after all"},
        {"DESCRIBE TABLE \"Mixed Case\" 'mixed';", "COMMENT ON TABLE \"Mixed Case\" IS 'mixed'",
         relation + "'Mixed Case'", "mixed"},
        {"DESCRIBE FIELD 'a\"b' OF \"Mixed Case\" 'it''s inside';",
         "COMMENT ON COLUMN \"Mixed Case\".\"a\"\"b\" IS 'it''s inside'",
         column + "'Mixed Case' AND RDB$FIELD_NAME = 'a\"b'", "it's inside"},
        // The statement object takes ":name" and "?" outside literals and
        // quoted names for parameters; COMMENT ON holds them only inside.
        {"DESCRIBE TABLE \"T:x?\" 'takes :x and ?';", "COMMENT ON TABLE \"T:x?\" IS 'takes :x and ?'",
         relation + "'T:x?'", "takes :x and ?"},
        {"DESCRIBE COLUMN \"?\" OF \"T:x?\" ':x?';", "COMMENT ON COLUMN \"T:x?\".\"?\" IS ':x?'",
         column + "'T:x?' AND RDB$FIELD_NAME = '?'", ":x?"},
        {"DESCRIBE PROCEDURE PP 'packaged';", "COMMENT ON PROCEDURE \"PK\".\"PP\" IS 'packaged'",
         procedure + "'PP' AND RDB$PACKAGE_NAME = 'PK'", "packaged"},
        {"DESCRIBE PARAMETER X OF PP 'packaged parameter';",
         "COMMENT ON PARAMETER \"PK\".\"PP\".\"X\" IS 'packaged parameter'",
         parameter + "'PP' AND RDB$PARAMETER_NAME = 'X'", "packaged parameter"},
        // P stands both outside and inside the package: the one outside is
        // described.
        {"DESCRIBE PROCEDURE P 'outside';", "COMMENT ON PROCEDURE \"P\" IS 'outside'",
         procedure + "'P' AND RDB$PACKAGE_NAME IS NULL", "outside"},
        {"DESCRIBE PARAMETER A OF P 'outside too';", "COMMENT ON PARAMETER \"P\".\"A\" IS 'outside too'",
         parameter + "'P' AND RDB$PARAMETER_NAME = 'A' AND RDB$PACKAGE_NAME IS NULL", "outside too"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        Run({c.statement});
        EXPECT_EQ(scripter_->Query()->SQL().Lines(), Lines{c.commentOn});
        Run({"COMMIT;"});
        EXPECT_EQ(QueryValue(*checker_, c.query), c.stored);
    }
    EXPECT_EQ(QueryValue(*checker_, procedure + "'P' AND RDB$PACKAGE_NAME = 'PK'"), std::nullopt);
}

// Windows-1252 text reaches the server as the 8-bit bytes of the script: a
// description holding them is stored as COMMENT ON written in the script
// stores it, on a connection without a character set and on one in WIN1252.
TEST_F(DescribeCommand, EightBitTextIsStoredAsCommentOnStoresIt)
{
    const std::string stored =
        "SELECT OCTET_LENGTH(RDB$DESCRIPTION) || ':' || RDB$DESCRIPTION FROM RDB$RELATIONS "
        "WHERE RDB$RELATION_NAME = ";
    for (const std::string names : {"", "SET NAMES WIN1252;"}) {
        SCOPED_TRACE(names);
        Run({names, "CONNECT '" + DBName() + "' " + Credentials() + ";",
             "COMMENT ON TABLE T IS 'Relat\xf3rio \xe9 ''x''';", "DESCRIBE VIEW V 'Relat\xf3rio \xe9 ''x''';",
             "COMMIT;"});
        const auto byComment = QueryValue(*database_, stored + "'T'");
        ASSERT_TRUE(byComment);
        EXPECT_EQ(QueryValue(*database_, stored + "'V'"), byComment);
        EXPECT_EQ(byComment->substr(0, 3), names.empty() ? "15:" : "17:") << *byComment;
    }
}

// A name beyond ASCII comes back from the lookup in the connection's
// character set and goes to COMMENT ON in it, so the server finds it again.
// (Octal escapes: a hexadecimal one would take the letters after it.)
TEST_F(DescribeCommand, AWindows1252NameIsFoundAgain)
{
    auto utf8 = NewDatabase();
    utf8->ConnectParams().SetCharSet("UTF8");
    utf8->SetConnected(true);
    Execute(*utf8, {"CREATE TABLE \"Relat\303\263rio\" (\"C\303\263digo\" INTEGER)"});
    Run({"SET NAMES WIN1252;", "CONNECT '" + DBName() + "' " + Credentials() + ";",
         "DESCRIBE TABLE \"Relat\363rio\" 'the table';",
         "DESCRIBE FIELD \"C\363digo\" OF \"Relat\363rio\" 'the field';", "COMMIT;"});
    EXPECT_EQ(QueryValue(*utf8, "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                "'Relat\303\263rio'"),
              "the table");
    EXPECT_EQ(QueryValue(*utf8, "SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = "
                                "'C\303\263digo'"),
              "the field");
    utf8->SetConnected(false);
}

// SQL dialect 1 has no quoted names: the names go to COMMENT ON bare, and
// one that only quotes can write is refused.
TEST_F(DescribeCommand, ADialect1ConnectionDescribesToo)
{
    Run({"SET SQL DIALECT 1;", "CONNECT '" + DBName() + "' " + Credentials() + ";",
         "DESCRIBE FIELD ID OF T 'under dialect 1';", "COMMIT;"});
    EXPECT_EQ(database_->SQLDialect(), 1);
    EXPECT_EQ(QueryValue(*checker_, kinds[8].query), "under dialect 1");

    // A name that only quotes can write has no form in dialect 1.
    Execute(*checker_, {"CREATE TABLE \"Mixed\" (A INTEGER)"});
    AnswerErrors(true, true);
    Run({"SET SQL DIALECT 1;", "CONNECT '" + DBName() + "' " + Credentials() + ";",
         "INSERT INTO T VALUES (1);"});
    try {
        Run({"DESCRIBE TABLE \"Mixed\" 'cannot be named';"});
        ADD_FAILURE() << "described";
    } catch (const EDatabaseError& error) {
        ADD_FAILURE() << error.Message;
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "DESCRIBE: the name \"Mixed\" can be written only in SQL dialect 3");
    }
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(scripter_->EffectiveTransaction()->Active()) << "the INSERT before is still pending";
    Run({"COMMIT;"});
    EXPECT_EQ(CommittedIds(), "1");
    EXPECT_EQ(
        QueryValue(*checker_, "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'Mixed'"),
        std::nullopt);
}

// Older servers take the UPDATE of the system table. A detached connection
// shows it: the statement object holds the UPDATE with its parameters when
// the access layer refuses to run it.
TEST_F(DescribeCommand, WithoutAFirebird3AttachmentEachKindPreparesItsUpdate)
{
    struct Case {
        std::string statement;
        std::string update;
        Lines params; // by index
    };
    const std::string relations =
        "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION =:DESCR WHERE RDB$RELATION_NAME =:TABNAME";
    const std::string fields =
        "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$RELATION_NAME "
        "=:TABNAME) and (RDB$FIELD_NAME =:FIELD)";
    const Case cases[] = {
        {"DESCRIBE TABLE T 'The table';", relations, {"The table", "T"}},
        {"DESCRIBE VIEW V 'A view';", relations, {"A view", "V"}},
        {"DESCRIBE TABLE \"T\" 'Quoted name';", relations, {"Quoted name", "T"}},
        {"DESCRIBE FIELD ID TABLE T 'The key';", fields, {"The key", "T", "ID"}},
        {"describe column ID of T 'Lower case words';", fields, {"Lower case words", "T", "ID"}},
        {"DESCRIBE PARAMETER A PROCEDURE P 'The parameter';",
         "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$PROCEDURE_NAME =:PROCNAME) "
         "and(RDB$PARAMETER_NAME =:FIELD)",
         {"The parameter", "P", "A"}},
        {"DESCRIBE PROCEDURE P 'The procedure';",
         "UPDATE RDB$PROCEDURES SET RDB$DESCRIPTION =:DESCR WHERE (RDB$PROCEDURE_NAME =:PROCNAME)",
         {"The procedure", "P"}},
        {"DESCRIBE DOMAIN D 'The domain';",
         "UPDATE RDB$FIELDS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$FIELD_NAME =:FIELD)",
         {"The domain", "D"}},
        {"DESCRIBE TRIGGER TR 'The trigger';",
         "UPDATE RDB$TRIGGERS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$TRIGGER_NAME =:TR_NAME)",
         {"The trigger", "TR"}},
        {"DESCRIBE FUNCTION F 'The function';",
         "update RDB$FUNCTIONS set RDB$DESCRIPTION = ?DESC where (RDB$FUNCTION_NAME = ?FUNC_NAME)",
         {"The function", "F"}},
        {"DESCRIBE EXCEPTION E 'The exception';",
         "UPDATE RDB$EXCEPTIONS SET RDB$DESCRIPTION =:DESCR WHERE (RDB$EXCEPTION_NAME =:EXC_NAME)",
         {"The exception", "E"}},
        {"DESCRIBE GENERATOR G 'The generator';",
         "update RDB$GENERATORS SET RDB$DESCRIPTION = ?DESC where (RDB$GENERATOR_NAME = ?GEN_NAME)",
         {"The generator", "G"}},
        {"DESCRIBE TABLE t plain words;", relations, {"plain words\r\n", "t"}},
    };
    database_->SetConnected(false);
    AnswerErrors(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        try {
            Run({c.statement, "COMMIT;"});
            ADD_FAILURE() << "a detached connection ran the update";
        } catch (const EClientError& error) {
            EXPECT_EQ(error.Message, " :Database not connected.") << "the statement object has no name";
        }
        EXPECT_TRUE(errors_.empty()) << "DESCRIBE is not routed";
        EXPECT_EQ(events_.back().kind, TStatementKind::stDescribe) << "the run ended with it";
        EXPECT_EQ(scripter_->Query()->SQL().Lines(), Lines{c.update});
        ASSERT_EQ(scripter_->Query()->ParamCount(), static_cast<int>(c.params.size()));
        for (int i = 0; i < scripter_->Query()->ParamCount(); ++i)
            EXPECT_EQ(scripter_->Query()->Params(i).Value(), c.params[static_cast<size_t>(i)])
                << "parameter " << i;
    }
}

// The two cases that the quoting rule leaves open: an empty quoted text
// stays as written, and one that never closes loses its last character
// (here the LF of the line break). A DESCRIBE without a description empties
// the description, as COMMENT ON with an empty text does.
TEST_F(DescribeCommand, TheQuotingRulesOpenCases)
{
    struct Case {
        Lines script;
        std::optional<std::string> description;
    };
    const Case cases[] = {
        {{"DESCRIBE TABLE T '' tail;"}, "'' tail\r\n"},
        {{"DESCRIBE TABLE T 'never closed"}, "never closed\r"},
        {{"DESCRIBE TABLE T;"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script[0]);
        Run({"DESCRIBE TABLE T 'before';", "COMMIT;"});
        Run(c.script);
        EXPECT_TRUE(scripter_->EffectiveTransaction()->Active());
        scripter_->EffectiveTransaction()->Commit();
        EXPECT_EQ(TableDescription(), c.description);
    }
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
